/*
 * Turns typing on a PC into HP-75 key presses in two stages: a PC key code becomes a key
 * character, and the character indexes a table that gives the key code and its shift state. The
 * table is built from legends on first use, so each legend spelled here has to match the legend
 * list byte for byte. Callers chain the two stages themselves and must stop at character 0, which
 * means that the PC key types nothing. The keyboard help runs its list of PC keys through the same
 * two stages, so it follows changes to the mappings.
 */
#include "programs/keymap/hp75_keys.h"

#include <cstdio>

#include "programs/keymap/keymap.h"
#include "programs/keymap/text_sink.h"

namespace {

struct hp75_legend_t {
  uint8_t key;
  const char* legend;
};

// A legend must occur once only, because the search by legend stops at the first match. Key codes
// stay below 128 to fit bits 0 to 6. The minus key carries the sign "−", not the ASCII hyphen.
const hp75_legend_t k_legends[] = {
    {3, "/"},     {7, "SPACE"}, {8, "."},    {11, "RUN"},   {19, ";"},    {23, "RTN"},   {24, "L"},
    {27, "="},    {33, "−"},    {35, "*"},   {37, "CLR"},   {39, "BACK"}, {40, "P"},     {41, "0"},
    {43, "TAB"},  {45, "DEL"},  {47, "+"},   {49, "B"},     {51, "Z"},    {53, "M"},     {55, "C"},
    {57, "N"},    {59, "X"},    {61, ","},   {63, "V"},     {65, "G"},    {67, "A"},     {69, "J"},
    {71, "D"},    {72, "LOCK"}, {73, "H"},   {75, "S"},     {77, "K"},    {79, "F"},     {81, "Y"},
    {83, "W"},    {85, "I"},    {87, "R"},   {88, "Q"},     {89, "U"},    {91, "E"},     {93, "O"},
    {95, "T"},    {97, "6"},    {99, "2"},   {101, "8"},    {103, "4"},   {104, "1"},    {105, "7"},
    {107, "3"},   {109, "9"},   {111, "5"},  {112, "ATTN"}, {113, "←"},   {115, "APPT"}, {117, "I/R"},
    {119, "↑"},   {120, "TIME"}, {121, "→"}, {123, "EDIT"}, {125, "FET"}, {127, "↓"},
};

// Both strings must end together to match, so "R" is not taken for "RUN" or "RTN", which stand
// earlier in the list. An unknown legend gives 0.
int key_of_legend(const char* legend) {
  for (const hp75_legend_t& row : k_legends) {
    const char* a = row.legend;
    const char* b = legend;
    while (*a && *a == *b) a++, b++;
    if (*a == 0 && *b == 0) return row.key;
  }
  return 0;
}

// The fifteen keys of 128 to 142, then shifted (160) and with CTL (192).
const char* const k_special_keys[15] = {"ATTN", "TIME", "APPT", "EDIT", "↑",   "↓",   "←",  "→",
                                        "I/R",  "FET",  "DEL",  "CLR",  "LOCK", "RUN", "TAB"};

// The struct lets the array be returned by value; an entry of 0 means that no key types the
// character.
struct char_key_table_t {
  uint16_t keys[256];
};

// The shift binds tighter than the OR: "A" with SHIFT is 67 | 1 << 8 = 323.
uint16_t key_with(const char* legend, int shift) { return (uint16_t)(key_of_legend(legend) | shift << 8); }

// Fills each character from 0 to 127, and above that only 128 to 142, 160 to 174, 176 to 182 and
// 192 to 206. No entry is set twice, so the order of the blocks does not matter.
char_key_table_t build_char_keys() {
  char_key_table_t t = {};
  // One letter fills up to three entries. For 'a' the key is 67: entry 97 gets 67, entry 65 gets
  // 323 with SHIFT, and entry 1 gets 579 with CTL.
  for (int c = 'a'; c <= 'z'; c++) {
    const char up[2] = {(char)(c - 32), 0};
    t.keys[c] = key_with(up, HP75_SHIFT_NONE);
    t.keys[c - 32] = key_with(up, HP75_SHIFT_SHIFT);
    // Characters 8 and 13 belong to BACK and RTN, so no character stands for CTL H or CTL M.
    if (c - 96 != 8 && c - 96 != 13) t.keys[c - 96] = key_with(up, HP75_SHIFT_CTL);
  }
  t.keys[8] = key_with("BACK", 0);
  t.keys[13] = key_with("RTN", 0);
  t.keys[0] = key_with("SPACE", HP75_SHIFT_CTL);
  // Character 27 is CTL BACK; the PC's Esc key does not come here, as it is turned into 128, ATTN.
  t.keys[27] = key_with("BACK", HP75_SHIFT_CTL);
  t.keys[28] = key_with("+", HP75_SHIFT_CTL);
  t.keys[29] = key_with("=", HP75_SHIFT_CTL);
  t.keys[30] = key_with(";", HP75_SHIFT_CTL);
  t.keys[31] = key_with("8", HP75_SHIFT_CTL);
  t.keys[(uint8_t)' '] = key_with("SPACE", 0);
  for (int d = 0; d <= 9; d++) {
    const char digit[2] = {(char)('0' + d), 0};
    t.keys[(uint8_t)('0' + d)] = key_with(digit, 0);
  }
  const char* plain = "*+,-./;=";
  for (const char* p = plain; *p; p++) {
    const char one[2] = {*p, 0};
    // The ASCII hyphen has to be swapped for the legend's "−", or the lookup would find no key.
    t.keys[(uint8_t)*p] = *p == '-' ? key_with("−", 0) : key_with(one, 0);
  }
  // The order of this string is the digit order: '!' at index 0 is SHIFT 1 and ')' at index 8 is
  // SHIFT 9. SHIFT 0 types '[' and is set below.
  const char* shifted_digits = "!\"#$%&'()";
  for (int i = 0; i < 9; i++) {
    const char digit[2] = {(char)('1' + i), 0};
    t.keys[(uint8_t)shifted_digits[i]] = key_with(digit, HP75_SHIFT_SHIFT);
  }
  t.keys[(uint8_t)'['] = key_with("0", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)']'] = key_with("−", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)'^'] = key_with("*", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)'@'] = key_with("+", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)':'] = key_with(";", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)'<'] = key_with(",", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)'>'] = key_with(".", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)'?'] = key_with("/", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)'|'] = key_with("=", HP75_SHIFT_SHIFT);
  t.keys[(uint8_t)'\\'] = key_with("/", HP75_SHIFT_CTL);
  t.keys[(uint8_t)'_'] = key_with("−", HP75_SHIFT_CTL);
  t.keys[(uint8_t)'`'] = key_with("7", HP75_SHIFT_CTL);
  t.keys[(uint8_t)'{'] = key_with(",", HP75_SHIFT_CTL);
  t.keys[(uint8_t)'}'] = key_with(".", HP75_SHIFT_CTL);
  t.keys[(uint8_t)'~'] = key_with("*", HP75_SHIFT_CTL);
  t.keys[127] = key_with("9", HP75_SHIFT_CTL);
  // Each special key has three characters, 32 apart. DEL at index 10 is 138 plain, 170 with SHIFT
  // and 202 with CTL.
  for (int i = 0; i < 15; i++) {
    t.keys[128 + i] = key_with(k_special_keys[i], HP75_SHIFT_NONE);
    t.keys[160 + i] = key_with(k_special_keys[i], HP75_SHIFT_SHIFT);
    t.keys[192 + i] = key_with(k_special_keys[i], HP75_SHIFT_CTL);
  }
  // CTL 7, 8 and 9 are left out because characters 96, 31 and 127 already stand for them.
  for (int d = 0; d <= 6; d++) {
    const char digit[2] = {(char)('0' + d), 0};
    t.keys[176 + d] = key_with(digit, HP75_SHIFT_CTL);
  }
  return t;
}

const char_key_table_t& char_keys() {
  // Built on the first call and shared from then on; C++ guarantees that the initialisation runs
  // once even when threads race to it.
  static const char_key_table_t table = build_char_keys();
  return table;
}


// The result is either a literal or out itself, so use it before the buffer is reused or goes out
// of scope.
const char* help_key_name(int32_t code, char* out, size_t size) {
  switch (code) {
    case 9: return "Tab";
    case 4353: return "Shift+Tab";
    case 5: return "Ctrl+E";
    case 6: return "Ctrl+F";
    case 10: return "Ctrl+Enter";
    case 18: return "Ctrl+R";
    case 20: return "Ctrl+T";
    case 27: return "Esc";
    case 8: return "Backspace";
    case 13: return "Enter";
    case 127: return "Delete";
    case 4354: return "Left";
    case 4355: return "Right";
    case 4356: return "Up";
    case 4357: return "Down";
    case 4358: return "Home";
    case 4359: return "End";
    case 4360: return "PgUp";
    case 4352: return "PgDn";
    case 4361: return "Insert";
    case 4362: return "Ctrl+Backspace";
    case 4363: return "Ctrl+Delete";
    default: break;
  }
  // The offset leaves the number on the key: 4097 gives F1, and 4609 gives Shift+F1 below.
  if (code >= PC_KEY_F1 && code <= PC_KEY_F12) snprintf(out, size, "F%d", (int)(code - 4096));
  else if (code >= PC_KEY_SHIFT_F1 && code <= PC_KEY_SHIFT_F1 + 11) snprintf(out, size, "Shift+F%d", (int)(code - 4608));
  else snprintf(out, size, "#%d", (int)code);
  return out;
}

// Adds what a key does where its legend does not tell: 170 is SHIFT DEL, noted as "-LINE". Null
// means no note.
const char* bracket_note(int character) {
  switch (character) {
    case 27: return "ESC";
    case 138: return "-CHAR";
    case 160: return "OFF";
    case 170: return "-LINE";
    case 173: return "SST";
    case 201: return "CMDS";
    default: return nullptr;
  }
}

}  // namespace

// A help row stands where the first PC key for its character appears here: 4097 comes before 27
// and both give 128, so ATTN leads the table and lists F1 before Esc.
const int32_t hp75_help_order[HP75_HELP_KEYS] = {
    4097, 27,   4098, 4099, 4100, 5,    4356, 4357, 4354, 4355, 4361, 4101, 6,    127,  4102, 4104,
    18,   9,    8,    13,   4609, 4610, 4611, 4612, 4360, 4352, 4358, 4359, 4103, 4362, 4363, 4616,
    20,   4353, 4615, 4613, 10,   4614, 4105, 4106, 4107, 4108, 4617, 4618, 4619, 4620,
};

int hp75_pc_key_char(int32_t code) {
  if (code >= 32 && code <= 126) return code;
  if (code >= PC_KEY_F1 && code <= PC_KEY_F12) {
    // The run is not regular: F7 gives 168, SHIFT I/R, and F9 to F12 give 1 to 4, CTL A to CTL D.
    static const uint8_t f_keys[12] = {128, 129, 130, 131, 137, 139, 168, 141, 1, 2, 3, 4};
    return f_keys[code - PC_KEY_F1];
  }
  if (code >= PC_KEY_SHIFT_F1 && code <= PC_KEY_SHIFT_F1 + 11) {
    // Shift+F5 to Shift+F7 give CTL characters, Shift+F8 gives SHIFT RUN, and the last four give
    // CTL N to CTL Q.
    static const uint8_t shift_f_keys[12] = {160, 161, 162, 163, 201, 203, 200, 173, 14, 15, 16, 17};
    return shift_f_keys[code - PC_KEY_SHIFT_F1];
  }
  // The numbers on the left are PC codes, not HP-75 characters. Ctrl+E arrives as 5 and becomes
  // EDIT, not CTL E, and Delete arrives as 127 and becomes 138, since character 127 is CTL 9.
  switch (code) {
    case 8: return 8;
    case 13: return 13;
    case 5: return 131;
    case 6: return 137;
    case 9: return 142;
    case 10: return 201;
    case 18: return 141;
    case 20: return 173;
    case 27: return 128;
    case 127: return 138;
    case PC_KEY_PAGE_DOWN: return 165;
    case PC_KEY_SHIFT_TAB: return 174;
    case PC_KEY_LEFT: return 134;
    case PC_KEY_RIGHT: return 135;
    case PC_KEY_UP: return 132;
    case PC_KEY_DOWN: return 133;
    case PC_KEY_HOME: return 166;
    case PC_KEY_END: return 167;
    case PC_KEY_PAGE_UP: return 164;
    case PC_KEY_INSERT: return 136;
    case PC_KEY_CTRL_BACKSPACE: return 170;
    case PC_KEY_CTRL_DELETE: return 170;
    default: return 0;
  }
}

uint16_t hp75_char_key(int character) {
  // The bounds protect the 256-entry table. Character 0 passes and yields CTL SPACE, so a 0 from
  // hp75_pc_key_char must be caught before this call.
  if (character < 0 || character > 255) return 0;
  return char_keys().keys[character];
}

const char* hp75_key_legend(int key) {
  for (const hp75_legend_t& row : k_legends)
    if (row.key == key) return row.legend;
  return nullptr;
}

int hp75_mapping_text(char* out, size_t size) {
  text_sink_t sink = text_sink_begin(out, size);
  text_sink_add(&sink,
                "The HP-75 takes what you type: letters, digits, punctuation and spaces go in as typed, with the "
                "case from the PC's Shift and Caps Lock, and the face shows held the key that types each one. "
                "Its other keys are the PC keys listed below. Shift and Ctrl held down act as SHIFT and CTL for a "
                "key clicked on the face, and Caps Lock locks the face's letters in capitals (SHIFT LOCK) or "
                "unlocks them (LOCK) as the PC's Caps Lock turns. F12 stays the turbo key, so CTL D is pressed "
                "on the face.\n");
  return text_sink_end(&sink);
}

// Writes one row per key character, with the shift and legend, a tab, and the PC keys that type
// it, found by a second pass over the same list.
int hp75_keyboard_help(char* out, size_t size) {
  text_sink_t sink = text_sink_begin(out, size);
  text_sink_add(&sink, "SHIFT\tShift\nCTL\tCtrl\nLOCK\tCaps\u00A0Lock\n");
  bool listed[256] = {};
  for (int i = 0; i < HP75_HELP_KEYS; i++) {
    const int character = hp75_pc_key_char(hp75_help_order[i]);
    // Skips PC keys that type nothing and characters whose row was already written for an earlier
    // PC key.
    if (character == 0 || listed[character]) continue;
    listed[character] = true;
    const uint16_t key = hp75_char_key(character);
    // Undoes the packing: 323 gives shift 1 here and key 67 under the mask 0x7F.
    const int shift = key >> 8 & 3;
    if (shift == HP75_SHIFT_SHIFT) text_sink_add(&sink, "SHIFT ");
    if (shift == HP75_SHIFT_CTL) text_sink_add(&sink, "CTL ");
    const char* legend = key ? hp75_key_legend(key & 0x7F) : nullptr;
    text_sink_add(&sink, legend ? legend : "?");
    if (const char* note = bracket_note(character)) text_sink_printf(&sink, " (%s)", note);
    text_sink_add(&sink, "\t");
    bool first = true;
    for (int j = 0; j < HP75_HELP_KEYS; j++) {
      if (hp75_pc_key_char(hp75_help_order[j]) != character) continue;
      // F12 is the turbo key: the main window never hands it to the HP-75.
      if (hp75_help_order[j] == PC_KEY_F12) continue;
      char name[32];
      if (!first) text_sink_add(&sink, " ");
      text_sink_add(&sink, help_key_name(hp75_help_order[j], name, sizeof name));
      first = false;
    }
    // Reached with no name written when F12 is the character's sole PC key, as for CTL D.
    if (first) text_sink_add(&sink, "clicked on the face");
    text_sink_add(&sink, "\n");
  }
  return text_sink_end(&sink);
}
