// The instruction trace file: header and filter line, the HP-75, HP-41 and
// plain line forms, register dumps, HP-IL frame lines, the size limit and
// the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/capricorn_asm.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/debug/breakpoint.h"
#include "core/debug/frame_trace.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/testsupport/handover_log.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "debugger/hp75_debug.h"
#include "debugger/trace.h"

namespace fs = std::filesystem;

namespace {

// LDM R6,=9000H as literal bytes (DRP R6, the opcode, the two bytes), then
// a jump to itself.
const char* const spin_rom = R"(
      .org 0
      .word start
      .org 0x100
start: .byte 0x46, 0xA9, 0x00, 0x90
spin: JMP spin
)";

struct trace_files : testing::Test {
  fs::path dir;
  trace_t* trace = nullptr;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vl-trace-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    trace_free(&trace);
    fs::remove_all(dir);
  }
  std::string path(const char* name) { return (dir / name).string(); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  trace_request_t request(const std::string& p, uint32_t options = 0, int32_t bank = -1, uint32_t low = 0,
                          uint32_t high = 0xFFFF, uint64_t limit = TRACE_SESSION_LIMIT) {
    file = p;
    return trace_request_t{"75c", file.c_str(), false, options, limit, bank, low, high};
  }
  std::string status() {
    char text[TRACE_STATUS_MAX];
    trace_status_text(trace, text, sizeof text);
    return text;
  }
  std::string file;
};

sim_t* spin_sim() {
  std::vector<uint8_t> image;
  EXPECT_TRUE(hp75_test_rom(spin_rom, &image));
  return hp75_test_sim(image);
}

TEST_F(trace_files, GoldenHp75Trace) {
  sim_t* sim = spin_sim();
  trace_request_t r = request(path("hp75.txt"), TRACE_MODULE_LABELS, -1, 0x0100, 0x01FF);
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  sim_start(sim);
  while (trace->instructions < 3) sim_advance(sim, 1);
  trace_halt(trace);
  EXPECT_EQ(read(file),
            "# Vantrel instruction trace; model=75c; options=64; addresses use bank 1..4\n"
            "# Instruction filter 0100-01FF, bank any\n"
            "1 0100 46 A9 00 90             LDM R6,=00H,90H\n"
            "3 0104 F0 FE                   JMP 0104H\n"
            "4 0104 F0 FE                   JMP 0104H\n");
  EXPECT_EQ(status(), "Trace stopped (3 instructions, 246 bytes)");
  EXPECT_EQ(sim->trace_hook, nullptr);
  sim_quit(sim);
}

TEST_F(trace_files, FilterLineOnlyForANarrowedTrace) {
  const struct {
    int32_t bank;
    uint32_t low, high;
    const char* line;
  } rows[] = {
      {-1, 0, 0xFFFF, ""},
      {0, 0, 0x0FFF, "# Instruction filter 0000-0FFF, bank 1\n"},
      {-1, 0, 0xFFFE, "# Instruction filter 0000-FFFE, bank any\n"},
      {3, 0, 0xFFFF, "# Instruction filter 0000-FFFF, bank 4\n"},
      {-1, 1, 0xFFFF, "# Instruction filter 0001-FFFF, bank any\n"},
  };
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    trace_request_t r = request(path("filter.txt"), 5, row.bank, row.low, row.high);
    r.model = "41cx";
    ASSERT_TRUE(trace_begin(&trace, sim, &r));
    trace_halt(trace);
    EXPECT_EQ(read(file),
              std::string("# Vantrel instruction trace; model=41cx; options=5; addresses use bank 1..4\n") + row.line);
  }
  sim_quit(sim);
}

TEST_F(trace_files, RefusalsLeaveTheRunningTraceAlone) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  const struct {
    const char* what;
    uint32_t options;
    int32_t bank;
    uint32_t low, high;
    uint64_t limit;
    bool ok;
  } rows[] = {
      {"end below start", 0, -1, 0x200, 0x1FF, TRACE_SESSION_LIMIT, false},
      {"one address", 0, -1, 0x200, 0x200, TRACE_SESSION_LIMIT, true},
      {"bank 5", 0, 4, 0, 0xFFFF, TRACE_SESSION_LIMIT, false},
      {"bank -2", 0, -2, 0, 0xFFFF, TRACE_SESSION_LIMIT, false},
      {"limit 0", 0, -1, 0, 0xFFFF, 0, false},
      {"limit below the header", 0, -1, 0, 0xFFFF, 74, false},
      {"limit of the header", 0, -1, 0, 0xFFFF, 75, true},
      {"limit 2^30", 0, -1, 0, 0xFFFF, TRACE_LIMIT_MAX, true},
      {"limit above 2^30", 0, -1, 0, 0xFFFF, TRACE_LIMIT_MAX + 1, false},
      {"options 127", 127, -1, 0, 0xFFFF, TRACE_SESSION_LIMIT, true},
      {"options 128", 128, -1, 0, 0xFFFF, TRACE_SESSION_LIMIT, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    trace_request_t r = request(path("r.txt"), row.options, row.bank, row.low, row.high, row.limit);
    EXPECT_EQ(trace_begin(&trace, sim, &r), row.ok);
    trace_halt(trace);
  }
  trace_request_t no_path = request("");
  EXPECT_FALSE(trace_begin(&trace, sim, &no_path));
  trace_request_t no_folder = request(path("missing/t.txt"));
  EXPECT_FALSE(trace_begin(&trace, sim, &no_folder));
  trace_request_t folder = request(dir.string());
  EXPECT_FALSE(trace_begin(&trace, sim, &folder));

  trace_request_t first = request(path("first.txt"));
  ASSERT_TRUE(trace_begin(&trace, sim, &first));
  trace_t* running = trace;
  trace_request_t second = request(path("second.txt"));
  EXPECT_FALSE(trace_begin(&trace, sim, &second));
  EXPECT_EQ(trace, running);
  EXPECT_FALSE(fs::exists(path("second.txt")));
  EXPECT_EQ(status().substr(0, 9), "Tracing (");
  trace_halt(trace);
  EXPECT_TRUE(trace_begin(&trace, sim, &second));
  EXPECT_EQ(sim->trace_hook_data, trace);
  trace_free(&trace);
  sim_quit(sim);
}

TEST_F(trace_files, AppendingAddsANewHeader) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  trace_request_t r = request(path("a.txt"));
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  trace_halt(trace);
  r.append = true;
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  trace_halt(trace);
  const std::string header = "# Vantrel instruction trace; model=75c; options=0; addresses use bank 1..4\n";
  EXPECT_EQ(read(file), header + header);
  r.append = false;
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  trace_halt(trace);
  EXPECT_EQ(read(file), header);
  sim_quit(sim);
}

TEST_F(trace_files, SizeLimitEndsBeforeTheLineThatWouldPassIt) {
  sim_t* sim = spin_sim();
  trace_request_t r = request(path("limit.txt"));
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  // As if the session had written all but 100 bytes of its 64 MiB.
  trace->bytes = TRACE_SESSION_LIMIT - 100;
  uint64_t written = trace->bytes;
  sim_start(sim);
  for (int i = 0; i < 5000 && trace->file; i++) sim_advance(sim, 1);
  ASSERT_EQ(trace->file, nullptr);
  EXPECT_LE(trace->bytes, TRACE_SESSION_LIMIT);
  EXPECT_GT(trace->bytes, TRACE_SESSION_LIMIT - 100);
  EXPECT_EQ(status(), "Trace size limit reached (" + std::to_string(trace->instructions) + " instructions, " +
                          std::to_string(trace->bytes) + " bytes)");
  EXPECT_EQ(trace->instructions, 2u);  // 44 bytes a line here
  EXPECT_EQ(fs::file_size(file), trace->bytes - written + 75);  // the header, then the lines
  EXPECT_EQ(sim->trace_hook, nullptr);
  sim_quit(sim);
}

TEST_F(trace_files, Hp41LinesRegistersAndOctalPlainLines) {
  vcd_builder_t b;
  nut_program_t p;
  p.words = {{0x0100, 0x000}, {0x0101, 0x000}};
  nut_test_definition(&b, "coconut", "41c", 6300.0, p, 16);
  std::string vcd = vcd_text(&b);
  sim_t* sim = sim_init_memory("41c.vcd", vcd.data(), vcd.size(), nullptr, nullptr);
  ASSERT_NE(sim, nullptr);
  sim->ops->set_pc(sim, 0x100);
  trace_request_t r = request(path("nut.txt"), TRACE_CPU_REGISTERS);
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  nut_test_run(sim, 1);
  trace_halt(trace);
  std::string text = read(file);
  size_t first = text.find('\n') + 1;
  std::string line = text.substr(first, text.find('\n', first) - first);
  EXPECT_EQ(line, "0100  \t\t\tnop");  // no opcode column, no label
  size_t dump = text.find('\n', first) + 1;
  EXPECT_EQ(text.substr(dump, 9), "  [Nut] a") << status();
  EXPECT_NE(text.find(" pc[0]=100"), std::string::npos);
  // The Nut's registers pass one line's 4096 bytes: the dump goes on in a
  // second line of the same chip, and every line stays within the limit.
  EXPECT_NE(text.find("\n  [Nut] ", dump), std::string::npos);
  EXPECT_NE(text.find(" held_keys[0]=0"), std::string::npos);
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LT(end - at + 1, (size_t)TRACE_LINE_MAX);
  EXPECT_EQ(status().substr(0, 14), "Trace stopped ");
  sim_quit(sim);

  woodstock_fixture_t fx;
  ASSERT_TRUE(woodstock_open(&fx, "l0: nop\nl1: nop\n"));
  trace_request_t w = request(path("ws.txt"), TRACE_OCTAL);
  ASSERT_TRUE(trace_begin(&trace, fx.sim, &w));
  woodstock_run(&fx, 1);
  trace_halt(trace);
  text = read(file);
  first = text.find('\n') + 1;
  line = text.substr(first, text.find('\n', first) - first);
  EXPECT_NE(line.find(" 1#000000o 000 "), std::string::npos) << line;
  woodstock_close(&fx);
}

// An HP-41 keeps its bursts while it is traced: the trace written from
// them, register dumps included, is the one the single-step path writes
// (the debugger record keeps a simulator on that path), also when the size
// limit ends the trace inside a burst.
TEST_F(trace_files, Hp41TraceFromBurstsMatchesTheSingleStepTrace) {
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41c", 6300.0, nut_bench_program_assemble(), 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  std::string vcd = vcd_text(&b);
  const struct {
    const char* what;
    uint32_t options;
    uint64_t limit;
  } cases[] = {
      {"lines", TRACE_OPCODE, TRACE_SESSION_LIMIT},
      {"lines and registers", TRACE_OPCODE | TRACE_CPU_REGISTERS, TRACE_SESSION_LIMIT},
      {"limit inside a burst", TRACE_OPCODE, 5000},
  };
  for (const auto& c : cases) {
    std::string texts[2], statuses[2];
    uint64_t cycles[2];
    for (int stepped = 0; stepped < 2; stepped++) {
      sim_t* sim = sim_init_memory("41c.vcd", vcd.data(), vcd.size(), nullptr, nullptr);
      ASSERT_NE(sim, nullptr);
      if (stepped) sim_recorder_create(sim);
      trace_request_t r = request(path(stepped ? "stepped.txt" : "burst.txt"), c.options, -1, 0, 0xFFFF, c.limit);
      ASSERT_TRUE(trace_begin(&trace, sim, &r));
      sim_start(sim);
      if (!stepped) EXPECT_EQ(sim->ops->run_burst(sim, 1, nullptr), 1) << c.what << ": the burst runs while tracing";
      else sim_advance(sim, 1);
      sim_advance(sim, 3000);
      trace_halt(trace);
      texts[stepped] = read(file);
      statuses[stepped] = status();
      cycles[stepped] = sim->cycle_count;
      trace_free(&trace);
      sim_quit(sim);
    }
    EXPECT_GT(texts[0].size(), 1000u) << c.what;
    EXPECT_EQ(texts[0], texts[1]) << c.what;
    EXPECT_EQ(statuses[0], statuses[1]) << c.what;
    EXPECT_EQ(cycles[0], cycles[1]) << c.what;
  }
}

// A fresh HP-41 (with its display chip) traced in bursts or, with the
// debugger record, in single steps: `before` instructions, then `change`,
// then `after` more; the file, the bytes written before the change and the
// final status.
struct hp41_traced_t {
  std::string text, status;
  size_t at_change = 0;
};

template <typename Prepare, typename Change>
hp41_traced_t hp41_traced(trace_files* f, const std::string& vcd, bool stepped, trace_request_t r, int before,
                          Prepare prepare, Change change, int after) {
  hp41_traced_t out;
  sim_t* sim = sim_init_memory("41c.vcd", vcd.data(), vcd.size(), nullptr, nullptr);
  EXPECT_NE(sim, nullptr);
  if (!sim) return out;
  prepare(sim);
  if (stepped) sim_recorder_create(sim);
  EXPECT_TRUE(trace_begin(&f->trace, sim, &r));
  sim_start(sim);
  if (!stepped) EXPECT_EQ(sim->ops->run_burst(sim, 1, nullptr), 1) << "the burst runs while tracing";
  else sim_advance(sim, 1);
  sim_advance(sim, before - 1);
  out.at_change = (size_t)f->trace->bytes;
  change(sim);
  sim_advance(sim, after);
  trace_halt(f->trace);
  out.text = trace_files::read(r.path);
  out.status = f->status();
  trace_free(&f->trace);
  sim_quit(sim);
  return out;
}

std::vector<std::string> lines_at(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  for (size_t at = text.find("\n" + start); at != std::string::npos; at = text.find("\n" + start, at + 1))
    found.push_back(text.substr(at + 1, text.find('\n', at + 1) - at - 1));
  return found;
}

// The words a burst hands the trace are read where the processor fetches
// them: a bank switched inside the page, and a word written into the
// running page between two runs, show at once, as on the single-step path.
TEST_F(trace_files, Hp41BurstTraceFollowsBankSwitchesAndChangedWords) {
  nut_program_t page0, bank0, bank1;
  std::string error;
  // The long jumps go when carry is clear, as it is after any other word.
  ASSERT_TRUE(nut_assemble("set hex\ngolong 0x1000", 0, &page0, &error)) << error;
  // 0x1000 a=a+1 w (16E), then ENBANK2 (180): the next word comes from
  // bank 1, which runs c=c+1 w (22E) at 0x1000 and ENBANK1 (100) back.
  ASSERT_TRUE(nut_assemble(".word 0x16E\n.word 0x180\ngolong 0x1000", 0x1000, &bank0, &error)) << error;
  ASSERT_TRUE(nut_assemble(".word 0x22E\n.word 0x100\ngolong 0x1000", 0x1000, &bank1, &error)) << error;
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41c", 6300.0, page0, 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  const std::string vcd = vcd_text(&b);
  auto prepare = [&](sim_t* sim) {
    ASSERT_TRUE(nut_program_load(sim, 0, bank0));
    ASSERT_TRUE(nut_program_load(sim, 1, bank1));
  };
  // Bank 0's first word becomes c=c+1 w, which keeps the loop going.
  auto change = [](sim_t* sim) {
    rom_word_t w = 0x22E;
    ASSERT_TRUE(sim->ops->write_rom(sim, 0, 0x1000, &w));
  };
  hp41_traced_t runs[2];
  for (int stepped = 0; stepped < 2; stepped++)
    runs[stepped] = hp41_traced(this, vcd, stepped, request(path(stepped ? "s.txt" : "b.txt"), TRACE_OPCODE), 300,
                                prepare, change, 300);
  EXPECT_EQ(runs[0].text, runs[1].text);
  EXPECT_EQ(runs[0].status, runs[1].status);
  // At 0x1000: bank 0's old word only before the change, its new one only
  // after, and bank 1's word (marked with its bank) throughout.
  const std::string before = runs[0].text.substr(0, runs[0].at_change);
  const std::string after = runs[0].text.substr(runs[0].at_change);
  for (const std::string* part : {&before, &after}) {
    std::vector<std::string> old_word, new_word, bank1;
    for (const std::string& line : lines_at(*part, "1000  ")) {
      const bool in_bank1 = line.size() > 8 && line.compare(line.size() - 8, 8, "\t;bank 2") == 0;
      (in_bank1 ? bank1 : line.compare(0, 10, "1000  16E\t") == 0 ? old_word : new_word).push_back(line);
    }
    const bool first = part == &before;
    EXPECT_EQ(old_word.empty(), !first);
    EXPECT_EQ(new_word.empty(), first);
    EXPECT_FALSE(bank1.empty());
    for (const std::string& line : new_word) EXPECT_EQ(line.compare(0, 10, "1000  22E\t"), 0) << line;
    for (const std::string& line : bank1) EXPECT_EQ(line.compare(0, 10, "1000  22E\t"), 0) << line;
    EXPECT_FALSE(lines_at(*part, "1001  180\t").empty());
    EXPECT_FALSE(lines_at(*part, "1001  100\t").empty());
  }
}

// Lines from bursts go into the buffer with a fixed-size copy: a trace
// past the buffer's 256 KB is the single-step one, and the size limit at a
// line's end keeps that line while one byte less ends the trace before it.
TEST_F(trace_files, Hp41BurstTracePastTheBufferAndAtTheLimit) {
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41c", 6300.0, nut_bench_program_assemble(), 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  const std::string vcd = vcd_text(&b);
  auto none = [](sim_t*) {};
  hp41_traced_t runs[2];
  for (int stepped = 0; stepped < 2; stepped++)
    runs[stepped] = hp41_traced(this, vcd, stepped, request(path(stepped ? "s.txt" : "b.txt"), TRACE_OPCODE), 20000,
                                none, none, 20000);
  const std::string& whole = runs[0].text;
  EXPECT_GT(whole.size(), (size_t)(1 << 18) + 1000);
  EXPECT_EQ(whole, runs[1].text);
  EXPECT_EQ(runs[0].status, runs[1].status);

  // The end of a line a little past 5000 bytes, and the line after it.
  const size_t end = whole.find('\n', 5000) + 1;
  const size_t next_end = whole.find('\n', end) + 1;
  ASSERT_GT(next_end, end + 1);
  auto instructions = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n') - 1; };
  const struct {
    uint64_t limit;
    size_t kept;
  } rows[] = {{end, end}, {end - 1, whole.rfind('\n', end - 2) + 1}, {next_end, next_end}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.limit);
    hp41_traced_t limited = hp41_traced(this, vcd, false, request(path("l.txt"), TRACE_OPCODE, -1, 0, 0xFFFF, row.limit),
                                        20000, none, none, 0);
    EXPECT_EQ(limited.text, whole.substr(0, row.kept));
    EXPECT_EQ(limited.status, "Trace size limit reached (" + std::to_string(instructions(limited.text)) +
                                  " instructions, " + std::to_string(row.kept) + " bytes)");
  }
}

// The HP-75 trace is called directly while no debugger record exists and
// through the record's hook otherwise; both write the same file. The loop's
// prefixed load makes the cycle count go up by two and one in turn, so the
// counts on the lines carry over 9, 99 and 999 by both steps.
TEST_F(trace_files, Hp75TraceWithAndWithoutTheDebuggerRecord) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(hp75_test_rom(R"(
      .org 0
      .word start
      .org 0x100
start: .byte 0x46, 0xA9, 0x00, 0x90
      JMP start
)",
                            &image));
  std::string texts[2];
  for (int recorded = 0; recorded < 2; recorded++) {
    sim_t* sim = hp75_test_sim(image);
    if (recorded) sim_recorder_create(sim);
    trace_request_t r = request(path(recorded ? "recorded.txt" : "direct.txt"));
    ASSERT_TRUE(trace_begin(&trace, sim, &r));
    sim_start(sim);
    while (trace->instructions < 1500) sim_advance(sim, 1);
    trace_halt(trace);
    texts[recorded] = read(file);
    trace_free(&trace);
    sim_quit(sim);
  }
  EXPECT_EQ(texts[0], texts[1]);
  std::istringstream lines(texts[0]);
  std::string line;
  std::getline(lines, line);  // the header
  uint64_t previous = 0, count = 0;
  bool one = false, two = false;
  while (std::getline(lines, line)) {
    ASSERT_FALSE(line.empty());
    ASSERT_NE(line[0], '0') << line;
    uint64_t cycles = std::stoull(line);
    if (count++) {
      ASSERT_GT(cycles, previous) << line;
      ASSERT_LE(cycles - previous, 2u) << line;
      one |= cycles - previous == 1;
      two |= cycles - previous == 2;
    }
    previous = cycles;
  }
  EXPECT_EQ(count, 1500u);
  EXPECT_TRUE(one && two);
  EXPECT_GT(previous, 2000u);
}

// A traced HP-75 run through sim_advance, whose bursts run the instructions
// between the trace's calls, against the same run one slot-4 call at a time
// (a burst slot left out): the same file, counts and stops. The loop has
// prefixes (the first load as literal bytes), a call and a return and RAM
// writes; between slices a write watch on a byte it never writes comes and
// goes (one call at a time on both sides meanwhile), a breakpoint is set
// mid-run on an instruction after a prefix and cleared once it stopped the
// run, and slices of any length let the per-instruction countdown run out
// inside them. One row sends an HP-IL frame every 256 passes and keeps it
// in flight until the slice ends.
bool keep_hp75_frame(void* context, hpil_frame_t) {
  ++*(int*)context;
  return true;
}

TEST_F(trace_files, Hp75BurstTraceMatchesTheTraceOfSlot4Calls) {
  const char* const loop = R"(
      .org 0
      .word start
      .org 0x100
start: .byte 0x46, 0xA9, 0x00, 0x90
loop: LDM R40,=1,2,3,4,5,6,7,8
      ADM R40,R50
      ICB R20
      JNZ skip
      DCM R22
FRAME
skip: STMD R40,=8200H
      LDMD R50,=8200H
      JSB =leaf
      JMP loop
leaf: ORB R30,R31
      RTN
)";
  const struct {
    const char* what;
    bool hpil;
    uint32_t seed;
  } rows[] = {{"plain", false, 7}, {"frames in flight", true, 11}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string text = loop;
    text.replace(text.find("FRAME"), 5, row.hpil ? "      STBD R20,=0FF12H" : "");
    std::vector<uint8_t> image;
    capricorn_program_t program;
    ASSERT_TRUE(hp75_test_rom(text, &image, &program));
    const uint32_t stop_at = program.labels.at("skip") + 1;  // the STMD after its DRP
    ASSERT_EQ(image[stop_at - 1] & 0xC0, 0x40);
    struct side_t {
      sim_t* sim;
      hp75_machine_t* m;
      trace_t* trace = nullptr;
      std::string path;
      int frames = 0;
    } sides[2];
    processor_ops_t per_call{};
    for (int stepped = 0; stepped < 2; stepped++) {
      side_t& s = sides[stepped];
      s.sim = hp75_test_sim(image);
      s.m = capricorn_machine(s.sim);
      ASSERT_NE(s.m, nullptr);
      if (stepped) {
        per_call = *s.sim->ops;
        per_call.run_burst = nullptr;
        s.sim->ops = &per_call;
      }
      if (row.hpil) hp75_port_attach(s.m, keep_hp75_frame, &s.frames);
      s.path = path(stepped ? "calls.txt" : "bursts.txt");
      trace_request_t r = request(s.path);
      ASSERT_TRUE(trace_begin(&s.trace, s.sim, &r));
      sim_start(s.sim);
    }
    int slices = 0;
    test_run_slices(
        40000, row.seed,
        [&](int64_t slice) {
          for (side_t& s : sides) sim_advance(s.sim, slice);
        },
        [&](uint32_t) {
          const side_t &x = sides[0], &y = sides[1];
          EXPECT_EQ(x.sim->cycle_count, y.sim->cycle_count);
          EXPECT_EQ(x.m->instructions, y.m->instructions);
          EXPECT_EQ(hp75_pc(x.m), hp75_pc(y.m));
          EXPECT_EQ(x.m->step_countdown, y.m->step_countdown);
          EXPECT_EQ(x.trace->instructions, y.trace->instructions);
          EXPECT_EQ(x.frames, y.frames);
          EXPECT_EQ(sim_running(x.sim), sim_running(y.sim));
          if (testing::Test::HasFailure()) return false;
          slices++;
          for (side_t& s : sides) {
            if (s.m->hpil_in_flight) hp75_port_deliver(s.m, s.m->hpil_frame_sent);
            if (slices == 3) {
              EXPECT_TRUE(hp75_set_watch(s.sim, "8300", nullptr, 0));
            }
            if (slices == 6) hp75_clear_watches(s.sim);
            if (slices == 8) sim_set_breakpoint(s.sim, stop_at);
            if (!sim_running(s.sim)) {
              EXPECT_EQ(hp75_pc(s.m), stop_at);
              sim_clear_breakpoints_at(s.sim, stop_at);
              sim_start(s.sim);
            }
          }
          return true;
        });
    ASSERT_GT(slices, 10);
    for (side_t& s : sides) {
      trace_halt(s.trace);
      trace_free(&s.trace);
    }
    const std::string bursts = read(sides[0].path), calls = read(sides[1].path);
    for (side_t& s : sides) EXPECT_EQ(s.sim->debugger_stops, 1u);
    EXPECT_GT(bursts.size(), 100000u);
    EXPECT_EQ(bursts, calls);
    if (row.hpil) {
      EXPECT_GT(sides[0].frames, 3);
    }
    for (side_t& s : sides) sim_quit(s.sim);
  }
}

TEST_F(trace_files, HpilFramesOnlyWhileTheTraceHooksThatSimulator) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  sim_t* other = nut_test_sim(PLATFORM_COCONUT);
  trace_request_t r = request(path("frames.txt"), TRACE_HPIL_FRAMES);
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  sim_trace_frame(sim, false, 0x4A1);
  sim_trace_frame(sim, true, 0x7FF);
  sim_trace_frame(other, true, 0x123);
  trace_halt(trace);
  sim_trace_frame(sim, true, 0x456);
  std::string text = read(file);
  std::string lines = text.substr(text.find('\n') + 1);
  EXPECT_EQ(lines, "0 HPIL TX 4A1\n0 HPIL RX 7FF\n");
  trace_request_t quiet = request(path("quiet.txt"), 0);
  ASSERT_TRUE(trace_begin(&trace, sim, &quiet));
  sim_trace_frame(sim, true, 0x4A1);
  trace_halt(trace);
  EXPECT_EQ(read(file).find("HPIL"), std::string::npos);
  sim_quit(other);
  sim_quit(sim);
}

// Lines are remembered by their code: a return shows each caller's address,
// and changed code is disassembled again.
TEST_F(trace_files, RepeatedCodeKeepsItsLinesTrue) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(hp75_test_rom(R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
again: JSB =leaf
      JSB =leaf
      JMP again
leaf: RTN
)", &image));
  sim_t* sim = hp75_test_sim(image);
  trace_request_t r = request(path("calls.txt"));
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  sim_start(sim);
  while (trace->instructions < 14) sim_advance(sim, 1);
  trace_halt(trace);
  std::string text = read(file);
  std::vector<std::string> returns;
  for (size_t at = text.find("RTN"); at != std::string::npos; at = text.find("RTN", at + 1))
    returns.push_back(text.substr(at, text.find('\n', at) - at));
  ASSERT_GE(returns.size(), 4u);
  EXPECT_NE(returns[0], returns[1]);
  EXPECT_EQ(returns[0], returns[2]);
  EXPECT_EQ(returns[1], returns[3]);
  sim_quit(sim);

  sim = nut_test_sim(PLATFORM_COCONUT);
  nut_program_t p;
  p.words = {{0x0100, 0x000}, {0x0101, 0x3FB}};  // nop, then a jump back by one
  ASSERT_TRUE(nut_program_load(sim, 0, p));
  sim->ops->set_pc(sim, 0x100);
  trace_request_t n = request(path("changed.txt"), TRACE_OPCODE);
  ASSERT_TRUE(trace_begin(&trace, sim, &n));
  nut_test_run(sim, 4);
  p.words = {{0x0100, 0x3E0}};
  ASSERT_TRUE(nut_program_load(sim, 0, p));
  nut_test_run(sim, 1);
  trace_halt(trace);
  text = read(file);
  EXPECT_NE(text.find("\n0100  000\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\n0100  3E0\t"), std::string::npos) << text;
  sim_quit(sim);
}

// An HP-75 line found in the cache stands only while the bytes at its
// address are the ones it was made from: a changed operand byte in the
// running loop is disassembled again at once, its context being the same.
TEST_F(trace_files, Hp75CachedLineFollowsAChangedByte) {
  sim_t* sim = spin_sim();
  // start: LDM R6,=9000H (46 A9 00 90) at 0100, then JMP 0104H spins; a
  // jump back to 0100 (F0 FA) makes the load run on every pass.
  hp75_machine_t* m = capricorn_machine(sim);
  ASSERT_NE(m, nullptr);
  m->rom[0x105] = 0xFA;
  trace_request_t r = request(path("changed.txt"));
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  sim_start(sim);
  while (trace->instructions < 20) sim_advance(sim, 1);
  const size_t at_change = (size_t)trace->bytes;
  m->rom[0x103] = 0x91;
  while (trace->instructions < 40) sim_advance(sim, 1);
  trace_halt(trace);
  const std::string text = read(file);
  const std::string before = text.substr(0, at_change), after = text.substr(at_change);
  EXPECT_NE(before.find(" 0100 46 A9 00 90             LDM R6,=00H,90H\n"), std::string::npos) << before;
  EXPECT_EQ(before.find("00 91"), std::string::npos);
  EXPECT_NE(after.find(" 0100 46 A9 00 91             LDM R6,=00H,91H\n"), std::string::npos) << after;
  EXPECT_EQ(after.find(" 0100 46 A9 00 90 "), std::string::npos) << after;
  sim_quit(sim);
}

TEST_F(trace_files, StatusTexts) {
  EXPECT_EQ(status(), "Trace inactive");
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  trace_request_t r = request(path("s.txt"));
  ASSERT_TRUE(trace_begin(&trace, sim, &r));
  EXPECT_EQ(status(), "Tracing (0 instructions, 75 bytes)");
  trace_free(&trace);
  EXPECT_EQ(trace, nullptr);
  EXPECT_EQ(sim->trace_hook, nullptr);
  sim_quit(sim);
}

}  // namespace
