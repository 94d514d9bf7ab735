// The debugger's text queries: machine mode on a small Nut program, program
// mode on synthetic HP-41 RAM with a program-memory map attached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/capricorn/testsupport/capricorn_asm.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "debugger/code_rows.h"
#include "debugger/debugger_query.h"
#include "debugger/execution_control.h"
#include "debugger/hp75_debug.h"
#include "debugger/testsupport/nut_debug_sim.h"
#include "debugger/usercode.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"
#include "programs/memory/program_calc.h"

namespace {

// Runs one query and copies its text. The query hands over an array that the caller must free with
// delete[]. A null result becomes "(none)", which keeps a refused query apart from one that
// answers with an empty text.
std::string query(const debug_target_t* t, int mode, int kind, int64_t n = 0, int64_t b = 0, int flag = 0) {
  char* text = debugger_query_text(t, mode, kind, n, b, flag);
  std::string s = text ? text : "(none)";
  delete[] text;
  return s;
}

// Splits a line at its tabs and keeps empty fields, so n tabs give n + 1 fields: "a\t\tb" gives
// three, the middle one empty. The tests can therefore rely on fixed field positions.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    out.push_back(line.substr(start, tab - start));
  // The last field has no tab after it, so the loop leaves it over; an empty line yields one empty
  // field here.
  out.push_back(line.substr(start));
  return out;
}

const int M = DEBUGGER_MODE_MACHINE, P = DEBUGGER_MODE_PROGRAM;

// A Nut with 32 data registers: at 0 a two-word call of 0x0100, then no-ops;
// at 0x0100 a return.
struct MachineQueries : ::testing::Test, nut_debug_sim_t {
  void SetUp() override {
    words(0, {0x001, 0x005, 0x000, 0x000, 0x000});
    words(0x0100, {0x3E0});
    sim_recorder_create(sim);  // the history records from here on
  }
};

TEST_F(MachineQueries, StateLineFieldsAndTheStopReason) {
  // The recorder already exists, and one step takes the call at 0, which leaves the program
  // counter at 0x0100. The state line gives that as decimal 256 in field 1 and as "1#0100" in
  // field 10.
  ASSERT_EQ(debugger_step_n(&target, 1), 1u);  // into the call
  std::vector<std::string> f = fields(query(&target, M, QUERY_STATE, -1));
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f[0], "0");    // bank
  EXPECT_EQ(f[1], "256");  // the current address
  EXPECT_EQ(f[4], sim_breakpoints_enabled(sim) ? "1" : "0");
  EXPECT_EQ(f[5], "0");  // stopped
  EXPECT_EQ(f[7], std::to_string(sim_get_cycle_count(sim)));
  EXPECT_EQ(f[9], "");
  EXPECT_EQ(f[10], "1#0100");

  // Field 8 is the number of cycles since the last command. With the mark 10 above the current
  // count, an unsigned subtraction would wrap to a huge number; the query has to answer 0 instead.
  sim_recorder_get(sim)->cycle_at_command = sim_get_cycle_count(sim) + 10;
  EXPECT_EQ(fields(query(&target, M, QUERY_STATE))[8], "0");  // a remembered count ahead counts 0
  sim_recorder_get(sim)->stop_reason = "Step complete";
  EXPECT_EQ(fields(query(&target, M, QUERY_STATE))[9], "Step complete");
}

TEST_F(MachineQueries, CodeRowsFromAnAddressAndFromThePc) {
  std::string rows = query(&target, M, QUERY_CODE_ROWS, 0);
  std::string first = rows.substr(0, rows.find('\n'));
  std::vector<std::string> f = fields(first);
  ASSERT_EQ(f.size(), 8u) << first;
  EXPECT_EQ(f[0], "0");
  EXPECT_EQ(f[1], "1#0000");
  EXPECT_EQ(f[2], "?c  gosub 1#0100 ");  // instruction, a space and its (empty) label
  EXPECT_EQ(f[3], "001 005");
  EXPECT_EQ(f[4], "1");
  EXPECT_EQ(f[5], "0");
  // The breakpoint column: a space without a breakpoint, and "*" once one is set on the row, as
  // checked further down.
  EXPECT_EQ(f[6], " ");
  EXPECT_EQ(f[7], "256");  // the call's target
  // The second row starts after the two words and has no target.
  std::string second = rows.substr(first.size() + 1, rows.find('\n', first.size() + 1) - first.size() - 1);
  EXPECT_EQ(fields(second)[0], "2");
  EXPECT_EQ(fields(second)[7], "-1");
  // Nothing has been stepped, so the program counter is still 0 and both queries list the same
  // rows.
  EXPECT_EQ(query(&target, M, QUERY_ROWS), rows);  // kind 1 starts at the pc
  sim_set_breakpoint_bank(sim, 2, -1);
  EXPECT_EQ(fields(query(&target, M, QUERY_CODE_ROWS, 2))[6], "*");
  EXPECT_EQ(query(&target, P, QUERY_CODE_ROWS), "(none)");  // without the program debugger's record
}

TEST_F(MachineQueries, HistoryRingsNewestFirst) {
  EXPECT_EQ(query(&target, M, QUERY_LAST_INSTRUCTIONS), "No completed instructions recorded");
  EXPECT_EQ(query(&target, M, QUERY_CALLS), "No completed instructions recorded");
  ASSERT_EQ(debugger_step_n(&target, 2), 2u);
  // A note takes a place in the history like an instruction does, which makes three entries: the
  // call, the return and this note.
  sim_recorder_note(sim, "Calculator or firmware changed");
  uint64_t c2 = sim_get_cycle_count(sim);
  const sim_recorder_t* rec = sim_recorder_get(sim);
  ASSERT_EQ(rec->last_count, 3u);
  // The three bytes are the UTF-8 form of a dash; the arrows in the call lines below are written
  // out in the same way.
  const std::string note = "\xE2\x80\x94 Calculator or firmware changed (cycle " + std::to_string(c2) + ")\n";
  // The recorder's array runs from the oldest entry to the newest while the text runs the other
  // way, so last[1], the return, is printed before last[0], the call. The number in brackets is
  // the cycles the instruction took: 2 for the two-word call and 1 for the return.
  EXPECT_EQ(query(&target, M, QUERY_LAST_INSTRUCTIONS),
            note + "1#0100  3E0  cycle " + std::to_string(rec->last[1].cycle) + " (+1)\n" +
                "1#0000  001 005  cycle " + std::to_string(rec->last[0].cycle) + " (+2)\n");
  EXPECT_EQ(query(&target, M, QUERY_CALLS).substr(0, note.size()), note);
  // The return goes to 0x0002 because the call at 0 occupies words 0 and 1.
  EXPECT_NE(query(&target, M, QUERY_CALLS).find("1#0100  return \xE2\x86\x92 1#0002  cycle "), std::string::npos)
      << query(&target, M, QUERY_CALLS);
  EXPECT_NE(query(&target, M, QUERY_CALLS).find("1#0000  call \xE2\x86\x92 1#0100  cycle "), std::string::npos);
}

TEST_F(MachineQueries, HistoryEntryAddressOnlyWhileStoppedAndCurrent) {
  ASSERT_EQ(debugger_step_n(&target, 2), 2u);
  // The first number picks the ring, 0 for instructions and 1 for calls, and the second counts
  // back from the newest entry.
  EXPECT_EQ(query(&target, M, QUERY_HISTORY_ADDRESS, 0, 0), "256");  // newest: the return
  EXPECT_EQ(query(&target, M, QUERY_HISTORY_ADDRESS, 0, 1), "0");
  EXPECT_EQ(query(&target, M, QUERY_HISTORY_ADDRESS, 0, 2), "");  // past the ring's count
  EXPECT_EQ(query(&target, M, QUERY_HISTORY_ADDRESS, 1, 0), "256");  // the calls ring
  // Entries recorded under an earlier change count no longer give an address, since the code at
  // that place may have been replaced.
  sim_recorder_get(sim)->change_count++;
  EXPECT_EQ(query(&target, M, QUERY_HISTORY_ADDRESS, 0, 0), "");  // recorded before a change
  // With the count restored the entry is valid again, so the empty answer that follows can only
  // come from the running state.
  sim_recorder_get(sim)->change_count--;
  sim_start(sim);
  EXPECT_EQ(query(&target, M, QUERY_HISTORY_ADDRESS, 0, 0), "");  // running
  sim_stop(sim);
}

TEST_F(MachineQueries, MemoryPagesAndTheirBounds) {
  // A register is shown as 14 hexadecimal digits, so this value fills it, leading zero included.
  // Address 0x1F is the last of the 32 registers.
  uint64_t v = 0x0123456789ABCDull;
  ASSERT_TRUE(sim_write_unchecked_ram(sim, 0x1F, &v));
  std::string page = query(&target, M, QUERY_MEMORY, 0x1F);  // rounded down to 0x10
  EXPECT_EQ(page.substr(0, 5), "010  ");
  size_t last = page.rfind("01F  ");
  ASSERT_NE(last, std::string::npos);
  // The 21 characters are 3 of address, 2 spaces, 14 digits and 2 more spaces; what follows them
  // on the row is not compared.
  EXPECT_EQ(page.substr(last, 21), "01F  0123456789ABCD  ");
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 16);
  // Address 32 is the first one past the data registers.
  EXPECT_EQ(query(&target, M, QUERY_MEMORY, 32), "Address outside data memory");
  // A simulator without data registers gets a message of its own instead of the out-of-range one.
  // The fixture does not own it, so the test ends it itself.
  sim_t* bare = nut_test_sim(PLATFORM_COCONUT);
  debug_target_t none;
  none.sim = bare;
  EXPECT_EQ(query(&none, M, QUERY_MEMORY, 0), "No addressable data RAM");
  sim_quit(bare);
}

TEST_F(MachineQueries, ReturnStackAndRegisters) {
  ASSERT_EQ(debugger_step_n(&target, 1), 1u);  // the call pushed 0x0002
  // The stack has four levels and is listed from the top, with the unused ones shown as zero.
  EXPECT_EQ(query(&target, M, QUERY_RETURN_STACK), "Next   0002\nOlder  0000\nOlder  0000\nOlder  0000\n");
  // The curated first tab: the pointer select named as the panel names it.
  std::string curated = query(&target, M, QUERY_REGISTERS, 0, 0, 0);
  // The flag chooses between the curated registers (0) and all of them (1). The same pointer
  // select appears as "pointer" in the first and under the register name q_sel in the second.
  EXPECT_NE(curated.find("\tpointer\t"), std::string::npos) << curated;
  EXPECT_EQ(curated.substr(0, 3), "0\ta");
  std::string all = query(&target, M, QUERY_REGISTERS, 0, 0, 1);
  EXPECT_EQ(all.find("\tpointer\t"), std::string::npos);
  EXPECT_NE(all.find("\tq_sel\t"), std::string::npos);
  // An unknown tab gives an empty text, not a null one, which the helper would show as "(none)".
  EXPECT_EQ(query(&target, M, QUERY_REGISTERS, 99), "");  // no such tab
}

// The HP-75 answers with its own address texts and rows.
TEST(Hp75Queries, AddressTextsAndRows) {
  // The word at address 0 holds the address of `start`, 0x100, where execution begins. The first
  // instruction loads the stack pointer R6, so the one step below leaves a defined stack for the
  // return stack query.
  const char* rom = ".org 0\n.word start\n.org 0x100\nstart: LDM R6,=9000H\nspin: JMP spin\n";
  std::vector<uint8_t> image;
  capricorn_program_t program;
  ASSERT_TRUE(hp75_test_rom(rom, &image, &program));
  sim_t* sim = hp75_test_sim(image);
  debug_target_t target;
  target.sim = sim;
  sim_recorder_create(sim);
  ASSERT_EQ(debugger_step_n(&target, 1), 1u);
  char where[16];
  // The expected texts come from the HP-75 formatter itself, so the test checks that the query
  // uses it without fixing its format.
  hp75_address_text(sim, 0x100, where, sizeof where);
  std::vector<std::string> f = fields(query(&target, M, QUERY_CODE_ROWS, 0x100));
  ASSERT_GE(f.size(), 8u);
  EXPECT_EQ(f[0], "256");
  EXPECT_EQ(f[1], where);
  const history_entry_t* e = history_ring_entry(sim_recorder_get(sim), false, 0);
  ASSERT_NE(e, nullptr);
  char line[64];
  hp75_address_text(sim, (uint16_t)e->address, line, sizeof line);
  // Completes the expected history line in place: the address text, the low byte of the first word
  // as two digits, and the cycle. The size passed is what remains after the address text.
  snprintf(line + strlen(line), sizeof line - strlen(line), "  %02X  cycle %llu\n", (unsigned)(e->words[0] & 0xFF),
           (unsigned long long)e->cycle);
  std::string last = query(&target, M, QUERY_LAST_INSTRUCTIONS);
  EXPECT_EQ(last.substr(0, last.find('\n') + 1), line);  // the newest first
  const std::string header = "R6 stack, the top first (return addresses and pushed data):\n";
  EXPECT_EQ(query(&target, M, QUERY_RETURN_STACK).substr(0, header.size()), header);
  // 0x8305 is rounded down to 0x8300, and the page has 16 rows.
  std::string page = query(&target, M, QUERY_MEMORY, 0x8305);
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 16);
  char row[128];
  ASSERT_TRUE(hp75_memory_row(sim, 0x8300, row, sizeof row));
  EXPECT_EQ(page.substr(0, strlen(row)), row);  // from the address rounded down to 16
  f = fields(query(&target, M, QUERY_STATE));
  ASSERT_EQ(f.size(), 11u);
  char pc_text[16];
  // Field 1 is the current address in decimal. Formatting it again must give the beginning of
  // field 10.
  hp75_address_text(sim, (uint16_t)std::stoul(f[1]), pc_text, sizeof pc_text);
  EXPECT_EQ(f[10].substr(0, strlen(pc_text)), pc_text);
  sim_quit(sim);
}

// --- program mode ---

const char* model_41cx(void*) { return "41cx"; }
const key_calc_ops_t hp41_key_ops = {.model = model_41cx};
// The 2304 in this map comes back as field 2 of the program state line.
const usercode_desc_t hp41_map = {"41cx", 3, 2304, {296, 305, 311}, {624, 28, 444}, 0, 0};

struct ProgramQueries : ::testing::Test {
  hp41_test_machine_t m;
  debug_target_t target;
  debug_host_ops_t host;
  // The host callback that supplies the calculator. It casts the owner back to the test machine,
  // so the target's owner must be that machine and nothing else.
  static bool calc_of(void* owner, program_calc_t* out) {
    hp41_test_machine_t* m = (hp41_test_machine_t*)owner;
    out->keys.sim = m->sim;
    out->keys.ops = &hp41_key_ops;
    out->hp41 = m->calc;
    return true;
  }
  void SetUp() override {
    // LBL "AB", CLX, END; LBL "C", END; the .END..
    m.set_stream(0x100, hp41_hex("C0 00 F3 00 41 42 77 C0 00 0D C0 00 F2 00 43 C0 00 0D C0 00 2D"));
    host.program_calc = calc_of;
    target.sim = m.sim;
    target.owner = &m;
    target.host = &host;
  }
  // Gives the recorder its program-memory map. Without that map program mode answers nothing, so a
  // test that queries it calls this first.
  sim_recorder_t* attach() {
    sim_recorder_t* rec = sim_recorder_create(m.sim);
    rec->program_memory = &hp41_map;
    return rec;
  }
};

TEST_F(ProgramQueries, NeedTheProgramDebuggersMap) {
  EXPECT_EQ(query(&target, P, QUERY_STATE), "(none)");
  sim_recorder_create(m.sim);
  // A recorder alone is not enough, and the refused query leaves progdbg_attached at 0. Once the
  // map is there, the query itself sets the flag.
  EXPECT_EQ(query(&target, P, QUERY_STATE), "(none)");
  EXPECT_EQ(sim_recorder_get(m.sim)->progdbg_attached, 0);
  attach();
  EXPECT_NE(query(&target, P, QUERY_STATE), "(none)");
  EXPECT_EQ(sim_recorder_get(m.sim)->progdbg_attached, 1);
  EXPECT_EQ(query(&target, P, QUERY_CHIPS).substr(0, 4), "CPU\n");
}

TEST_F(ProgramQueries, StateLineGivesTheStepCountAndABreakpointStop) {
  sim_recorder_t* rec = attach();
  std::vector<std::string> f = fields(query(&target, P, QUERY_STATE, -1));
  ASSERT_EQ(f.size(), 11u);
  uint64_t key = usercode_current_key(m.sim);
  EXPECT_EQ(f[0], std::to_string(program_key_position(key)));
  EXPECT_EQ(f[1], std::to_string(program_key_step(key)));
  EXPECT_EQ(f[2], "2304");
  EXPECT_EQ(f[4], "1");  // program-step breakpoints on
  EXPECT_EQ(f[9], "");
  // An enabled breakpoint on the very step the calculator is at. Together with the pending stop it
  // produces the reason "Breakpoint hit".
  rec->program_breakpoints[0] = {program_key_position(key), program_key_step(key), 1};
  rec->program_breakpoint_count = 1;
  rec->stop_pending = 1;
  EXPECT_EQ(fields(query(&target, P, QUERY_STATE))[9], "Breakpoint hit");
  // The pending stop stays set, but with the program breakpoints switched off it no longer counts
  // as a hit.
  rec->program_breakpoints_off = 1;
  f = fields(query(&target, P, QUERY_STATE));
  EXPECT_EQ(f[4], "0");
  EXPECT_EQ(f[9], "");
}

TEST_F(ProgramQueries, ProgramRowsListAndBreakpoints) {
  sim_recorder_t* rec = attach();
  EXPECT_EQ(query(&target, P, QUERY_ROWS, 0),
            "1\t001\tLBL \"AB\"\tC0 00 F3 00 41 42\t1\n2\t002\tCLX\t77\t1\n3\t003\tEND\tC0 00 0D\t1\n");
  EXPECT_EQ(query(&target, P, QUERY_ROWS, 7), "(none)");  // no such program
  EXPECT_EQ(query(&target, P, QUERY_PROGRAMS), "0\tAB\n1\tC\n");
  // Each entry is a program position, a step and an enabled flag. The query for program 0 lists
  // steps 5 and 7, marked "*" and "-" for enabled and disabled, and skips the entry of program 1.
  rec->program_breakpoints[0] = {0, 5, 1};
  rec->program_breakpoints[1] = {1, 3, 1};
  rec->program_breakpoints[2] = {0, 7, 0};
  rec->program_breakpoint_count = 3;
  EXPECT_EQ(query(&target, P, QUERY_PROGRAM_BREAKPOINTS, 0), "5\t*\n7\t-\n");
  // A program without breakpoints gives an empty text, whereas the rows of an unknown program give
  // none at all.
  EXPECT_EQ(query(&target, P, QUERY_PROGRAM_BREAKPOINTS, 2), "");
  EXPECT_EQ(query(&target, M, QUERY_PROGRAMS), "(none)");  // program mode only
}

TEST_F(ProgramQueries, TheProgramListNamesRomPrograms) {
  attach();
  ASSERT_TRUE(sim_create_page(m.sim, 0, 8, false, nullptr));
  // Page 8: XROM 9, one user-code entry at 0x8010: LBL "ZX", END.
  const rom_word_t table[] = {9, 1, 0x200, 0x010, 0, 0};
  for (uint32_t i = 0; i < 6; i++) ASSERT_TRUE(sim_write_rom(m.sim, 0, 0x8000 + i, &table[i]));
  const rom_word_t prog[] = {0xC0, 0x00, 0xF3, 0x00, 0x5A, 0x58, 0xC0, 0x00, 0x0D};
  for (uint32_t i = 0; i < 9; i++) ASSERT_TRUE(sim_write_rom(m.sim, 0, 0x8010 + i, &prog[i]));
  // A ROM program is numbered by its one-based bank and address: bank 1 and 0x8010 make 0x18010,
  // printed as 98320. The RAM programs keep the small numbers 0 and 1. The same number then
  // selects the program's rows.
  EXPECT_EQ(query(&target, P, QUERY_PROGRAMS), "0\tAB\n1\tC\n" + std::to_string(0x18010) + "\tZX (ROM 1#8010)\n");
  EXPECT_EQ(query(&target, P, QUERY_ROWS, 0x18010),
            "1\t001\tLBL \"ZX\"\tC0 00 F3 00 5A 58\t1\n2\t002\tEND\tC0 00 0D\t1\n");
}

}  // namespace
