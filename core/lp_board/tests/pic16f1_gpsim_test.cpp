// The PIC16F1 core against gpsim: each program under tests/gpsim is
// assembled with gpasm, run in gpsim from a command file and in this core,
// and the core registers, general-purpose RAM and cycle counts must agree at
// every checkpoint, apart from the known differences listed below.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/lp_board/pic16f1.h"

#ifndef _WIN32
#include <unistd.h>

namespace {

// Where this core follows its own rules and gpsim follows its model of the
// device. The comparison accounts for each of these and for nothing else.
enum difference_t {
  DIFF_SKIP_CYCLES,
  DIFF_STACK,
  DIFF_RESET,
  DIFF_INTERRUPT_ENTRY,
  DIFF_TIMER0_WRITE,
  DIFF_LINEAR_PAST_END,
  DIFF_STATUS_HIGH_BITS,
  DIFF_PCLATH_WIDTH,
  DIFF_TRIS,
  DIFF_SLEEP_PENDING,
  DIFF_GIE_IN_HANDLER,
  DIFF_TXIF_IDLE,
  DIFF_TMR2_READ,
  DIFF_PCON_RESET,
};

struct known_difference_t {
  difference_t id;
  const char* what;
  const char* this_core;
  const char* gpsim;
};

const known_difference_t known_differences[] = {
    {DIFF_SKIP_CYCLES, "skip over a one-word instruction", "1 cycle", "2 cycles (counted per skip)"},
    {DIFF_STACK, "return stack", "31 entries, STKPTR 0 when empty and the next free entry, wraps at 31",
     "16 levels, STKPTR the top entry, 0x1F when empty (compared as depth)"},
    {DIFF_RESET, "RESET instruction", "clears FSR0L, FSR1L, BSR, STKPTR with its ranges",
     "device reset values (programs set them before RESET)"},
    {DIFF_INTERRUPT_ENTRY, "interrupt entry", "2 cycles", "1 cycle (counted per entry)"},
    {DIFF_TIMER0_WRITE, "timer 0 after a TMR0 write", "counts on", "pauses 2 cycles (programs never write TMR0)"},
    {DIFF_LINEAR_PAST_END, "linear memory past 0x23FF", "reads 0, ignores writes", "maps further (not used)"},
    {DIFF_STATUS_HIGH_BITS, "STATUS bits 7..5 on a write", "cleared", "kept (compared masked)"},
    {DIFF_PCLATH_WIDTH, "PCLATH", "7 bits", "8 bits (compared masked)"},
    {DIFF_TRIS, "TRIS encodings", "0x0060 TRISA, 0x0061 TRISB", "0x0065.. by port (TRIS not compared)"},
    {DIFF_SLEEP_PENDING, "SLEEP with an interrupt pending", "does not sleep", "sleeps (programs sleep with none)"},
    {DIFF_GIE_IN_HANDLER, "INTCON.GIE inside an interrupt handler", "cleared on entry, set by RETFIE",
     "shows it set (nesting blocked internally)"},
    {DIFF_TXIF_IDLE, "PIR1.TXIF with nothing to send", "reads set", "reads clear while the transmitter is off "
     "(programs clear PIR1 bits one by one and mask what they store)"},
    {DIFF_TMR2_READ, "TMR2 as read by the program", "0 to PR2, then 0 again",
     "now and then PR2 + 1 (the timers program stores timer 1 and the flags, not TMR2)"},
    {DIFF_PCON_RESET, "PCON after power-on and after RESET", "0 (cleared with the reset ranges)",
     "0x0C after power-on, 0x08 after RESET (bits 3..2 not compared)"},
};

std::string source_dir() {
  const char* s = std::getenv("VL_SOURCE_DIR");
  return s ? s : ".";
}

bool have_tool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Program words of an Intel HEX file (byte addresses, little-endian words).
bool load_hex(const std::string& path, uint16_t* program) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  uint32_t upper = 0;
  for (int i = 0; i < PIC16F1_PROGRAM_WORDS; i++) program[i] = 0x3FFF;
  while (std::getline(in, line)) {
    if (line.size() < 11 || line[0] != ':') continue;
    auto byte = [&](size_t at) { return static_cast<uint32_t>(std::stoul(line.substr(at, 2), nullptr, 16)); };
    uint32_t count = byte(1);
    uint32_t address = (byte(3) << 8) | byte(5);
    uint32_t type = byte(7);
    if (type == 4) upper = ((byte(9) << 8) | byte(11)) << 16;
    if (type != 0) continue;
    for (uint32_t i = 0; i + 1 < count; i += 2) {
      uint32_t word_address = (upper + address + i) / 2;
      if (word_address < PIC16F1_PROGRAM_WORDS)
        program[word_address] = static_cast<uint16_t>(byte(9 + 2 * i) | (byte(11 + 2 * i) << 8));
    }
  }
  return true;
}

struct gpsim_checkpoint_t {
  uint64_t cycles = 0;
  uint32_t pc = 0;
  std::vector<int> mem = std::vector<int>(PIC16F1_DATA_BYTES, -1);
};

std::vector<gpsim_checkpoint_t> parse_gpsim(const std::string& out) {
  std::vector<gpsim_checkpoint_t> points;
  std::istringstream in(out);
  std::string line;
  gpsim_checkpoint_t* cur = nullptr;
  int field = 0;
  while (std::getline(in, line)) {
    if (line.rfind("CHECKPOINT", 0) == 0) {
      points.emplace_back();
      cur = &points.back();
      field = 0;
      continue;
    }
    if (!cur) continue;
    if (line.rfind("pc = 0x", 0) == 0) {
      cur->pc = static_cast<uint32_t>(std::stoul(line.substr(7), nullptr, 16));
      field = 1;
      continue;
    }
    size_t eq = line.find(" = 0x");
    if (field == 1 && eq != std::string::npos) {
      cur->cycles = std::stoull(line.substr(eq + 5), nullptr, 16);
      field = 2;
      continue;
    }
    if (line.size() > 6 && line[4] == ':' && line[5] == ' ') {
      uint32_t base = static_cast<uint32_t>(std::stoul(line.substr(0, 4), nullptr, 16));
      for (uint32_t i = 0; i < 16; i++) {
        size_t at = 7 + 3 * i;
        if (at + 2 > line.size() || base + i >= PIC16F1_DATA_BYTES) break;
        std::string cell = line.substr(at, 2);
        if (cell != "--") cur->mem[base + i] = static_cast<int>(std::stoul(cell, nullptr, 16));
      }
    }
  }
  return points;
}

bool is_skip(uint32_t w) { return (w >> 8) == 0x0B || (w >> 8) == 0x0F || (w >> 10) == 6 || (w >> 10) == 7; }

bool is_branch(uint32_t w) {
  return (w >> 11) == 4 || (w >> 11) == 5 || (w >> 9) == 0x19 || (w >> 8) == 0x34 || (w >= 0x0008 && w <= 0x000B);
}

// This core, stepped to the first instruction boundary at or after a cycle
// of gpsim's time.
struct core_runner_t {
  pic16f1_t* pic;
  int64_t adjust = 0;  // gpsim cycles minus this core's cycles
  int64_t skips = 0;
  int64_t entries = 0;
  bool in_handler = false;

  uint64_t gpsim_time() const { return static_cast<uint64_t>(static_cast<int64_t>(pic->cycle) + adjust); }

  // False when the steps stop taking cycles, so that the target is never
  // reached (each step takes at least one).
  bool run_to(uint64_t target) {
    uint64_t steps_left = target > gpsim_time() ? target - gpsim_time() + 1000 : 1000;
    while (gpsim_time() < target) {
      if (steps_left-- == 0) return false;
      uint32_t pc = pic->pc;
      uint32_t w = pic->program[pc];
      bool asleep = (pic->flags & PIC16F1_FLAG_ASLEEP) != 0;
      bool entry = !asleep && (pic->mem[PIC_INTCON] & PIC_INTCON_GIE) && pic16f1_interrupt_pending(pic);
      int64_t cycles = pic16f1_step(pic, static_cast<int64_t>(target - gpsim_time()));
      if (asleep) continue;
      if (w == 0x0009 && !entry) in_handler = false;
      if (entry) {
        in_handler = true;
        adjust -= 1;  // DIFF_INTERRUPT_ENTRY
        entries++;
      } else if (is_skip(w) && pic->pc == ((pc + 2) & 0x7FFF) && cycles == 1 &&
                 !is_branch(pic->program[(pc + 1) & 0x7FFF])) {
        adjust += 1;  // DIFF_SKIP_CYCLES
        skips++;
      }
    }
    return true;
  }
};

struct program_case_t {
  const char* name;
  uint64_t cycles;  // total run
};

const program_case_t programs[] = {
    {"arith", 1000000},    {"shifts", 1000000},     {"indirect", 1000000}, {"branches", 1000000},
    {"interrupts", 1000000}, {"banks", 1000000},    {"stack", 1000000},    {"control", 300000},
    {"timer0", 1000000},   {"timers", 1000000},
};

// Checkpoint spacing: a few short steps first (boundary behaviour of `step`),
// then long ones of uneven length.
std::vector<uint64_t> checkpoint_steps(uint64_t total) {
  std::vector<uint64_t> steps = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610};
  uint64_t sum = 0;
  for (uint64_t s : steps) sum += s;
  uint64_t n = 40009;
  while (sum < total) {
    steps.push_back(n);
    sum += n;
    n = n % 3 == 0 ? n + 7919 : n + 104;
  }
  return steps;
}

void compare_checkpoint(const char* name, size_t index, const pic16f1_t& pic, const core_runner_t& runner,
                        const gpsim_checkpoint_t& ref) {
  SCOPED_TRACE(std::string(name) + " checkpoint " + std::to_string(index) + " at gpsim cycle " +
               std::to_string(ref.cycles));
  ASSERT_EQ(runner.gpsim_time(), ref.cycles);
  ASSERT_EQ(pic.pc, ref.pc);
  const uint8_t* m = pic.mem;
  EXPECT_EQ(m[PIC_WREG], ref.mem[PIC_WREG]) << "W";
  EXPECT_EQ(m[PIC_STATUS] & 0x1F, ref.mem[PIC_STATUS] & 0x1F) << "STATUS";  // DIFF_STATUS_HIGH_BITS
  EXPECT_EQ(m[PIC_BSR], ref.mem[PIC_BSR]) << "BSR";
  EXPECT_EQ(m[PIC_PCLATH] & 0x7F, ref.mem[PIC_PCLATH] & 0x7F) << "PCLATH";  // DIFF_PCLATH_WIDTH
  for (int r = PIC_FSR0L; r <= PIC_FSR1H; r++) EXPECT_EQ(m[r], ref.mem[r]) << "FSR byte " << r;
  uint8_t gie_mask = runner.in_handler ? 0x7F : 0xFF;  // DIFF_GIE_IN_HANDLER
  EXPECT_EQ(m[PIC_INTCON] & gie_mask, ref.mem[PIC_INTCON] & gie_mask) << "INTCON";
  // DIFF_STACK: gpsim's pointer names the top entry, this core's the next
  // free one; an empty stack reads 0 here and 0 or 0x1F in gpsim.
  if (m[PIC_STKPTR] != 0) {
    EXPECT_EQ(m[PIC_STKPTR] - 1, ref.mem[PIC_STKPTR]) << "STKPTR";
    EXPECT_EQ(m[PIC_TOSL], ref.mem[PIC_TOSL]) << "TOSL";
    EXPECT_EQ(m[PIC_TOSH], ref.mem[PIC_TOSH]) << "TOSH";
  }
  if (runner.entries) {
    for (int r = PIC_STATUS_SHAD + 1; r <= PIC_STATUS_SHAD + 7; r++) {
      EXPECT_EQ(m[r], ref.mem[r]) << "shadow register " << r;
    }
  }
  int mismatches = 0;
  for (uint32_t bank = 0; bank < 13; bank++) {
    for (uint32_t offset = 0x20; offset < (bank == 0 ? 0x80u : 0x70u); offset++) {
      uint32_t a = bank * 128 + offset;
      if (ref.mem[a] < 0 || m[a] == ref.mem[a]) continue;
      if (++mismatches <= 8) {
        ADD_FAILURE() << "RAM 0x" << std::hex << a << ": core 0x" << int(m[a]) << ", gpsim 0x" << ref.mem[a];
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(m[PIC_TMR0], ref.mem[PIC_TMR0]) << "TMR0";
  // DIFF_PCON_RESET: the reset flags differ; the stack flags must agree.
  if (ref.mem[PIC_PCON] >= 0) {
    EXPECT_EQ(m[PIC_PCON] & ~0x0C, ref.mem[PIC_PCON] & ~0x0C) << "PCON";
  }
}

class Pic16f1Gpsim : public ::testing::TestWithParam<program_case_t> {};

TEST_P(Pic16f1Gpsim, AgreesAtEveryCheckpoint) {
  if (!have_tool("gpasm") || !have_tool("gpsim")) GTEST_SKIP() << "gpasm or gpsim not installed";
  const program_case_t& pc = GetParam();
  if (!std::ifstream(source_dir() + "/core/lp_board/tests/gpsim/" + pc.name + ".asm"))
    GTEST_SKIP() << "no gpsim programs under " << source_dir() << " (VL_SOURCE_DIR names the source folder)";
  char dir_template[] = "/tmp/vl_pic16f1_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  std::string dir = dir_template;
  std::string src = source_dir() + "/core/lp_board/tests/gpsim/" + pc.name + ".asm";
  std::string base = dir + "/" + pc.name;
  std::string cmd = "cd '" + source_dir() + "/core/lp_board/tests/gpsim' && timeout 60 gpasm -p 16f1788 -o '" +
                    base + ".hex' '" + pc.name + ".asm' >'" + base + ".asmlog' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_text(base + ".asmlog");

  std::vector<uint64_t> steps = checkpoint_steps(pc.cycles);
  {
    std::ofstream script(base + ".cmd");
    // gpsim stops at a reset by default, so its `step` would end in front of
    // a RESET instruction and count no cycle for it.
    script << "p16f1788.BreakOnReset = false\n";
    for (uint64_t s : steps) script << "step " << s << "\necho CHECKPOINT\npc\ncycles\ndump r\n";
    script << "quit\n";
  }
  // gpsim gets a time limit of its own: a command it does not finish would
  // otherwise hold the test until CTest ends it, with no message.
  cmd = "timeout 120 gpsim -i -p pic16f1788 '" + base + ".hex' -c '" + base + ".cmd' </dev/null >'" + base + ".out' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "gpsim failed or ran out of time: " << read_text(base + ".out").substr(0, 2000);
  std::vector<gpsim_checkpoint_t> refs = parse_gpsim(read_text(base + ".out"));
  ASSERT_EQ(refs.size(), steps.size()) << read_text(base + ".out").substr(0, 2000);
  ASSERT_GE(refs.back().cycles, pc.cycles);

  auto pic = std::make_unique<pic16f1_t>();
  pic16f1_build(pic.get(), nullptr);
  ASSERT_TRUE(load_hex(base + ".hex", pic->program));
  core_runner_t runner{pic.get()};
  for (size_t i = 0; i < steps.size(); i++) {
    // gpsim's `step N` stops at an instruction boundary near N more cycles
    // (an FSR read of program memory counts once there); this core runs to
    // the same cycle and must find a boundary there too.
    ASSERT_TRUE(runner.run_to(refs[i].cycles))
        << pc.name << ": the core stopped taking cycles before gpsim cycle " << refs[i].cycles << " (pc 0x"
        << std::hex << pic->pc << ")";
    compare_checkpoint(pc.name, i, *pic, runner, refs[i]);
    if (HasFatalFailure() || testing::Test::HasFailure()) break;
  }
  if (testing::Test::HasFailure()) {
    std::fprintf(stderr, "differences the comparison accounts for (this core / gpsim):\n");
    for (const known_difference_t& d : known_differences)
      std::fprintf(stderr, "  %s: %s / %s\n", d.what, d.this_core, d.gpsim);
  }
  std::string rm = "rm -rf '" + dir + "'";
  (void)std::system(rm.c_str());
}

INSTANTIATE_TEST_SUITE_P(Programs, Pic16f1Gpsim, ::testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<program_case_t>& info) { return std::string(info.param.name); });

}  // namespace

#else

TEST(Pic16f1Gpsim, AgreesAtEveryCheckpoint) { GTEST_SKIP() << "the gpsim comparison runs in native builds only"; }

#endif
