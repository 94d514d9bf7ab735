// The Program Memory window's portable decisions: its layout, its control
// states, the texts it moves to the editor and from the clipboard, the
// in-place editors' filter and the .raw export bytes on a synthetic HP-41.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "native/program_memory_model.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"
#include "programs/memory/program_calc.h"
#include "programs/memory/program_draft.h"

namespace {

TEST(ProgramMemoryModel, ExportNames) {
  struct row_t {
    const char* entry;
    const char* name;
  } rows[] = {
      {"AB (10 bytes)", "AB"},   {".END.", ""},          {"A/B:C*D? (3 bytes)", "A_B_C_D_"},
      {"\"<x>|\\\x01\"", "__x_____"}, {"(unnamed) #2", "(unnamed) #2"}, {".END. (3 bytes)", ".END."},
  };
  for (const row_t& r : rows) {
    char out[64];
    program_export_name(r.entry, out, sizeof out);
    EXPECT_STREQ(out, r.name) << r.entry;
  }
  char small[3];
  program_export_name("ABCDEF", small, sizeof small);
  EXPECT_STREQ(small, "AB");
}

pm_layout_t layout(int w, int h, bool picker, bool new_button, bool text, int convert = 100) {
  pm_layout_in_t in = {w, h, picker, new_button, text, convert};
  pm_layout_t l;
  program_memory_layout(&in, &l);
  return l;
}

TEST(ProgramMemoryModel, LayoutOfTheRowsAndTheList) {
  pm_layout_t l = layout(640, 460, true, true, false);
  EXPECT_EQ(l.picker.width, 640 - 152);
  EXPECT_EQ(l.new_button.x, 640 - 82);
  EXPECT_EQ(l.list.y, 66);
  EXPECT_EQ(l.list.height, 460 - 66 - 82);
  EXPECT_EQ(l.chooser.y, 460 - 76);
  EXPECT_EQ(l.status.y, 460 - 19);
  // 628 pixels less three separators of 17 and three gaps of 6 shared by
  // the weights 72, 91, 91, 91, 58, 58, 75.
  EXPECT_EQ(l.bottom[0].x, 6);
  EXPECT_EQ(l.bottom[0].width, 559 * 72 / 536);
  EXPECT_EQ(l.bottom[1].x, 6 + 559 * 72 / 536 + 17);
  EXPECT_EQ(l.bottom[2].x, l.bottom[1].x + l.bottom[1].width + 6);
  // The top row: two separators and three gaps leave 628 - 34 - 18 = 576
  // for six equal buttons.
  EXPECT_EQ(l.top[0].y, 36);
  EXPECT_EQ(l.top[0].width, 96);
  EXPECT_EQ(l.top[1].x, 6 + 96 + 17);
  EXPECT_EQ(l.top[2].x, l.top[1].x + 96 + 6);
  EXPECT_EQ(l.top[4].x, l.top[3].x + 96 + 17);
  // Separators stand 7 pixels right of a group's last button, 3 below its top.
  EXPECT_EQ(l.separators[0].x, 6 + 96 + 7);
  EXPECT_EQ(l.separators[0].y, 39);
  EXPECT_EQ(l.separators[2].x, l.bottom[0].x + l.bottom[0].width + 7);
  EXPECT_EQ(l.columns[0], 66);
  EXPECT_EQ(l.columns[2], 640 - 252);
  // A small window keeps a list of 40 pixels; the picker at least 50.
  l = layout(100, 100, true, true, false);
  EXPECT_EQ(l.list.height, 40);
  EXPECT_EQ(l.picker.width, 50);
  // Without New... the picker reaches further; without a picker the rows start higher.
  EXPECT_EQ(layout(640, 460, true, false, false).picker.width, 640 - 70);
  l = layout(640, 460, false, false, false);
  EXPECT_EQ(l.top[0].y, 6);
  EXPECT_EQ(l.list.y, 36);
  EXPECT_EQ(l.columns[0], 46);
  EXPECT_EQ(l.columns[2], 640 - 232);
}

TEST(ProgramMemoryModel, TheTextEditorsRowMovesTheContentDown) {
  pm_layout_t l = layout(640, 460, true, true, true, 40);
  EXPECT_EQ(l.cancel.x, 6);
  EXPECT_EQ(l.cancel.y, 66);
  EXPECT_EQ(l.cancel.width, (640 - 64) / 6);
  // A narrow text takes the Cancel button's width, a wide one its own plus 12.
  EXPECT_EQ(l.convert.width, 96);
  EXPECT_EQ(l.convert.x + l.convert.width, 640 - 6);
  EXPECT_EQ(layout(640, 460, true, true, true, 120).convert.width, 132);
  EXPECT_EQ(l.list.y, 96);
  EXPECT_EQ(l.list.height, 460 - 96 - 82);
}

TEST(ProgramMemoryModel, ControlStates) {
  pm_state_in_t in = {true, false, false, true, false, 2, "", ""};
  pm_states_t s;
  program_memory_states(&in, &s);
  EXPECT_TRUE(s.insert && s.apply && s.chooser && s.reload && s.edit_text && s.export_all && s.new_program && s.picker);
  EXPECT_FALSE(s.change || s.remove || s.undo || s.redo);
  EXPECT_STREQ(s.undo_tip, "Undo");
  // An edit: Undo with its label; no New... and no picker until it is applied.
  in = {true, true, false, true, true, 2, "insert step 3", "delete step 1"};
  program_memory_states(&in, &s);
  EXPECT_TRUE(s.change && s.remove && s.undo && s.redo);
  EXPECT_FALSE(s.new_program || s.picker);
  EXPECT_STREQ(s.undo_tip, "Undo insert step 3");
  EXPECT_STREQ(s.redo_tip, "Redo delete step 1");
  // The text editor shown: no Undo, Redo, Reload, Edit as Text or picker.
  in = {true, true, true, true, false, 2, "insert step 3", ""};
  program_memory_states(&in, &s);
  EXPECT_FALSE(s.undo || s.reload || s.edit_text || s.picker);
  EXPECT_TRUE(s.apply && s.insert);
  // Not loaded, not an HP-41, an empty picker.
  in = {false, true, false, false, false, 0, "", ""};
  program_memory_states(&in, &s);
  EXPECT_FALSE(s.insert || s.apply || s.change || s.export_all || s.new_program || s.picker);
}

TEST(ProgramMemoryModel, EditorTextTakesCrLfAndItsLimit) {
  struct row_t {
    std::string in;
    const char* out;  // nullptr: refused
  } rows[] = {
      {"01 SIN\n02 END\n", "01 SIN\r\n02 END\r\n"},
      {"01 SIN\r\n02 END", "01 SIN\r\n02 END"},
      {"\n\n", "\r\n\r\n"},
      {"", ""},
      {"01 \xC3\xA9\n", "01 \xC3\xA9\r\n"},
      {"01 \xFF\n", nullptr},
      {"01 \xC3", nullptr},
  };
  for (const row_t& r : rows) {
    char* out = program_editor_text(r.in.c_str());
    if (r.out) {
      ASSERT_NE(out, nullptr) << r.in;
      EXPECT_STREQ(out, r.out);
    } else {
      EXPECT_EQ(out, nullptr) << r.in;
    }
    free(out);
  }
  // 262,144 characters fit; one more (also a CR the editor adds) does not.
  std::string full(PMW_EDITOR_MAX, 'x');
  char* out = program_editor_text(full.c_str());
  EXPECT_NE(out, nullptr);
  free(out);
  EXPECT_EQ(program_editor_text((full + "x").c_str()), nullptr);
  std::string with_lf(PMW_EDITOR_MAX - 1, 'x');
  EXPECT_EQ(program_editor_text((with_lf + "\n").c_str()), nullptr);
  // A character beyond U+FFFF takes two.
  std::string wide(PMW_EDITOR_MAX - 1, 'x');
  EXPECT_EQ(program_editor_text((wide + "\xF0\x9F\x98\x80").c_str()), nullptr);
}

TEST(ProgramMemoryModel, ClipboardText) {
  std::string out;
  const uint16_t plain[] = {'0', '1', ' ', 'S', 'I', 'N', '\n', 0, 'x'};
  ASSERT_TRUE(program_clipboard_text(plain, 9, &out));
  EXPECT_EQ(out, "01 SIN\n");
  // No end within the block, a lone surrogate, no block.
  EXPECT_FALSE(program_clipboard_text(plain, 7, &out));
  const uint16_t lone[] = {'a', 0xD83D, 'b', 0};
  EXPECT_FALSE(program_clipboard_text(lone, 4, &out));
  EXPECT_FALSE(program_clipboard_text(nullptr, 0, &out));
  const uint16_t pair[] = {0xD83D, 0xDE00, 0xE9, 0};
  ASSERT_TRUE(program_clipboard_text(pair, 4, &out));
  EXPECT_EQ(out, "\xF0\x9F\x98\x80\xC3\xA9");
  // 512 KiB of text is taken, one unit more is not.
  std::vector<uint16_t> big(PMW_CLIPBOARD_MAX / 2 + 1, 0x20AC);
  big.back() = 0;
  ASSERT_TRUE(program_clipboard_text(big.data(), big.size(), &out));
  EXPECT_EQ(out.size(), (size_t)PMW_CLIPBOARD_MAX / 2 * 3);
  big.back() = 'x';
  big.push_back(0);
  EXPECT_FALSE(program_clipboard_text(big.data(), big.size(), &out));
}

TEST(ProgramMemoryModel, CellEditors) {
  EXPECT_TRUE(program_choice_matches("42 21 11: LBL A", "lbl a"));
  EXPECT_TRUE(program_choice_matches("42 21 11: LBL A", "21 1"));
  EXPECT_TRUE(program_choice_matches("42 21 11: LBL A", ""));
  EXPECT_FALSE(program_choice_matches("42 21 11: LBL A", "LBL B"));
  EXPECT_FALSE(program_choice_matches("LB", "LBL"));
  std::string out;
  const char* reason = nullptr;
  EXPECT_TRUE(program_cell_instruction(false, "42 21 11", "LBL A", &out, &reason));
  EXPECT_EQ(out, "42 21 11");
  EXPECT_TRUE(program_cell_instruction(true, nullptr, "SIN", &out, &reason));
  EXPECT_EQ(out, "=SIN");
  EXPECT_FALSE(program_cell_instruction(false, nullptr, "SIN", &out, &reason));
  EXPECT_STREQ(reason, "Choose an instruction from the filtered list.");
}

// A draft of an HP-55 (or another model) with the rows given as key codes
// and mnemonics, and two choices.
struct rows_view_t {
  program_view_t view{};
  program_snapshot_t rows{};
  rows_view_t(const char* model, std::initializer_list<std::pair<const char*, const char*>> list) {
    snprintf(view.model, sizeof view.model, "%s", model);
    for (const auto& r : list) program_rows_append(&rows, r.first, r.second);
    view.current = &rows;
    program_rows_append(&view.choices, "-07", "GTO 07");
    program_rows_append(&view.choices, "00", "0");
  }
  ~rows_view_t() {
    program_snapshot_free(&rows);
    program_snapshot_free(&view.choices);
  }
};

TEST(ProgramMemoryModel, Hp55RowsAfterAPrefixKey) {
  rows_view_t v("55", {{"31", "f"}, {"-07", "GTO 07"}, {"32", "g"}, {"11", "x"}, {"-07", "GTO 07"}, {"00", "0"}});
  EXPECT_STREQ(program_hp55_prefix(&v.view, 0), "31");
  EXPECT_STREQ(program_hp55_prefix(&v.view, 2), "32");
  EXPECT_EQ(program_hp55_prefix(&v.view, 1), nullptr);
  EXPECT_EQ(program_hp55_prefix(&v.view, -1), nullptr);
  EXPECT_EQ(program_row_mnemonic(&v.view, 0), "f");
  EXPECT_EQ(program_row_mnemonic(&v.view, 1), "f x\u2264y? GTO 07");
  // Code 11 has no g text: the row keeps its own mnemonic; so does a row after no prefix.
  EXPECT_EQ(program_row_mnemonic(&v.view, 3), "x");
  EXPECT_EQ(program_row_mnemonic(&v.view, 4), "GTO 07");
  EXPECT_EQ(program_row_mnemonic(&v.view, 6), "");
  EXPECT_EQ(program_choice_text(&v.view, 0, "32"), "-07: g x=y? GTO 07");
  EXPECT_EQ(program_choice_text(&v.view, 1, "31"), "00: f R\u2190P");
  EXPECT_EQ(program_choice_text(&v.view, 1, nullptr), "00: 0");
  EXPECT_EQ(program_choice_text(&v.view, 2, nullptr), "");
  // Another model: rows keep their mnemonics after a 31.
  rows_view_t other("25", {{"31", "ENTER"}, {"-07", "GTO 07"}});
  EXPECT_EQ(program_hp55_prefix(&other.view, 0), nullptr);
  EXPECT_EQ(program_row_mnemonic(&other.view, 1), "GTO 07");
}

const char* hp41_model(void*) { return "41cx"; }
const key_calc_ops_t hp41_keys = {.model = hp41_model, .listing_model = hp41_model};

struct RawExport : ::testing::Test {
  hp41_test_machine_t m;
  program_calc_t calc;
  program_view_t view{};
  std::vector<uint8_t> bytes;
  const char* reason = nullptr;
  RawExport() {
    calc.hp41 = m.calc;
    calc.keys.sim = m.sim;
    calc.keys.ops = &hp41_keys;
  }
  ~RawExport() override { program_view_free(&view); }
};

TEST_F(RawExport, TheSelectedProgramOrAllOfThemAndBack) {
  m.set_empty(0x100);
  char message[256] = "";
  for (const char* program : {"C0 00 F3 00 41 42 77 C0 00 0D", "C0 00 F3 00 43 44 59 C0 00 0D"}) {
    std::vector<uint8_t> code = hp41_hex(program);
    ASSERT_TRUE(hp41_append_program(&m.calc, code.data(), code.size(), true, message, sizeof message)) << message;
  }
  ASSERT_TRUE(program_view_open(&view, &calc, 1)) << view.message;
  int releases = m.key_releases;
  ASSERT_TRUE(program_memory_raw_bytes(&view, false, false, &bytes, &reason));
  EXPECT_GT(m.key_releases, releases);
  // LBL "CD", SIN, END with the links the append wrote.
  EXPECT_EQ(bytes, hp41_hex("C6 00 F3 00 43 44 59 C0 01 0D"));
  ASSERT_TRUE(program_memory_raw_bytes(&view, false, true, &bytes, &reason));
  std::vector<uint8_t> all = bytes;
  EXPECT_EQ(all.size(), 20u);
  // Into an empty machine and out again: the same bytes.
  hp41_test_machine_t other;
  other.set_empty(0x100);
  ASSERT_TRUE(hp41_import_programs(&other.calc, all.data(), all.size(), message, sizeof message)) << message;
  program_calc_t other_calc = calc;
  other_calc.hp41 = other.calc;
  other_calc.keys.sim = other.sim;
  program_view_t copy{};
  ASSERT_TRUE(program_view_open(&copy, &other_calc, 0));
  EXPECT_TRUE(program_memory_raw_bytes(&copy, false, true, &bytes, &reason));
  EXPECT_EQ(bytes, all);
  program_view_free(&copy);
}

TEST_F(RawExport, RefusedWhileEditsArePendingOrNothingIsThere) {
  m.set_stream(0x100, hp41_hex("C0 00 F3 00 41 42 77 C0 00 0D 00 C0 00 2D"));
  ASSERT_TRUE(program_view_open(&view, &calc, 0));
  const char* pending = "Apply or Reload first: a .raw file holds the programs as they are in calculator memory.";
  EXPECT_FALSE(program_memory_raw_bytes(&view, true, false, &bytes, &reason));
  EXPECT_STREQ(reason, pending);
  ASSERT_TRUE(program_view_edit(&view, "insert", -1, "=SIN"));
  EXPECT_FALSE(program_memory_raw_bytes(&view, false, true, &bytes, &reason));
  EXPECT_STREQ(reason, pending);
  EXPECT_TRUE(bytes.empty());
  program_view_undo(&view, false);
  EXPECT_TRUE(program_memory_raw_bytes(&view, false, true, &bytes, &reason));
  m.set_empty(0x100);
  ASSERT_TRUE(program_view_open(&view, &calc, 0));
  EXPECT_FALSE(program_memory_raw_bytes(&view, false, true, &bytes, &reason));
  EXPECT_STREQ(reason, "No HP-41 programs to export.");
  EXPECT_FALSE(program_memory_raw_bytes(&view, false, false, &bytes, &reason));
  EXPECT_STREQ(reason, "This program cannot be written as .raw.");
}

}  // namespace
