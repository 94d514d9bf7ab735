// Key names of scancode and map statements.
#include <cstring>

#include "skins/kml_skin.h"

namespace {

struct key_name_t {
  const char* name;
  int32_t code;
};

// Several names may share a code: KP_Add and plus both give 43.
const key_name_t key_names[] = {
    {"Tab", 9},           {"Delete", 127},       {"Page_Down", 4352},  {"equal", 61},         {"question", 63},
    {"comma", 44},        {"asciicircum", 94},   {"at", 64},           {"backslash", 92},     {"greater", 62},
    {"KP_Add", 43},       {"KP_Divide", 47},     {"bracketleft", 91},  {"bracketright", 93},  {"exclam", 33},
    {"percent", 37},      {"quoteleft", 96},     {"semicolon", 59},    {"apostrophe", 39},    {"quotedbl", 34},
    {"less", 60},         {"KP_Decimal", 46},    {"KP_Subtract", 45},  {"KP_Enter", 13},      {"period", 46},
    {"plus", 43},         {"minus", 45},         {"asterisk", 42},     {"slash", 47},         {"BackSpace", 8},
    {"Return", 13},       {"Escape", 27},        {"space", 32},        {"KP_Separator", 46},  {"KP_Multiply", 42},
};

}  // namespace

// Tries one byte, a function key, a keypad digit and then the table. An unknown name gives 0,
// which kml_expect_key passes on without an error.
int32_t kml_keycode_from_name(const char* name) {
  size_t len = strlen(name);
  // The cast keeps bytes above 127 positive: 0xE9 gives 233, not -23.
  if (len == 1) return static_cast<unsigned char>(name[0]);
  if (name[0] == 'F' && (len == 2 || len == 3)) {
    int n = 0;
    bool digits = true;
    for (size_t i = 1; i < len; i++) {
      if (name[i] < '0' || name[i] > '9') digits = false;
      n = n * 10 + (name[i] - '0');
    }
    // F1 to F12 give 4097 to 4108. "F05" fails on its leading zero and "F13" on the range; both
    // then miss the table and give 0.
    if (digits && name[1] != '0' && n >= 1 && n <= 12) return 4096 + n;
  }
  if (len == 4 && strncmp(name, "KP_", 3) == 0 && name[3] >= '0' && name[3] <= '9') return name[3];
  for (const key_name_t& k : key_names)
    if (strcmp(k.name, name) == 0) return k.code;
  return 0;
}
