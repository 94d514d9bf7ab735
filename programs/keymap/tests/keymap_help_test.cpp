// PC key names and the keyboard help texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "programs/keymap/hp75_keys.h"
#include "programs/keymap/keymap.h"

namespace {

std::string long_name(int32_t code) {
  char out[32];
  return pc_key_name(code, out, sizeof out);
}

std::string short_name(int32_t code) {
  char out[32];
  const char* name = pc_key_short_name(code, out, sizeof out);
  return name ? name : "<none>";
}

TEST(PcKeyNames, LongAndShortNames) {
  const struct {
    int32_t code;
    const char* long_name;
    const char* short_name;
  } rows[] = {
      {8, "Backspace", "Bksp"},     {9, "Tab", "Tab"},           {13, "Enter", "Enter"},
      {27, "Esc", "Esc"},           {32, "Space", "Space"},      {127, "Delete", "Del"},
      {10, "Ctrl+Enter", "^Enter"}, {1, "Ctrl+A", "^A"},         {26, "Ctrl+Z", "^Z"},
      {27, "Esc", "Esc"},           {0, "#0", "<none>"},         {31, "#31", "<none>"},
      {'a', "A", "A"},              {'z', "Z", "Z"},             {'A', "A", "A"},
      {'=', "=", "="},              {'~', "~", "~"},             {4097, "F1", "F1"},
      {4108, "F12", "F12"},         {4109, "#4109", "<none>"},   {4096, "#4096", "<none>"},
      {4609, "Shift+F1", "⇧F1"},    {4620, "Shift+F12", "⇧F12"}, {4621, "#4621", "<none>"},
      {4353, "Shift+Tab", "⇧Tab"},  {4352, "Page Down", "PgDn"}, {4866, "Caps Lock", "Caps"},
      {4867, "Caps Lock", "Caps Lock"}, {4864, "Shift", "⇧"},    {4358, "Home", "Home"},
      {128, "#128", "<none>"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(long_name(row.code), row.long_name) << row.code;
    EXPECT_EQ(short_name(row.code), row.short_name) << row.code;
  }
}

TEST(KeymapHelp, DescribeSemanticClassic) {
  char out[2048];
  const int n = keymap_describe("65", KEYMAP_SEMANTIC, out, sizeof out);
  EXPECT_EQ(n, (int)strlen(out));
  const std::string text = out;
  EXPECT_EQ(text.rfind("Keyboard: Semantic map (change it in Settings).\n"
                       "Shift keys: Tab = f, ` (backtick) = g, Shift+Tab = f⁻¹. Press and release a shift key, "
                       "then the next key, as on the calculator.\n"
                       "Several keys can be held at once. Right-click",
                       0),
            0u)
      << text;
}

TEST(KeymapHelp, DescribeSingleMapWithOnAndContinuousMemory) {
  char out[2048];
  keymap_describe("41c", KEYMAP_ALPHABETIC, out, sizeof out);
  std::string text = out;
  EXPECT_EQ(text.rfind("Keyboard: the letters printed beside the keys (this model has no separate Semantic map).\n"
                       "Shift keys: Tab = shift. ",
                       0),
            0u);
  EXPECT_NE(text.find("held at once (for example hold Esc for ON and press another key). "), std::string::npos);
  keymap_describe("34c", KEYMAP_ALPHABETIC, out, sizeof out);
  text = out;
  EXPECT_EQ(text.rfind("Keyboard: Alphabetic map", 0), 0u);
  EXPECT_NE(text.find("\nPr Error at first switch-on is the real Continuous Memory message: press any key to clear it.\n"),
            std::string::npos);
  keymap_describe("29c", KEYMAP_SEMANTIC, out, sizeof out);
  EXPECT_NE(std::string(out).find("\nError at first switch-on"), std::string::npos);
  keymap_describe("25", KEYMAP_SEMANTIC, out, sizeof out);
  EXPECT_EQ(std::string(out).find("Error at first"), std::string::npos);
}

TEST(KeymapHelp, KmlOnlySkinAndMeasuring) {
  char out[128];
  EXPECT_EQ(keymap_describe("sample", 0, out, sizeof out), 58);
  EXPECT_STREQ(out, "This skin uses the keyboard bindings in its own KML file.\n");
  EXPECT_EQ(keymap_list_text("sample", 0, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  // Measuring without a buffer, and a cut that keeps the whole length.
  EXPECT_EQ(keymap_describe("sample", 0, nullptr, 0), 58);
  char small[10];
  EXPECT_EQ(keymap_describe("sample", 0, small, sizeof small), 58);
  EXPECT_STREQ(small, "This skin");
}

TEST(KeymapHelp, ListTextUsesTheModeColumn) {
  char out[4096];
  keymap_list_text("35", KEYMAP_SEMANTIC, out, sizeof out);
  std::string text = out;
  EXPECT_EQ(text.rfind("xʸ\t^\nLOG\tG\n", 0), 0u);
  EXPECT_NE(text.find("\nSTO\tM =\n"), std::string::npos);
  EXPECT_NE(text.find("\nCLx\tDelete Backspace\n"), std::string::npos);
  keymap_list_text("35", KEYMAP_ALPHABETIC, out, sizeof out);
  text = out;
  EXPECT_NE(text.find("\nSTO\tN\n"), std::string::npos);
}

TEST(Hp75Keys, PcKeyCharacters) {
  const struct {
    int32_t pc;
    int character;
  } rows[] = {{32, 32},   {126, 126}, {31, 0},    {127, 138}, {1, 0},     {4, 0},     {5, 131},
              {6, 137},   {9, 142},   {10, 201},  {18, 141},  {20, 173},  {27, 128},  {8, 8},
              {13, 13},   {4097, 128}, {4103, 168}, {4104, 141}, {4105, 1}, {4108, 4}, {4352, 165},
              {4353, 174}, {4354, 134}, {4357, 133}, {4358, 166}, {4360, 164}, {4361, 136},
              {4362, 170}, {4363, 170}, {4609, 160}, {4613, 201}, {4615, 200}, {4617, 14}, {4620, 17},
              {4621, 0},  {4864, 0}};
  for (const auto& row : rows) EXPECT_EQ(hp75_pc_key_char(row.pc), row.character) << row.pc;
}

TEST(Hp75Keys, CharacterKeys) {
  const struct {
    int character;
    uint16_t key;
  } rows[] = {
      {'a', 67},          {'A', 0x100 | 67}, {1, 0x200 | 67},  {8, 39},           {13, 23},
      {0, 0x200 | 7},     {27, 0x200 | 39},  {31, 0x200 | 101}, {' ', 7},         {'-', 33},
      {'!', 0x100 | 104}, {')', 0x100 | 109}, {'[', 0x100 | 41}, {']', 0x100 | 33}, {'@', 0x100 | 47},
      {'\\', 0x200 | 3},  {'`', 0x200 | 105}, {'~', 0x200 | 35}, {127, 0x200 | 109}, {128, 112},
      {142, 43},          {143, 0},          {160, 0x100 | 112}, {174, 0x100 | 43}, {175, 0},
      {176, 0x200 | 41},  {182, 0x200 | 97}, {183, 0},         {192, 0x200 | 112}, {206, 0x200 | 43},
      {207, 0},           {255, 0},          {-1, 0},          {256, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(hp75_char_key(row.character), row.key) << row.character;
}

TEST(Hp75Keys, HelpTable) {
  char out[4096];
  const int n = hp75_keyboard_help(out, sizeof out);
  EXPECT_EQ(n, (int)strlen(out));
  const std::string expected =
      "SHIFT\tShift\nCTL\tCtrl\nLOCK\tCaps\u00A0Lock\n"
      "ATTN\tF1 Esc\nTIME\tF2\nAPPT\tF3\nEDIT\tF4 Ctrl+E\n↑\tUp\n↓\tDown\n←\tLeft\n→\tRight\nI/R\tInsert\n"
      "FET\tF5 Ctrl+F\nDEL (-CHAR)\tDelete\nCLR\tF6\nRUN\tF8 Ctrl+R\nTAB\tTab\nBACK\tBackspace\nRTN\tEnter\n"
      "SHIFT ATTN (OFF)\tShift+F1\nSHIFT TIME\tShift+F2\nSHIFT APPT\tShift+F3\nSHIFT EDIT\tShift+F4\n"
      "SHIFT ↑\tPgUp\nSHIFT ↓\tPgDn\nSHIFT ←\tHome\nSHIFT →\tEnd\nSHIFT I/R\tF7\n"
      "SHIFT DEL (-LINE)\tCtrl+Backspace Ctrl+Delete\nSHIFT RUN (SST)\tShift+F8 Ctrl+T\nSHIFT TAB\tShift+Tab\n"
      "CTL I/R\tShift+F7\nCTL FET (CMDS)\tShift+F5 Ctrl+Enter\nCTL CLR\tShift+F6\n"
      "CTL A\tF9\nCTL B\tF10\nCTL C\tF11\nCTL D\tclicked on the face\n"
      "CTL N\tShift+F9\nCTL O\tShift+F10\nCTL P\tShift+F11\nCTL Q\tShift+F12\n";
  EXPECT_EQ(std::string(out), expected);
}

}  // namespace
