/*
 * Checks the debugger's logic without opening a window: where the panels lie, which typed values
 * are accepted, what the lists show and how the session reacts to commands. The layout tests only
 * pass sizes and ratios to functions and compare the numbers that come back. The others use a Nut
 * simulator that is new for each test, and the functions that fill a list hand over each line
 * through the collect callback. Session tests initialise a session, let it follow a target, give
 * it commands and read the status text, then close it while its simulator still exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "debugger/code_rows.h"
#include "debugger/debugger_layout.h"
#include "debugger/debugger_panels.h"
#include "debugger/debugger_query.h"
#include "debugger/debugger_session.h"
#include "debugger/execution_control.h"
#include "debugger/report_lines.h"
#include "debugger/testsupport/nut_debug_sim.h"

namespace {

// Both lists grow together, so text[i] and item[i] describe the same line. An item is the number
// the line stands for, such as 17 for data register 17, or -1 for a line like the unmapped one.
// Nothing empties the lists, so filling the same object twice puts the new lines after the old
// ones.
struct lines_t {
  std::vector<std::string> text;
  std::vector<int32_t> item;
};

// The text is copied into a string, so the lines stay valid even if the caller uses its buffer
// again for the next one.
void collect(void* data, const char* text, int32_t item) {
  lines_t* l = (lines_t*)data;
  l->text.push_back(text);
  l->item.push_back(item);
}

// A Nut with 32 data registers and the program loaded at 0.
struct NutDebugger : ::testing::Test, nut_debug_sim_t {};

// --- layout ---

TEST(DebuggerLayout, SplittersStopAtTheirLimits) {
  debugger_layout_t l;
  debugger_layout(910, 700, 0.01, 0.5, false, &l);
  // One percent of 910 is about 9, so the left side is held at its minimum of 352. At 99 percent
  // the split would be near 900, but 150 must stay free on the right, which gives 760.
  EXPECT_EQ(l.split_x, 352);
  debugger_layout(910, 700, 0.99, 0.5, false, &l);
  EXPECT_EQ(l.split_x, 910 - 150);
  debugger_layout(910, 700, 0.57, 0.0, false, &l);
  EXPECT_EQ(l.split_c, 64);
  debugger_layout(910, 700, 0.57, 1.0, false, &l);
  EXPECT_EQ(l.split_c, 700 - 202);
  // The frames and their lists.
  EXPECT_EQ(l.items[DL_CODE_FRAME].x, 8);
  // The checks from here on use the last layout, where split_c is 498. The memory list therefore
  // has a height of 700 - 108 - 498 - 52 = 42, and the seventh button starts at 10 + 594 = 604.
  EXPECT_EQ(l.items[DL_CODE_FRAME].w, l.split_x - 12);
  EXPECT_EQ(l.items[DL_MEMORY_LIST].h, 700 - 108 - l.split_c - 52);
  EXPECT_EQ(l.items[DL_BUTTON_FIRST + 6].x, 10 + 99 * 6);
  EXPECT_EQ(l.items[DL_STATUS].w, 910 - 178);
}

TEST(DebuggerLayout, DragRatios) {
  // A drag returns a fraction of the width, not a position. The pointer's x is first held between
  // 352 and 760, so 0 gives 352 / 910, 353 is used as it is and 900 gives 760 / 910.
  EXPECT_DOUBLE_EQ(debugger_drag_vertical(910, 0), 352.0 / 910);
  EXPECT_DOUBLE_EQ(debugger_drag_vertical(910, 353), 353.0 / 910);
  EXPECT_DOUBLE_EQ(debugger_drag_vertical(910, 900), 760.0 / 910);
  // The split lies 47 above the pointer and is held between 64 and b - 202. With 700, a pointer at
  // 544 gives 497, one at 545 gives 498, which is just the limit, and one at 600 gives 498 too. At
  // the other end 111 gives 64, and nothing above that point makes it smaller.
  const int b = 700;
  struct row_t {
    int y;
    int split;
  } rows[] = {{b - 156, b - 156 - 47}, {b - 155, b - 202}, {b - 100, b - 202}, {111, 64}, {110, 64}, {109, 64}};
  for (const row_t& r : rows) EXPECT_DOUBLE_EQ(debugger_drag_horizontal(b, r.y), (double)r.split / (b - 108)) << r.y;
  // A low window gives the lower panels their minimum 64.
  EXPECT_DOUBLE_EQ(debugger_drag_horizontal(265, 200), 64.0 / (265 - 108));
  // Here the upper limit, 266 - 202, equals the minimum of 64. One pixel less makes it 63, below
  // the minimum, and then the minimum wins, so the order of the two checks matters.
  EXPECT_DOUBLE_EQ(debugger_drag_horizontal(266, 200), 64.0 / (266 - 108));
}

TEST(DebuggerLayout, TheUpperPanelsShowTwentyLinesAtCreation) {
  for (int h : {13, 15, 16, 20}) {
    for (int s : {17, 21}) {
      // The client height and the ratio must come from the same h and s, because the height of the
      // code list depends on both. Taken together they must give exactly 20 lines for each of the
      // eight pairs.
      int b = debugger_initial_client_height(h, s);
      debugger_layout_t l;
      debugger_layout(DEBUGGER_CLIENT_W, b, 0.57, debugger_initial_horizontal_ratio(h, s), false, &l);
      EXPECT_EQ(debugger_visible_lines(l.items[DL_CODE_LIST].h, h, s), 20) << h << " " << s;
    }
  }
}

TEST(DebuggerLayout, TabsMoveTheRegistersListAndTheSmallestWindowStillLaysOut) {
  debugger_layout_t with, without;
  debugger_layout(DEBUGGER_MIN_TRACK_W, DEBUGGER_MIN_TRACK_H, 0.57, 0.5, true, &with);
  debugger_layout(DEBUGGER_MIN_TRACK_W, DEBUGGER_MIN_TRACK_H, 0.57, 0.5, false, &without);
  // The tabs take 25 from the top of the list: it starts 25 lower and is 25 shorter, so its lower
  // edge does not move.
  EXPECT_EQ(with.items[DL_REGISTERS_LIST].y, without.items[DL_REGISTERS_LIST].y + 25);
  EXPECT_EQ(with.items[DL_REGISTERS_LIST].h, without.items[DL_REGISTERS_LIST].h - 25);
  EXPECT_EQ(without.items[DL_REGISTERS_LIST].y, without.items[DL_REGISTERS_FRAME].y + 18);
  for (int i : {DL_CODE_LIST, DL_REGISTERS_LIST, DL_STACK_LIST}) EXPECT_GT(with.items[i].h, 0) << i;
  EXPECT_GT(with.items[DL_STATUS].w, 0);
}

TEST(DebuggerLayout, SplitterGrabAreas) {
  debugger_layout_t l;
  debugger_layout(910, 700, 0.57, 0.5, false, &l);
  int x = l.split_x, c = l.split_c;
  // The grab area reaches a few pixels around the line: 3 to the left still counts, 4 to the right
  // does not. The horizontal one is measured from split_c plus an offset, with 43 inside and 51
  // outside.
  EXPECT_EQ(debugger_splitter_at(&l, 910, 700, x - 3, 100), SPLITTER_VERTICAL);
  EXPECT_EQ(debugger_splitter_at(&l, 910, 700, x + 4, 100), SPLITTER_NONE);
  EXPECT_EQ(debugger_splitter_at(&l, 910, 700, 100, c + 43), SPLITTER_HORIZONTAL);
  EXPECT_EQ(debugger_splitter_at(&l, 910, 700, 100, c + 51), SPLITTER_NONE);
  EXPECT_EQ(debugger_splitter_at(&l, 910, 700, x, c + 45), SPLITTER_HORIZONTAL);  // the horizontal one wins
  // The vertical splitter doesn't reach down to the foot of the window, so even its own x grabs
  // nothing at 644.
  EXPECT_EQ(debugger_splitter_at(&l, 910, 700, x, 700 - 56), SPLITTER_NONE);
}

// --- value editor and Go ---

TEST(DebuggerEditor, ValuesMustFitTheirWidth) {
  // The width is in bits, from 1 to 64. 3F needs six bits and fits into 6, while 40 needs seven
  // and is refused. The prefix 0x may have a small or a capital X but needs at least one digit
  // after it.
  struct row_t {
    const char* text;
    int width;
    bool ok;
    uint64_t value;
  } rows[] = {
      {"1FFFFFFFFFFFFFF", 56, false, 0},  // 15 digits into 56 bits
      {"FFFFFFFFFFFFFF", 56, true, 0xFFFFFFFFFFFFFFull},
      {"0x3F", 6, true, 0x3F},
      {"0X40", 6, false, 0},
      {"3f", 6, true, 0x3F},
      {"", 8, false, 0},
      {"0x", 8, false, 0},
      {"1G", 8, false, 0},
      {"10000000000000000", 64, false, 0},  // overflows 64 bits
      {"FFFFFFFFFFFFFFFF", 64, true, ~0ull},
      {"1", 0, false, 0},
      {"1", 65, false, 0},
  };
  for (const row_t& r : rows) {
    uint64_t v = 0;
    EXPECT_EQ(editor_parse_value(r.text, r.width, &v), r.ok) << r.text;
    // The value is compared only when the text was accepted, so the test promises nothing about
    // what a refused text leaves in v.
    if (r.ok) {
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
}

TEST_F(NutDebugger, GoChecksPagesAndAddressesAgainstTheDataMemory) {
  ASSERT_EQ(data_memory_size(&target), 32u);
  go_result_t g;
  // 32 registers at 16 to a page make two pages, counted from 1, so page 3 is the first one
  // refused and page 2 starts at register 16.
  debugger_go(&target, GO_PAGE, "3", &g);
  EXPECT_FALSE(g.ok);
  EXPECT_STREQ(g.status, "Enter a decimal page in the displayed range");
  for (const char* bad : {"0", "", "2x", "-1"}) {
    debugger_go(&target, GO_PAGE, bad, &g);
    EXPECT_FALSE(g.ok) << bad;
  }
  debugger_go(&target, GO_PAGE, "2", &g);
  EXPECT_TRUE(g.ok);
  EXPECT_EQ(g.memory_start, 16u);
  // An address is read as hex: 1F is 31, which lies on the page that starts at 16 and is selected
  // there. 20 is 32, one past the last register. Unlike a page, an address also returns the
  // register to select.
  debugger_go(&target, GO_ADDRESS, "1F", &g);
  EXPECT_TRUE(g.ok);
  EXPECT_EQ(g.memory_start, 16u);
  EXPECT_EQ(g.select, 0x1Fu);
  for (const char* bad : {"20", "x1", "", "1 "}) {
    debugger_go(&target, GO_ADDRESS, bad, &g);
    EXPECT_FALSE(g.ok) << bad;
    EXPECT_STREQ(g.status, "Address outside data memory (hex)");
  }
}

TEST_F(NutDebugger, ExtFlagIsLockedOnTheFirstTabUntilAllFieldsShow) {
  chip_t* cpu = chip_of_tab(sim, 0);
  int ext = sim_find_chip_register(sim, cpu, "ext_flag");
  ASSERT_GE(ext, 0);
  editor_target_t e;
  // The third argument tells whether all fields are shown. The same register is refused without it
  // and accepted with it, so the lock depends on the view and not on the register alone.
  EXPECT_FALSE(editor_for_register(&target, 0, false, ext, &e));
  EXPECT_TRUE(editor_for_register(&target, 0, true, ext, &e));
  int a = sim_find_chip_register(sim, cpu, "a");
  ASSERT_TRUE(editor_for_register(&target, 0, false, a, &e));
  char caption[64];
  editor_caption(&target, &e, caption, sizeof caption);
  EXPECT_STREQ(caption, "a[0] (hex)");
  char status[128];
  // The value has 15 digits and needs 57 bits, one more than the register holds. It is refused,
  // not cut down to fit.
  EXPECT_FALSE(editor_write(&target, &e, "1FFFFFFFFFFFFFF", status, sizeof status));
  EXPECT_STREQ(status, "Write rejected: check the hexadecimal value and register range");
  EXPECT_TRUE(editor_write(&target, &e, "0x12345678901234", status, sizeof status));
  EXPECT_STREQ(status, "Value written");
  uint64_t v = 0;
  // The value is read back from the chip and not through the editor, which shows that the write
  // really reached the register.
  ASSERT_TRUE(named_register_element(sim, cpu, "a", 0, &v));
  EXPECT_EQ(v, 0x12345678901234ull);
  // A RAM word: 56 bits.
  ASSERT_TRUE(editor_for_memory(&target, 5, &e));
  EXPECT_FALSE(editor_write(&target, &e, "1FFFFFFFFFFFFFF", status, sizeof status));
  EXPECT_TRUE(editor_write(&target, &e, "ABC", status, sizeof status));
  EXPECT_EQ(sim_ram_value(sim, 5), 0xABCull);
  // Nothing is editable while the calculator runs.
  sim_start(sim);
  EXPECT_FALSE(editor_for_memory(&target, 5, &e));
  sim_stop(sim);
}

// --- code rows ---

TEST_F(NutDebugger, CodeRowsFromLiteralWords) {
  // A two-word call to 0x0100 and a one-word no-op; the page ends at 0x0FFF.
  words(0x0FFC, {0x001, 0x005, 0x000, 0x000});
  code_row_t rows[CODE_PANEL_ROWS];
  lines_t lines;
  int n = code_panel_fill(&target, 0x0FFC, rows, collect, &lines);
  // The call takes two words but one row, so the four words make rows at 0FFC, 0FFE and 0FFF. The
  // count leaves out the unmapped line, although collect receives it as a fourth one.
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(rows[0].words, "001 005");
  EXPECT_EQ(rows[0].next, 0x0FFEu);
  EXPECT_TRUE(rows[0].has_target);
  EXPECT_EQ(rows[0].target, 0x0100u);
  EXPECT_NE(std::string(rows[0].text).find("1#0100"), std::string::npos) << rows[0].text;
  EXPECT_TRUE(rows[1].instruction_start);
  // The unmapped page after the last row ends the panel.
  ASSERT_EQ(lines.text.size(), 4u);
  EXPECT_EQ(lines.text[3], "   1#1000   unmapped");
  EXPECT_EQ(lines.item[3], -1);
  EXPECT_EQ(lines.text[1].substr(0, 11), "   1#0FFE  ");
}

TEST_F(NutDebugger, TheRowAtThePcMarksItAndItsBreakpoint) {
  ASSERT_TRUE(nut_test_load(sim, "start: nop\n       nop\n       goto start\n"));
  // Bank -1 makes the breakpoint count in every bank. The line for address 1 shows it as a star in
  // the second column, while the first column is kept for the mark of the PC.
  sim_set_breakpoint_bank(sim, 1, -1);
  code_row_t rows[CODE_PANEL_ROWS];
  lines_t lines;
  code_panel_fill(&target, 0, rows, collect, &lines);
  ASSERT_GE(lines.text.size(), 3u);
  EXPECT_EQ(lines.text[0].substr(0, 3), ">  ");
  EXPECT_EQ(lines.text[1].substr(0, 3), " * ");
  sim_breakpoint_set_enabled(sim, 0, false);
  // A disabled breakpoint keeps its entry and shows as a dash, so it can be told from a cleared
  // one, which shows as a space.
  EXPECT_EQ(breakpoint_glyph(&target, 0, 1), '-');
}

TEST_F(NutDebugger, ABankEntryWinsOverAnEveryBankEntry) {
  // Two entries share address 20, one for every bank and one for bank 1, and only the second is
  // disabled. Bank 1 shows the dash of its own entry, while bank 0 has none and falls back to the
  // star.
  sim_set_breakpoint_bank(sim, 0x20, -1);
  sim_set_breakpoint_bank(sim, 0x20, 1);
  sim_breakpoint_set_enabled(sim, 1, false);  // entries are in bank order: -1, then 1
  EXPECT_EQ(breakpoint_glyph(&target, 1, 0x20), '-');
  EXPECT_EQ(breakpoint_glyph(&target, 0, 0x20), '*');
  EXPECT_EQ(breakpoint_glyph(&target, 0, 0x21), ' ');
}

TEST_F(NutDebugger, CodeAddressTexts) {
  // A code address is plain hex up to FFFF in either case. Spaces are not skipped, so a blank in
  // front is enough to refuse the text.
  struct row_t {
    const char* text;
    bool ok;
    uint32_t address;
  } rows[] = {{"0", true, 0}, {"FFFF", true, 0xFFFF}, {"1b9", true, 0x1B9}, {"10000", false, 0},
              {"", false, 0}, {" 12", false, 0},     {"12g", false, 0}};
  for (const row_t& r : rows) {
    uint32_t a = 0;
    EXPECT_EQ(code_address_parse(&target, r.text, &a), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(a, r.address);
    }
  }
}

// --- panels ---

TEST_F(NutDebugger, RegistersPanelCuratesTheProcessor) {
  lines_t lines;
  registers_panel_fill(&target, 0, false, 0, collect, &lines);
  ASSERT_FALSE(lines.text.empty());
  EXPECT_EQ(lines.text[0].substr(0, 11), "a          ");
  bool st = false, fi = false, bk = false;
  for (const std::string& l : lines.text) {
    // rfind with position 0 matches only at the start of a line. The results are gathered over all
    // lines, so the test needs the three lines to exist but not to stand in a certain order.
    st |= l.rfind("ST ", 0) == 0;
    fi |= l.rfind("FI ", 0) == 0;
    bk |= l.rfind("BK: ", 0) == 0;
  }
  EXPECT_TRUE(st && fi && bk);
  lines_t all;
  registers_panel_fill(&target, 0, true, 0, collect, &all);
  EXPECT_GT(all.text.size(), lines.text.size());
  EXPECT_EQ(value_format_count(&target), 5);
}

TEST_F(NutDebugger, MemoryPageLinesAndCaption) {
  sim_ram_value(sim, 0);
  uint64_t v = 0x0123456789ABCDull;
  ASSERT_TRUE(sim_write_ram_logged(sim, 17, &v));
  char caption[96];
  memory_panel_caption(&target, 16, caption, sizeof caption);
  EXPECT_STREQ(caption, "Data memory  |  page 2 of 2");
  lines_t lines;
  memory_panel_fill(&target, 16, 0, collect, &lines);
  ASSERT_EQ(lines.text.size(), 16u);
  EXPECT_EQ(lines.text[1].substr(0, 23), "011   0123456789ABCD   ");
  EXPECT_EQ(lines.item[1], 17);
}

TEST_F(NutDebugger, ReturnStackShowsFourLevels) {
  lines_t lines;
  // All four levels are listed even on a new machine where no call has been made; their addresses
  // are then 0000.
  EXPECT_EQ(return_stack_fill(&target, collect, &lines), 4);
  EXPECT_EQ(lines.text[0], "next   0000");
  EXPECT_EQ(lines.text[3], "older  0000");
}

// --- the window's state ---

TEST_F(NutDebugger, ClosingFreesTheRecordUnlessADeviceWatchKeepsIt) {
  debugger_session_t s;
  debugger_session_init(&s);
  // Following a simulator for the first time also creates its record, and closing frees it again.
  // The session can be used after a close without another init, as the second half of this test
  // does.
  EXPECT_TRUE(debugger_session_follow(&s, &target));
  ASSERT_NE(sim_recorder_get(sim), nullptr);
  debugger_session_close(&s, &target);
  EXPECT_EQ(sim_recorder_get(sim), nullptr);

  debugger_session_follow(&s, &target);
  sim_recorder_t* rec = sim_recorder_get(sim);
  ASSERT_NE(rec, nullptr);
  // A watched device needs the record after the window is gone, so closing must leave the same
  // record in place. The profile is still switched off.
  rec->device_watch_mask = 1;
  rec->profile_recording = 1;
  debugger_session_close(&s, &target);
  ASSERT_EQ(sim_recorder_get(sim), rec);
  EXPECT_EQ(rec->profile_recording, 0);
}

TEST_F(NutDebugger, ASwitchedCalculatorIsNotedAndRetitled) {
  debugger_session_t s;
  debugger_session_init(&s);
  debugger_session_follow(&s, &target);
  EXPECT_FALSE(debugger_session_follow(&s, &target));  // the same one: nothing changes
  sim_t* other = nut_test_sim(PLATFORM_VOYAGER);
  debug_target_t next;
  next.sim = other;
  next.skin_model = "15c";
  // The result is true only when the target changed. The new simulator gets its own record, and
  // the change is noted there as the newest entry.
  EXPECT_TRUE(debugger_session_follow(&s, &next));
  sim_recorder_t* rec = sim_recorder_get(other);
  ASSERT_NE(rec, nullptr);
  ASSERT_GT(rec->last_count, 0u);
  // last_pos is the place for the next entry, so the newest one lies just before it. The ring size
  // is added before the subtraction, so a position of 0 leads to the last place and not below 0.
  EXPECT_STREQ(rec->last[(rec->last_pos + RECORDER_RING_SIZE - 1) % RECORDER_RING_SIZE].reason,
               "Calculator or firmware changed");
  char title[64];
  debugger_title(&next, title, sizeof title);
  EXPECT_NE(std::string(title).find(" Internal Debugger"), std::string::npos);
  EXPECT_EQ(std::string(title).substr(0, 3), "HP-");
  // The session is closed before sim_quit because closing still looks at the record of this
  // simulator. The fixture knows nothing of it, so the test must end it itself.
  debugger_session_close(&s, &next);
  sim_quit(other);
}

TEST_F(NutDebugger, CommandsSetTheirStatusTexts) {
  ASSERT_TRUE(nut_test_load(sim, "start: nop\n       nop\n       goto start\n"));
  debugger_session_t s;
  debugger_session_init(&s);
  debugger_session_follow(&s, &target);
  lines_t lines;
  // The code list has to be filled before the commands, since they name an instruction by its row
  // and the session looks the row up in the list it filled last.
  debugger_session_code(&s, &target, collect, &lines);
  ASSERT_GT(s.row_count, 2);
  // One command goes through three states on the same row: set, disabled, cleared. It therefore
  // depends on what the row already has, and a fourth call would start again with an empty row.
  EXPECT_TRUE(debugger_session_command(&s, &target, DBG_CMD_BREAKPOINT, 1));
  EXPECT_STREQ(s.status, "Breakpoint set");
  debugger_session_command(&s, &target, DBG_CMD_BREAKPOINT, 1);
  EXPECT_STREQ(s.status, "Breakpoint disabled");
  debugger_session_command(&s, &target, DBG_CMD_BREAKPOINT, 1);
  EXPECT_STREQ(s.status, "Breakpoint cleared");
  // The -1 means that no row is selected; a step needs only the PC. It runs the first nop, moves
  // the PC from 0 to 1 and empties the status left by the breakpoint command.
  debugger_session_command(&s, &target, DBG_CMD_INTO, -1);
  EXPECT_STREQ(s.status, "");
  uint32_t pc = 0;
  ASSERT_TRUE(code_view_pc(&target, &pc));
  EXPECT_EQ(pc, 1u);
  debugger_session_command(&s, &target, DBG_CMD_BREAK, -1);
  EXPECT_STREQ(s.status, "Manual break");  // even when already stopped
  debugger_session_command(&s, &target, DBG_CMD_FOLLOW, 0);
  EXPECT_STREQ(s.status, "No resolved target at this instruction");
  debugger_session_close(&s, &target);
}

}  // namespace

namespace {

// --- text queries ---

std::string query(const debug_target_t* t, int kind) {
  // The text is handed over to the caller, which must free it with delete[]. A null result becomes
  // "(none)", so a test can compare it like any other answer, and delete[] does nothing with null.
  char* text = debugger_query_text(t, 0, kind, 0, 0, 0);
  std::string s = text ? text : "(none)";
  delete[] text;
  return s;
}

TEST_F(NutDebugger, ProfileTableGolden) {
  EXPECT_EQ(query(&target, QUERY_PROFILE), "No recorded profile");
  ASSERT_TRUE(profile_start(sim));
  sim_recorder_t* rec = sim_recorder_get(sim);
  // Equal cycles: by module, then bank, then address.
  rec->profile[10] = {0x0200, 0, 2, 3, 6};
  rec->profile[11] = {0x0100, 1, 0, 1, 6};
  rec->profile[12] = {0x0050, 0, 0, 2, 6};
  rec->profile[13] = {0x0300, 0, 0, 9, 9};
  snprintf(rec->module_names[2], PROFILE_MODULE_NAME, "%s", "MATH");
  rec->profile_recording = 0;
  rec->profile_message = "Address table full";
  rec->sleep_ticks = 4;
  EXPECT_EQ(query(&target, QUERY_PROFILE),
            "Address table full  |  4 addresses  |  4 sleep ticks\r\n"
            "Bank#PC    Instructions       Cycles  Module\r\n"
            "1#0300               9            9  Built-in\r\n"
            "1#0050               2            6  Built-in\r\n"
            "2#0100               1            6  Built-in\r\n"
            "1#0200               3            6  Port 2  MATH\r\n");
  // With no message to show, the heading falls back to the plain state, which is stopped because
  // recording was switched off above.
  rec->profile_message = nullptr;
  EXPECT_EQ(query(&target, QUERY_PROFILE).substr(0, 9), "Stopped  ");
}

TEST_F(NutDebugger, CapabilityChipAndFormatQueries) {
  // The 32 and the 16 are the number of data registers and the length of a page, the same sizes
  // that the Go test relies on.
  EXPECT_EQ(query(&target, QUERY_CAPABILITIES), "0\t0\t0\t32\t16");
  EXPECT_EQ(query(&target, QUERY_FORMAT_COUNT), "5");
  EXPECT_EQ(query(&target, QUERY_CHIPS).substr(0, 4), "CPU\n");
  EXPECT_EQ(query(&target, QUERY_PROGRAMS), "(none)");  // a program-mode kind
}

}  // namespace

namespace {

TEST_F(NutDebugger, HistoryViewsListNewestFirstAndCheckTheRecordedCode) {
  ASSERT_TRUE(nut_test_load(sim, "start: nop\n       nop\n       goto start\n"));
  debugger_session_t s;
  debugger_session_init(&s);
  lines_t none;
  debugger_session_follow(&s, &target);
  EXPECT_TRUE(debugger_session_command(&s, &target, DBG_CMD_LAST_INSTRUCTIONS, -1));
  EXPECT_STREQ(debugger_session_code_caption(&s, &target), "Last instructions  (Enter to show in Code)");
  // With nothing recorded the view still hands over one line, which explains why it is empty.
  // These lines go to an object of their own, because collect would otherwise put the later
  // entries behind them.
  debugger_session_history(&s, &target, collect, &none);
  ASSERT_EQ(none.text.size(), 1u);
  EXPECT_EQ(none.text[0], "No completed instructions recorded");

  ASSERT_EQ(debugger_step_n(&target, 2), 2u);
  lines_t lines;
  // Two steps ran 0000 and then 0001, so 0001 is listed first. The result counts the entries, and
  // row 0 is the newest.
  ASSERT_EQ(debugger_session_history(&s, &target, collect, &lines), 2);
  EXPECT_EQ(lines.text[0].substr(0, 23), "1#0001  000           c") << lines.text[0];
  EXPECT_NE(lines.text[0].find("  (+1)"), std::string::npos);
  EXPECT_EQ(lines.text[1].substr(0, 8), "1#0000  ");
  // The newest entry still describes its code: Enter follows it.
  EXPECT_TRUE(debugger_session_command(&s, &target, DBG_CMD_FOLLOW, 0));
  EXPECT_EQ(s.history, HISTORY_OFF);
  EXPECT_TRUE(s.follow);
  EXPECT_EQ(s.follow_address, 1u);
  // After a change of the code the recorded entry no longer matches it.
  debugger_session_command(&s, &target, DBG_CMD_LAST_INSTRUCTIONS, -1);
  debugger_session_history(&s, &target, collect, &lines);
  // The words in the ROM stay the same here; only the count of changes goes up. That is enough to
  // refuse the entry, so an entry is tied to the count at the time it was recorded.
  sim_recorder_get(sim)->change_count++;
  debugger_session_command(&s, &target, DBG_CMD_FOLLOW, 0);
  EXPECT_STREQ(s.status, "Recorded code is outside the current ROM mapping");
  debugger_session_close(&s, &target);
}

}  // namespace

namespace {

TEST_F(NutDebugger, StatusLineCountsFromTheBaseline) {
  ASSERT_TRUE(nut_test_load(sim, "start: nop\n       nop\n       goto start\n"));
  // The baseline is read before the two steps, so the number in brackets is the cost of those
  // steps alone, while the number in front of it is the total count.
  uint64_t base = sim_get_cycle_count(sim);
  ASSERT_EQ(debugger_step_n(&target, 2), 2u);
  uint64_t now = sim_get_cycle_count(sim);
  char text[256];
  debugger_status_line(&target, "Manual break", base, 0, text, sizeof text);
  // Without a clock frequency the emulated time is 0.
  EXPECT_EQ(std::string(text), "Paused   |   PC 1#0002   |   Cycle " + std::to_string(now) + " (+" +
                                   std::to_string(now - base) + ", 0.000 ms)   |   Manual break");
  // Both counts are unsigned, so subtracting a baseline that is 5 ahead would wrap around to a
  // huge number. The line must show +0 instead.
  debugger_status_line(&target, "", now + 5, 0, text, sizeof text);  // a baseline ahead counts 0
  EXPECT_NE(std::string(text).find("(+0, "), std::string::npos) << text;
}

}  // namespace
