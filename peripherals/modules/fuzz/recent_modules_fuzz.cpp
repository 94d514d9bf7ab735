// libFuzzer target of the RecentModules text read from the registry: the
// lines parsed into catalog rows, and the text written back with a module
// added, which must parse again into at most ten non-HP rows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "peripherals/modules/module_catalog.h"
#include "peripherals/modules/recent_modules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= RECENT_MODULES_TEXT) return 0;
  const std::string text((const char*)data, size);
  int rows[RECENT_MODULES_MAX + 1];
  const int n = recent_modules_parse(text.c_str(), rows, RECENT_MODULES_MAX + 1);
  if (n < 0 || n > RECENT_MODULES_MAX) __builtin_trap();
  for (int i = 0; i < n; i++)
    if (rows[i] < 0 || rows[i] >= CATALOG_ROWS || catalog_modules[rows[i]].hp) __builtin_trap();
  const char* file = n > 0 ? catalog_keys[rows[n - 1]].file : "MORTAR120.MOD";
  char out[RECENT_MODULES_TEXT];
  recent_modules_add(text.c_str(), file, out, sizeof out);
  if (strlen(out) >= sizeof out) __builtin_trap();
  int again[RECENT_MODULES_MAX + 1];
  const int m = recent_modules_parse(out, again, RECENT_MODULES_MAX + 1);
  if (m < 1 || m > RECENT_MODULES_MAX || strcmp(catalog_keys[again[0]].file, file) != 0) __builtin_trap();
  int choices[PORT_CHOICES_MAX];
  if (catalog_port_choices(nullptr, text.c_str(), choices, PORT_CHOICES_MAX) > PORT_CHOICES_MAX) __builtin_trap();
  return 0;
}
