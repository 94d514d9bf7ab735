// The menu tree, the command table and the rebuild of File and Tools for
// calculators of several kinds.
#include "native/card_menu.h"
#include "native/menu_model.h"
#include "native/single_instance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/sim/arch.h"
#include "native/capability_word.h"

namespace {

// The rebuilt menu as ids, a separator as 0 and a popup item as -popup.
std::vector<int> rebuilt(menu_popup_t menu, uint32_t caps) {
  // Filled again on each call, so nothing carries over from an earlier plan even though the array
  // is static.
  static menu_item_row_t rows[MENU_ROWS_MAX];
  int n = menu_rows_capture(rows, MENU_ROWS_MAX);
  int kept[MENU_ROWS_MAX];
  // kept receives indexes into rows, not ids, in menu order. The plan covers one popup at a time,
  // although the capture holds the rows of both File and Tools.
  int k = menu_rebuild_plan(rows, n, menu, caps, kept);
  std::vector<int> ids;
  for (int i = 0; i < k; i++) {
    const menu_item_row_t &r = rows[kept[i]];
    ids.push_back(r.separator ? 0 : (r.submenu != POPUP_NONE ? -(int)r.submenu : r.id));
  }
  return ids;
}

TEST(MenuModel, CapabilityWordFromTheCalculatorsFacts) {
  capability_facts_t none = {};
  // Facts that are all zero and a null pointer both mean no calculator, and both give an empty
  // word.
  EXPECT_EQ(capability_word(&none), 0u);
  EXPECT_EQ(capability_word(nullptr), 0u);
  struct row_t {
    const char *what;
    // Gets facts that are already zeroed, so each row names only what differs from an empty
    // calculator.
    void (*fill)(capability_facts_t &f);
    uint32_t word;
  } rows[] = {
      {"HP-41 with card reader module",
       [](capability_facts_t &f) {
         // max_ram gives CAP_RAM_VIEW here; the HP-75 row below sets it too and must not get the
         // bit.
         f.open = true;
         f.platform = PLATFORM_COCONUT;
         f.model = "41cx";
         f.max_ram = true;
         f.card_module = true;
         f.listings = true;
         f.nut_ram_editor = true;
       },
       CAP_HP41 | CAP_RAM_VIEW | CAP_CARD_MODULE | CAP_LISTINGS | CAP_NUT_RAM_EDITOR},
      {"card module without an HP-41 counts nothing",
       [](capability_facts_t &f) {
         f.open = true;
         f.platform = PLATFORM_WOODSTOCK;
         f.model = "25";
         f.card_module = true;
       },
       0},
      {"HP-65 without reader chip",
       [](capability_facts_t &f) {
         // No card_reader_chip is set: on the Classic platform the model name "65" is enough for
         // the card reader bit. The next row shows that the whole name must match.
         f.open = true;
         f.platform = PLATFORM_CLASSIC;
         f.model = "65";
       },
       CAP_CARD_READER},
      {"model 650 is not the HP-65",
       [](capability_facts_t &f) {
         f.open = true;
         f.platform = PLATFORM_CLASSIC;
         f.model = "650";
       },
       0},
      {"HP-75 has RAM but no RAM view",
       [](capability_facts_t &f) {
         f.open = true;
         f.platform = PLATFORM_KANGAROO;
         f.model = "75c";
         f.printer_chip = true;
         f.hpil_chip = true;
         f.max_ram = true;
         f.hp75 = true;
         f.paper = true;
         f.large_screen = true;
       },
       CAP_PRINTER | CAP_HPIL | CAP_HP75 | CAP_PAPER | CAP_LARGE_SCREEN},
      {"not open",
       [](capability_facts_t &f) {
         // Everything else is ignored while open is false, even chips that would each give a bit
         // on their own.
         f.open = false;
         f.platform = PLATFORM_COCONUT;
         f.card_reader_chip = true;
         f.printer_chip = true;
       },
       0},
      {"every chip",
       [](capability_facts_t &f) {
         // The platform adds no bit of its own here, so the expected word is exactly the facts
         // listed, one bit for each.
         f.open = true;
         f.platform = PLATFORM_SPICE;
         f.card_reader_chip = true;
         f.printer_chip = true;
         f.hpil_chip = true;
         f.infrared_chip = true;
         f.printer_mode = true;
         f.program_library = true;
         f.program_memory = true;
         f.paper_168 = true;
       },
       CAP_CARD_READER | CAP_PRINTER | CAP_HPIL | CAP_INFRARED | CAP_PRINTER_MODE | CAP_PROGRAM_LIBRARY |
           CAP_PROGRAM_MEMORY | CAP_PAPER_168},
  };
  for (const row_t &r : rows) {
    capability_facts_t f = {};
    r.fill(f);
    EXPECT_EQ(capability_word(&f), r.word) << r.what;
  }
}

TEST(MenuModel, CommandTableBothSidesOfEachBit) {
  struct row_t {
    int id;
    uint32_t needs;
  } rows[] = {{117, CAP_HP41},           {122, CAP_HP41},           {224, CAP_HP41},
              {109, CAP_CARD_READER},    {204, CAP_CARD_READER},    {112, CAP_PRINTER},
              {116, CAP_PRINTER},        {124, CAP_HPIL},           {154, CAP_HPIL},
              {127, CAP_INFRARED},       {153, CAP_PRINTER_MODE},   {155, CAP_PRINTER_MODE},
              {118, CAP_RAM_VIEW},       {182, CAP_LISTINGS},       {183, CAP_PROGRAM_LIBRARY},
              {188, CAP_PROGRAM_MEMORY}, {208, CAP_PROGRAM_MEMORY}, {210, CAP_NUT_RAM_EDITOR},
              {196, CAP_HP75},           {5013, CAP_HP75}};
  for (const row_t &r : rows) {
    // The two checks together pin the command to one bit: that bit alone enables it, and all 31
    // others without it do not.
    EXPECT_TRUE(menu_command_capability(r.id, POPUP_NONE, r.needs)) << r.id;
    EXPECT_FALSE(menu_command_capability(r.id, POPUP_NONE, 0xFFFFFFFFu & ~r.needs)) << r.id;
  }
  // Command 172 is offered when either of two bits is set, so it does not fit the table above.
  EXPECT_TRUE(menu_command_capability(172, POPUP_NONE, CAP_HP41));
  EXPECT_TRUE(menu_command_capability(172, POPUP_NONE, CAP_CARD_READER));
  EXPECT_FALSE(menu_command_capability(172, POPUP_NONE, CAP_PRINTER));
  EXPECT_TRUE(menu_command_capability(205, POPUP_NONE, 0));
  // The reverse of the other cases: 205 is offered without any capability and goes away on an
  // HP-75.
  EXPECT_FALSE(menu_command_capability(205, POPUP_NONE, CAP_HP75));
  // A popup has no command id, so 0 is passed and the popup value decides.
  EXPECT_FALSE(menu_command_capability(0, POPUP_PRINTER_MODE, ~CAP_PRINTER_MODE));
  EXPECT_TRUE(menu_command_capability(0, POPUP_PRINTER_MODE, CAP_PRINTER_MODE));
  EXPECT_TRUE(menu_command_capability(103, POPUP_NONE, 0));
}

TEST(MenuModel, FileAndToolsForFourCalculators) {
  // All 19 File rows, as CaptureStopsAtTheRowLimit counts them, so on this HP-41 nothing is
  // removed.
  const std::vector<int> file_all = {225,
                                     0,
                                     -POPUP_CHOOSE_CALCULATOR,
                                     100,
                                     -POPUP_SELECT_SKIN,
                                     -POPUP_FIRMWARE,
                                     -POPUP_RECENT,
                                     0,
                                     102,
                                     101,
                                     182,
                                     177,
                                     128,
                                     129,
                                     122,
                                     123,
                                     0,
                                     173,
                                     103};
  // The six commands from 182 to 123 are gone. The separator behind them stays, since it still
  // divides 101 from 173.
  const std::vector<int> file_plain = {
      225, 0,  -POPUP_CHOOSE_CALCULATOR, 100, -POPUP_SELECT_SKIN, -POPUP_FIRMWARE, -POPUP_RECENT, 0, 102, 101, 0,
      173, 103};
  struct row_t {
    const char *what;
    uint32_t caps;
    std::vector<int> file, tools;
  } rows[] = {
      {"no calculator", 0, file_plain, {205, 106}},
      {"Woodstock without printer", CAP_RAM_VIEW, file_plain, {205, 106}},
      {"HP-41 with printer module",
       CAP_HP41 | CAP_PRINTER | CAP_PRINTER_MODE | CAP_LISTINGS | CAP_PROGRAM_MEMORY | CAP_NUT_RAM_EDITOR | CAP_HPIL |
           CAP_PAPER,
       file_all,
       {188,
        205,
        208,
        106,
        0,
        172,
        0,
        125,
        0,
        210,
        150,
        151,
        152,
        0,
        178,
        179,
        0,
        124,
        154,
        0,
        153,
        155,
        -POPUP_PRINTER_MODE,
        112,
        113,
        115,
        116,
        114,
        0,
        224}},
      {"HP-75",
       CAP_HP75 | CAP_HPIL | CAP_PRINTER,
       file_plain,
       {106, 0, 5013, 0, 196, 0, 124, 154, 5011, 0, 112, 113, 115, 116, 114, 0, 5012}},
  };
  // Both menus are planned from the same capability word. The expected lists include the
  // separators, so a separator left at an end or doubled by removed commands fails here as well.
  for (const row_t &r : rows) {
    EXPECT_EQ(rebuilt(POPUP_FILE, r.caps), r.file) << r.what;
    EXPECT_EQ(rebuilt(POPUP_TOOLS, r.caps), r.tools) << r.what;
  }
}

TEST(MenuModel, SeparatorCleanUp) {
  struct row_t {
    const char *items;  // 's' separator, 'i' item
    const char *kept;
  } rows[] = {
      {"i", "i"},      {"s", ""},        {"ss", ""},      {"sis", "i"},     {"ssiss", "i"},           {"isi", "isi"},
      {"issi", "isi"}, {"isssi", "isi"}, {"isis", "isi"}, {"isiss", "isi"}, {"iisiisii", "iisiisii"},
  };
  for (const row_t &r : rows) {
    int n = (int)strlen(r.items);
    bool sep[16];
    for (int i = 0; i < n; i++) sep[i] = r.items[i] == 's';
    int pos[16];
    // The result lists positions to delete, from the highest to the lowest. Deleting in that order
    // leaves the remaining positions valid: for "ssiss" they are 4, 3, 1, 0, which leaves "i".
    // Ascending order would shift every later position.
    int removed = menu_separator_removals(sep, n, pos);
    std::string kept = r.items;
    for (int k = 0; k < removed; k++) {
      if (k) {
        EXPECT_LT(pos[k], pos[k - 1]) << r.items;
      }
      kept.erase((size_t)pos[k], 1);
    }
    EXPECT_EQ(kept, r.kept) << r.items;
  }
  // The initialiser sets only the first element; the rest are false. So there is one leading
  // separator to remove, which happens at exactly MENU_CLEAN_MAX items. With one item more, the
  // function removes nothing at all.
  bool many[MENU_CLEAN_MAX + 1] = {true};
  int pos[MENU_CLEAN_MAX + 1];
  EXPECT_EQ(menu_separator_removals(many, MENU_CLEAN_MAX + 1, pos), 0);
  EXPECT_EQ(menu_separator_removals(many, MENU_CLEAN_MAX, pos), 1);
  EXPECT_EQ(menu_separator_removals(many, 0, pos), 0);
}

TEST(MenuModel, CaptureStopsAtTheRowLimit) {
  menu_item_row_t rows[MENU_ROWS_MAX];
  int all = menu_rows_capture(rows, MENU_ROWS_MAX);
  // 19 File rows come first, then 41 Tools rows, so index 19 is the first Tools row. The refresh
  // test below passes the same total, 60, as its row count.
  EXPECT_EQ(all, 19 + 41);
  EXPECT_EQ(rows[0].id, 225);
  EXPECT_STREQ(rows[0].text, "&New Window");
  EXPECT_EQ(rows[18].id, 103);
  EXPECT_EQ(rows[19].menu, POPUP_TOOLS);
  // A smaller limit cuts the capture, and the return value is the number stored, not the number
  // available.
  EXPECT_EQ(menu_rows_capture(rows, 20), 20);
}

TEST(MenuModel, TextsDoubleAmpersandsAndCutOnWholeCharacters) {
  // Room for seven bytes and the terminator, which sets the cut points below.
  char out[8];
  menu_text_escape("A&B", out, sizeof out);
  EXPECT_STREQ(out, "A&&B");
  // Six letters and a doubled '&' need eight bytes before the terminator, one too many, so the
  // pair is dropped whole. A single '&' left in a menu text would be taken as a mnemonic mark.
  menu_text_escape("abcdef&", out, sizeof out);
  EXPECT_STREQ(out, "abcdef");  // no half of a doubled '&'
  // Five letters and a two-byte character fill the seven bytes exactly. With six letters the
  // character no longer fits and is left out whole, because its first byte alone would not be
  // valid UTF-8.
  menu_text_escape("abcde\xC3\xA9", out, sizeof out);
  EXPECT_STREQ(out, "abcde\xC3\xA9");
  menu_text_escape("abcdef\xC3\xA9", out, sizeof out);
  EXPECT_STREQ(out, "abcdef");
}

TEST(MenuModel, CommandsOfMissingSubsystemsAreNotBuilt) {
  for (int id : {100, 101, 102, 103, 105, 108, 109, 110, 111, 140, 141, 146, 159, 171, 175, 176, 181, 182, 190, 193,
                 194, 204, 209, 220, 221, 225, 1000, 1256, 6000, 30000, 160, 218, 219, 112, 113, 114, 115, 116, 156,
                 157, 158, 195, 117, 125, 150, 151, 177, 106, 107, 121, 186, 122, 123, 128, 129, 172, 178, 179, 203,
                 183, 188, 208, 196, 5011, 5013, 185, 222, 124, 127, 153, 154, 155, 152, 205, 210})
    EXPECT_TRUE(menu_command_built(id)) << id;
  // The one id here that must be refused; without it a function that returns true for everything
  // would pass.
  EXPECT_FALSE(menu_command_built(28000));
}

TEST(MenuModel, EveryMenuCommandIsBuilt) {
  size_t count = 0;
  const menu_entry_t *tree = menu_tree(&count);
  for (size_t i = 0; i < count; i++) {
    // Popups, separators and end marks carry no command, so only plain items are looked up.
    if (tree[i].kind == MENU_ITEM) {
      EXPECT_TRUE(menu_command_built(tree[i].id)) << tree[i].id << " " << tree[i].text;
    }
  }
  for (int id : {173, 180, 224, 5012}) EXPECT_TRUE(menu_command_built(id)) << id;
}

TEST(MenuModel, RefreshTouchesTheMenusOnlyOnAChange) {
  // Starts out so that the first step counts as a change, even with no calculator and no
  // capabilities. The same object runs through all rows, so each row is judged against the ones
  // before it and their order matters.
  menu_refresh_state_t s;
  struct row_t {
    bool open;
    uint32_t caps;
    int rows;
    bool enable, rebuild;
  } rows[] = {
      {false, 0, 60, true, true},                // the first refresh, no calculator: both
      {false, 0, 60, false, false},              // unchanged: no menu operation
      {true, CAP_HP41, 60, true, true},          // an HP-41 opens
      {true, CAP_HP41, 60, false, false},
      {true, CAP_HP41 | CAP_PRINTER, 60, false, true},  // a printer module plugged
      {true, 0, 0, false, false},                // no rows captured: no rebuild
      {false, 0, 60, true, true},
  };
  for (const row_t& r : rows) {
    // Enabling follows a change of open; rebuilding also follows a change of the capabilities
    // alone. With no rows captured there is nothing to plan from, so the sixth row asks for no
    // rebuild although its capabilities changed, and the seventh asks for one although its word is
    // again 0.
    menu_refresh_t step = menu_refresh_step(&s, r.open, r.caps, r.rows);
    EXPECT_EQ(step.enable_for_calculator, r.enable) << r.open << " " << r.caps;
    EXPECT_EQ(step.rebuild, r.rebuild) << r.open << " " << r.caps;
  }
}

// The entry that a text such as "File > Open Calculator" names: menu texts
// compared without '&', the tab's accelerator and a trailing "...".
const menu_entry_t* named_entry(const std::string& path) {
  // Brings a menu text into the form that prose uses: "&Open...\tCtrl+O" becomes "Open". The size
  // check keeps a text that is nothing but three dots.
  auto plain = [](const char* text) {
    std::string t;
    for (const char* p = text; *p && *p != '\t'; p++)
      if (*p != '&') t += *p;
    if (t.size() > 3 && t.compare(t.size() - 3, 3, "...") == 0) t.resize(t.size() - 3);
    return t;
  };
  size_t count = 0;
  const menu_entry_t* tree = menu_tree(&count);
  // at carries on from one part of the path to the next. After a popup matches, it points at the
  // popup's first child, so the next part is looked for inside that popup and not from the top
  // again.
  size_t at = 0, from = 0;
  const menu_entry_t* found = nullptr;
  while (from <= path.size()) {
    size_t cut = path.find(" > ", from);
    std::string part = path.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    found = nullptr;
    // Depth below the level being searched. Only entries at depth 0 are compared, so a command of
    // the same name in a nested popup is not taken by mistake.
    int d = 0;
    for (; at < count; at++) {
      const menu_entry_t& e = tree[at];
      // An end mark at depth 0 closes the searched level, so the name is not there. At a greater
      // depth it only closes a skipped popup, and the decrement brings the depth back up one
      // level.
      if (e.kind == MENU_END && d-- == 0) return nullptr;
      if (d == 0 && e.text && plain(e.text) == part) {
        found = &e;
        at++;
        break;
      }
      // Reached only when this popup did not match; its children are then skipped until its end
      // mark.
      if (e.kind == MENU_POPUP) d++;
    }
    if (!found) return nullptr;
    if (cut == std::string::npos) return found;
    // Skips the three characters of " > ".
    from = cut + 3;
  }
  return found;
}

TEST(MenuModel, TextsThatNameACommandNameOneThatWorks) {
  // Shows that the search can fail; the checks below would mean little if every path found
  // something.
  EXPECT_EQ(named_entry("File > No Such Command"), nullptr);
  const menu_entry_t* choose = named_entry("File > Choose Calculator");
  ASSERT_NE(choose, nullptr);
  EXPECT_EQ(choose->popup, POPUP_CHOOSE_CALCULATOR);
  const menu_entry_t* open = named_entry("File > Open Calculator");
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(menu_command_built(open->id));
  const menu_entry_t* half = named_entry("View > Zoom > Zoom In");
  ASSERT_NE(half, nullptr);
  // Follows a path of three parts, through a popup inside a popup.
  EXPECT_EQ(half->id, 220);
  std::string text = handoff_text_no_acknowledgement;
  size_t at = text.find("File > ");
  ASSERT_NE(at, std::string::npos);
  // Cuts the command path out of the message, from "File > " up to the next semicolon. The
  // comparison is by address, so the text must lead to the very entry found for Open Calculator;
  // renaming that command without changing the message fails here.
  EXPECT_EQ(named_entry(text.substr(at, text.find(';', at) - at)), open);
}

}  // namespace
