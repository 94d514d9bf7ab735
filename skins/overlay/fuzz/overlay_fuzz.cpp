// libFuzzer entry for the overlay reader: any bytes either parse into an
// overlay or are refused with one message; a parsed overlay must copy, and
// its key lookups must hold up.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "skins/overlay/overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char msg[400];
  overlay_t* o = overlay_parse(reinterpret_cast<const char*>(data), size, msg, sizeof msg);
  if (o == nullptr) {
    if (strncmp(msg, "line ", 5) != 0) __builtin_trap();
    return 0;
  }
  for (int32_t c = 0; c < 128; c++) overlay_char_key(o, c);
  for (const overlay_item_t& item : o->items)
    if (item.kind == OVERLAY_ITEM_PATH && (item.segments.empty() || item.segments[0].command != 'M')) __builtin_trap();
  overlay_t* copy = overlay_copy(o);
  overlay_free(copy);
  overlay_free(o);
  return 0;
}
