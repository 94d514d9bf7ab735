// libFuzzer harness of the HP-65 card text readers: the strict and lenient
// listing parser, the card text of state files and the label after the
// "CARD VL-LABEL" line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "peripherals/cards/hp65_card.h"
#include "peripherals/cards/card_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);  // the parser reads up to the first NUL
  uint8_t codes[HP65_CARD_STEPS];
  int count = -1;
  bool strict = parse_card_listing(text.c_str(), codes, &count, CARD_LISTING_STRICT);
  if (strict && (count < 0 || count > HP65_CARD_STEPS)) abort();
  if (parse_card_listing(text.c_str(), codes, &count, CARD_LISTING_LENIENT) && (count < 0 || count > HP65_CARD_STEPS))
    abort();
  for (int i = 0; i < count; i++)
    if (codes[i] > 63) abort();
  if (strict != hp65_card_text_valid(text.c_str()) && strncmp(text.c_str(), "PROTECT\n", 8) != 0) abort();
  card_info_t info;
  memset(&info, 0, sizeof info);
  info.side = 1;
  if (hp65_card_read_label_memory((const char*)data, size, &info)) {
    if (info.side != 1 && info.side != 2) abort();
    if (!utf8_text_valid(info.title, sizeof info.title, false)) abort();
    for (int k = 0; k < CARD_LABELS; k++)
      if (!utf8_text_valid(info.labels[k], sizeof info.labels[k], false)) abort();
  }
  return 0;
}
