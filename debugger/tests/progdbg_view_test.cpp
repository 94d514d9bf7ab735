// The Program Debugger window's portable side: its layout, title, row and
// status texts, the chooser of an HP-41 with RAM and ROM programs, the
// refresh decisions on a synthetic HP-41 and the record freed on close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "debugger/progdbg_view.h"
#include "debugger/usercode.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/memory/program_calc.h"

namespace {

TEST(ProgdbgLayout, ButtonsInTwoRowsAndTheListBelowTheChooser) {
  progdbg_layout_t l;
  progdbg_layout(450, 530, true, &l);
  // a = (450 - 20) / 4 = 107
  const progdbg_rect_t buttons[] = {{8, 8, 103, 28},   {115, 8, 103, 28},  {222, 8, 103, 28}, {329, 8, 103, 28},
                                    {8, 40, 103, 28}, {115, 40, 103, 28}, {222, 40, 103, 28}};
  for (int i = 0; i < PROGDBG_BUTTONS; i++) {
    EXPECT_EQ(l.buttons[i].x, buttons[i].x) << i;
    EXPECT_EQ(l.buttons[i].y, buttons[i].y) << i;
    EXPECT_EQ(l.buttons[i].w, buttons[i].w) << i;
    EXPECT_EQ(l.buttons[i].h, buttons[i].h) << i;
  }
  EXPECT_EQ(l.chooser.y, 75);
  EXPECT_EQ(l.chooser.w, 434);
  EXPECT_EQ(l.chooser.h, 240);
  EXPECT_EQ(l.list.y, 106);
  EXPECT_EQ(l.list.h, 530 - 106 - 60);
  EXPECT_EQ(l.status.y, 478);
  EXPECT_EQ(l.status.h, 22);
  EXPECT_EQ(l.check.y, 502);
  EXPECT_EQ(l.check.w, 155);

  // The list's height never counts less than 80 pixels of room.
  const struct {
    bool chooser;
    int h, list_y, list_h;
  } rows[] = {{false, 530, 75, 395}, {false, 156, 75, 21}, {false, 155, 75, 20}, {false, 120, 75, 20},
              {true, 187, 106, 21},  {true, 186, 106, 20}, {true, 100, 106, 20}};
  for (const auto& r : rows) {
    progdbg_layout(450, r.h, r.chooser, &l);
    EXPECT_EQ(l.list.y, r.list_y) << r.h;
    EXPECT_EQ(l.list.h, r.list_h) << r.h;
  }
}

TEST(ProgdbgTexts, TitleRowsAndStatus) {
  EXPECT_EQ(progdbg_title("41cx"), "HP-41CX Program Debugger");
  EXPECT_EQ(progdbg_title("15c-192"), "HP-15C-192 Program Debugger");

  EXPECT_EQ(progdbg_row_text(7, "33", "STO 03"), "007\t33\tSTO 03");
  EXPECT_EQ(progdbg_row_text(1234, "", ""), "1234\t\t");
  // Cut after 160 characters, counted as characters (two bytes each here).
  std::string divide;
  for (int i = 0; i < 160; i++) divide += "\xC3\xB7";
  EXPECT_EQ(progdbg_row_text(1, "", divide.c_str()), "001\t\t" + divide);
  EXPECT_EQ(progdbg_row_text(1, "", (divide + "x").c_str()), "001\t\t" + divide + "\xE2\x80\xA6");
  std::string plain(161, 'a');
  EXPECT_EQ(progdbg_row_text(1, "", plain.c_str()), "001\t\t" + plain.substr(0, 160) + "\xE2\x80\xA6");

  EXPECT_STREQ(progdbg_rows_status(-1), "Program listing unavailable");
  EXPECT_STREQ(progdbg_rows_status(0), "No stored steps");
  EXPECT_STREQ(progdbg_rows_status(1), "");

  const char* watch = "1.500 ms (300 cycles)";
  EXPECT_EQ(progdbg_status_text(program_key_of(0, 3), 0x4D, watch), "Step 003   1.500 ms (300 cycles)");
  EXPECT_EQ(progdbg_status_text(program_key_of(0, 3), 0x02, watch), "Running at step 003   1.500 ms (300 cycles)");
  EXPECT_EQ(progdbg_status_text(program_key_of(2, 0), 0, ""), "Step 000 (top of program)   ");
}

const char* model_41cx(void*) { return "41cx"; }
const key_calc_ops_t hp41_keys = {.model = model_41cx};

// An HP-41CX whose firmware words match the program-memory map, 512 RAM
// registers and a ROM page 8 listing one user-code program.
struct hp41_view : testing::Test {
  sim_t* sim = nullptr;
  program_calc_t calc;
  progdbg_view_t view;

  void SetUp() override {
    vcd_builder_t b;
    nut_program_t program;
    program.words[0] = 0;
    program.words[296] = 624;
    program.words[305] = 28;
    program.words[311] = 444;
    nut_test_definition(&b, "coconut", "41cx", 220000.0, program, 512);
    std::string text = vcd_text(&b);
    sim = sim_init_memory("41cx.vcd", text.data(), text.size(), nullptr, nullptr);
    ASSERT_NE(sim, nullptr);
    calc.keys.sim = sim;
    calc.keys.ops = &hp41_keys;
    calc.hp41 = hp41_calc_t{sim, nullptr, nullptr};
    // Two programs below the curtain at 0x100: LBL "AB", CLX, END and
    // LBL "C", END; then the .END..
    set(0xFF, 0xC000F300414277ull);
    set(0xFE, 0xC0000DC000F200ull);
    set(0xFD, 0x43C0000D000000ull);
    set(0xFC, 0x000000C0002Dull);
    set(HP41_REG_CHAIN, 0xFCull | (0x100ull << 12));
  }
  void TearDown() override { sim_quit(sim); }
  void set(int reg, uint64_t value) { ASSERT_TRUE(sim_write_unchecked_ram(sim, reg, &value)); }
  // The program pointer at byte `byte` of register `reg`.
  void point(int reg, int byte) { set(HP41_REG_POINTER, (uint64_t)reg | (uint64_t)byte << 12); }
  void rom_program() {
    ASSERT_TRUE(sim_create_page(sim, 1, 8, false, nullptr));
    const rom_word_t table[] = {9, 1, 0x200, 0x010, 0, 0};
    for (uint32_t i = 0; i < 6; i++) ASSERT_TRUE(sim_write_rom(sim, 1, 0x8000 + i, &table[i]));
    const rom_word_t prog[] = {0xC0, 0x00, 0xF3, 0x00, 0x58, 0x59, 0x77, 0xC0, 0x00, 0x0D};
    for (uint32_t i = 0; i < 10; i++) ASSERT_TRUE(sim_write_rom(sim, 1, 0x8010 + i, &prog[i]));
  }
};

TEST_F(hp41_view, ChooserListsRamProgramsThenRomPrograms) {
  ASSERT_TRUE(progdbg_chooser_shown(&calc));
  rom_program();
  std::vector<progdbg_choice_t> choices = progdbg_choices(&calc);
  ASSERT_GE(choices.size(), 3u);
  EXPECT_EQ(choices[0].text, "AB");
  EXPECT_EQ(choices[0].data, 0u);
  EXPECT_EQ(choices[1].text, "C");
  EXPECT_EQ(choices[1].data, 1u);
  EXPECT_EQ(choices[2].text, "XY  (ROM 2#8010)");
  EXPECT_EQ(choices[2].data, 2u * 65536 + 0x8010);
  EXPECT_EQ(progdbg_choice_of(choices, 0x28010), 2);
  EXPECT_EQ(progdbg_choice_of(choices, 7), -1);

  // Choosing the ROM program lists its steps.
  std::vector<std::string> rows;
  ASSERT_EQ(progdbg_rows(&calc, 0x28010, &rows), 3);
  EXPECT_EQ(rows[0], "001\tC0 00 F3 00 58 59\tLBL \"XY\"");
  EXPECT_EQ(rows[2], "003\tC0 00 0D\tEND");
  ASSERT_EQ(progdbg_rows(&calc, 1, &rows), 2);
  EXPECT_EQ(rows[1], "002\tC0 00 0D\tEND");
  EXPECT_EQ(progdbg_rows(&calc, 9, &rows), -1);
  EXPECT_TRUE(rows.empty());

  // A position the chooser no longer holds falls back to the first item.
  view.program = 5;
  EXPECT_EQ(progdbg_view_choose(&view, choices), 0);
  EXPECT_EQ(view.program, 0u);
  view.program = 1;
  EXPECT_EQ(progdbg_view_choose(&view, choices), 1);
  EXPECT_EQ(progdbg_view_choose(&view, {}), -1);
}

TEST_F(hp41_view, RefreshRedoesOnlyWhatChanged) {
  point(0xFF, 0);  // the CLX, step 2 of the first program
  progdbg_refresh_t r = progdbg_view_refresh(&view, sim, true);
  EXPECT_FALSE(r.destroy);
  EXPECT_TRUE(r.rebound && r.fill_chooser && r.fill_list && r.select);
  EXPECT_EQ(r.row, 1);
  EXPECT_EQ(view.bound, sim);
  EXPECT_TRUE(sim_recorder_get(sim)->progdbg_attached);

  r = progdbg_view_refresh(&view, sim, true);
  EXPECT_FALSE(r.rebound || r.fill_chooser || r.fill_list || r.select);

  // The pointer moves to the second program's END: another program.
  point(0xFD, 5);
  r = progdbg_view_refresh(&view, sim, true);
  EXPECT_TRUE(r.select && r.program_changed && r.fill_list);
  EXPECT_FALSE(r.fill_chooser);
  EXPECT_EQ(view.program, 1u);
  EXPECT_EQ(r.row, 1);

  // A new arrival at the same step selects again without filling.
  sim_recorder_t* rec = sim_recorder_get(sim);
  rec->arrival_cycles = 10;
  rec->arrival_key = program_key_of(1, 2);
  rec->in_step = 1;
  r = progdbg_view_refresh(&view, sim, true);
  EXPECT_TRUE(r.select);
  EXPECT_FALSE(r.fill_list || r.program_changed);

  // Program memory changes: chooser and list again, the row stays.
  set(0xFF, 0xC000F300414278ull);
  r = progdbg_view_refresh(&view, sim, true);
  EXPECT_TRUE(r.fill_chooser && r.fill_list);
  EXPECT_FALSE(r.select);

  // Step 0 (top of program) selects no row.
  rec->arrival_key = program_key_of(1, 0);
  rec->arrival_cycles = 20;
  r = progdbg_view_refresh(&view, sim, true);
  EXPECT_TRUE(r.select);
  EXPECT_EQ(r.row, -1);
}

TEST_F(hp41_view, MarksAndTheChosenRow) {
  point(0xFF, 0);
  progdbg_view_refresh(&view, sim, true);
  ASSERT_TRUE(program_breakpoint_set(sim, program_key_of(0, 1), true));
  ASSERT_TRUE(program_breakpoint_set(sim, program_key_of(0, 3), true));
  ASSERT_TRUE(program_breakpoint_toggle(sim, program_key_of(0, 3)));  // disabled
  const struct {
    int row;
    bool arrow;
    char glyph;
  } rows[] = {{0, false, '*'}, {1, true, ' '}, {2, false, '-'}, {3, false, ' '}, {-1, false, ' '}};
  for (const auto& r : rows) {
    progdbg_marks_t m = progdbg_row_marks(&view, sim, r.row);
    EXPECT_EQ(m.arrow, r.arrow) << r.row;
    EXPECT_EQ(m.glyph, r.glyph) << r.row;
  }
  // The arrow belongs to the shown step's program only.
  view.program = 1;
  EXPECT_FALSE(progdbg_row_marks(&view, sim, 1).arrow);
  EXPECT_EQ(progdbg_view_chosen_row(&view, 0), 1);
  EXPECT_EQ(progdbg_view_chosen_row(&view, 1), 0);
}

TEST_F(hp41_view, ClosingFreesTheRecordOnlyWhenNothingElseNeedsIt) {
  progdbg_view_refresh(&view, sim, true);
  progdbg_view_close(&view, sim, true);  // the Internal Debugger is open
  ASSERT_NE(sim_recorder_get(sim), nullptr);
  EXPECT_FALSE(sim_recorder_get(sim)->progdbg_attached);
  EXPECT_EQ(view.bound, nullptr);

  progdbg_view_refresh(&view, sim, true);
  ASSERT_TRUE(program_breakpoint_set(sim, program_key_of(0, 2), true));
  progdbg_view_close(&view, sim, false);
  ASSERT_NE(sim_recorder_get(sim), nullptr);  // a program-step breakpoint

  ASSERT_TRUE(program_breakpoint_set(sim, program_key_of(0, 2), false));
  progdbg_view_refresh(&view, sim, true);
  progdbg_view_close(&view, sim, false);
  EXPECT_EQ(sim_recorder_get(sim), nullptr);
}

TEST(ProgdbgRefresh, AnotherFirmwareDestroysTheWindow) {
  vcd_builder_t b;
  nut_program_t program;
  program.words[296] = 624;
  program.words[305] = 28;
  program.words[311] = 445;  // not the supported firmware's word
  nut_test_definition(&b, "coconut", "41cx", 220000.0, program, 512);
  std::string text = vcd_text(&b);
  sim_t* sim = sim_init_memory("41cx.vcd", text.data(), text.size(), nullptr, nullptr);
  ASSERT_NE(sim, nullptr);
  progdbg_view_t view;
  EXPECT_TRUE(progdbg_view_refresh(&view, sim, true).destroy);
  EXPECT_EQ(view.bound, nullptr);
  EXPECT_TRUE(progdbg_view_refresh(&view, nullptr, true).destroy);
  sim_quit(sim);
}

}  // namespace
