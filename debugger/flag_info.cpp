// What each model's flags do: the kind of each flag (user, side effect,
// internal use), whether it is changed by keying SF/CF, and the texts the
// Stack and Registers window shows before changing it.
#include <cstdio>
#include <cstring>

#include "debugger/register_edit.h"

namespace {

constexpr flag_info_t U = {'U', 0, "", nullptr, nullptr, ""};
constexpr flag_info_t I = {'I', 0, "", nullptr, nullptr, ""};

// Stays of kind I, so flag_question gives the internal-use warning, here with a description to put
// in it.
flag_info_t catalog_flag() {
  flag_info_t f = I;
  f.description = "Catalog flag: used while a catalog is listed.";
  return f;
}

// Builds a side-effect flag from its two consequences. A null one means that direction has nothing
// to announce, and flag_question then asks nothing.
flag_info_t effect(const char* on_set, const char* on_clear, int keyed = 0) {
  return flag_info_t{'E', keyed, "", on_set, on_clear, ""};
}

struct hp41_flags_t {
  flag_info_t flags[56];
  hp41_flags_t() {
    // Flags 0 to 10, 12 to 20, 22 and 23 are user flags and the rest start as internal. The
    // assignments below then replace 11, 21 and 24 to 30, so they must follow this loop.
    for (int n = 0; n < 56; n++) flags[n] = n <= 10 || (n >= 12 && n <= 20) || n == 22 || n == 23 ? U : I;
    // Only setting this flag has a consequence, so clearing it brings no question; flag 26 is the
    // reverse.
    flags[11] = effect("The calculator will run its current program the next time it is turned on.", nullptr);
    flags[21] = effect("Programs will print on the printer.", "Programs will no longer print on the printer.");
    flags[24] = effect("Overflows will no longer stop programs: the largest number is stored instead.",
                       "Overflows will stop programs with OUT OF RANGE again.");
    flags[25] = effect("The next improper operation will be skipped instead of stopping with an error.",
                       "Errors will stop programs again.");
    flags[26] = effect(nullptr, "The calculator's tones (BEEP, TONE) will be silent.");
    flags[27] = effect("The calculator will be in USER mode: the keyboard runs the key assignments.",
                       "The calculator will leave USER mode.");
    flags[28] = effect("The display will use the point as the radix mark (1,234.5).",
                       "The display will use the comma as the radix mark (1.234,5).");
    flags[29] = effect("The display will separate groups of three digits (1,234,567.01).",
                       "The display will no longer separate groups of digits (1234567.01).");
    flags[30] = catalog_flag();
  }
};

struct hp15c_flags_t {
  flag_info_t flags[10];
  hp15c_flags_t() {
    for (int n = 0; n < 8; n++) {
      flags[n] = U;
      flags[n].description = "User Flag";
    }
    // The final 1 marks the flag as one that keying SF or CF changes; the HP-41 effects above
    // leave it 0.
    flags[8] = effect(
        "As g SF 8 does, the calculator enters Complex mode: it takes five registers for the imaginary stack "
        "(Error 10 if they are not free) and lights the C annunciator.",
        "As g CF 8 does, the calculator leaves Complex mode: the imaginary stack and its contents are discarded.",
        1);
    flags[9] = effect("As g SF 9 does, the display will blink.", "As g CF 9 does, the display stops blinking.", 1);
  }
};

// The first three flags are plain user flags; 3 to 5 change what the display shows, so both
// directions carry a text.
struct hp16c_flags_t {
  flag_info_t flags[6];
  hp16c_flags_t() {
    for (int n = 0; n < 3; n++) flags[n] = U;
    flags[3] = effect("As g SF 3 does, the display will show leading zeros.",
                      "As g CF 3 does, the display will hide leading zeros.", 1);
    flags[4] = effect("As g SF 4 does, the C annunciator lights.", "As g CF 4 does, the C annunciator goes out.", 1);
    flags[5] = effect("As g SF 5 does, the G annunciator lights.", "As g CF 5 does, the G annunciator goes out.", 1);
  }
};

const hp41_flags_t hp41_flags;
const hp15c_flags_t hp15c_flags;
const hp16c_flags_t hp16c_flags;
// Shared by the models with user flags only; each table row's count limits how many of the four
// are used.
const flag_info_t four_user_flags[4] = {U, U, U, U};

// One model's range of flag numbers; flags[0] describes the flag numbered first, not necessarily
// flag 0.
struct flag_table_t {
  const char* model;
  int first;
  int count;
  const flag_info_t* flags;
};

const flag_table_t flag_tables[] = {
    {"41c", 0, 56, hp41_flags.flags},  {"41cv", 0, 56, hp41_flags.flags}, {"41cx", 0, 56, hp41_flags.flags},
    {"15c", 0, 10, hp15c_flags.flags}, {"16c", 0, 6, hp16c_flags.flags},  {"11c", 0, 2, four_user_flags},
    {"34c", 0, 4, four_user_flags},    {"67", 0, 4, four_user_flags},     {"97", 0, 4, four_user_flags},
    {"65", 1, 2, four_user_flags},
};

}  // namespace

// Finds the row whose name equals the skin model exactly. A null target or model, an unlisted
// model or a number outside the row's range gives false and leaves info untouched.
bool flag_info(const debug_target_t* target, int n, flag_info_t* info) {
  const char* model = target ? target->skin_model : nullptr;
  if (!model) return false;
  for (const flag_table_t& t : flag_tables) {
    if (strcmp(t.model, model) != 0) continue;
    if (n < t.first || n >= t.first + t.count) return false;
    // The offset matters where numbering starts at 1: on the 65, flag 1 reads entry 0 and flag 2
    // entry 1, while 0 and 3 were refused above.
    if (info) *info = t.flags[n - t.first];
    return true;
  }
  return false;
}

// Accepts a number with or without the prefix and ignores what follows the digits: "Flag 12" and
// "12" both give 12. A null label or one without a leading digit gives -1.
int flag_number(const char* label) {
  if (!label) return -1;
  if (strncmp(label, "Flag ", 5) == 0) label += 5;
  if (*label < '0' || *label > '9') return -1;
  // Reading stops once n reaches 1000, so a long digit string cannot overflow: 12345 gives 1234.
  int n = 0;
  while (*label >= '0' && *label <= '9' && n < 1000) n = n * 10 + (*label++ - '0');
  return n;
}

// True means text holds a question to put before the change; false means there is none, as for
// user flags, unknown flags and directions without a consequence. In that case text is not
// written.
bool flag_question(const debug_target_t* target, int n, bool set, char* text, size_t size) {
  flag_info_t info;
  if (!flag_info(target, n, &info) || info.kind == 'U') return false;
  // The HP-41 models show two digits, so flag 5 reads 05. Both pointers are non-null here because
  // flag_info succeeded.
  int width = strncmp(target->skin_model, "41", 2) == 0 ? 2 : 1;
  const char* verb = set ? "Set" : "Clear";
  if (info.kind == 'I') {
    snprintf(text, size,
             "Flag %0*d is for the calculator's internal use; SF and CF cannot change it.\n\n%s\n\nChanging it "
             "directly may leave the calculator in an unexpected state. %s flag %0*d anyway?",
             width, n, info.description, verb, width, n);
    return true;
  }
  const char* consequence = set ? info.on_set : info.on_clear;
  if (!consequence) return false;
  // The consequence comes first, then the question: setting flag 9 on the 15c ends in "Set flag
  // 9?".
  snprintf(text, size, "%s\n\n%s flag %0*d?", consequence, verb, width, n);
  return true;
}
