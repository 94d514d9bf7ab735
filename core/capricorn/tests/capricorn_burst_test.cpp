// The HP-75's burst slot against its slot-4 calls: the same program run
// through sim_advance (bursts) and one slot-4 call at a time must leave the
// same registers, memory, countdowns and cycle counts, and hand the same
// display changes over at the same cycle counts. The program runs a routine
// in RAM that rewrites its own literal, switches the ROM window's page from
// code inside the window, and (in one row) sends HP-IL frames that a link
// answers only between slices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/capricorn_asm.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/debug/breakpoint.h"
#include "core/sim/sim.h"
#include "core/testsupport/handover_log.h"

namespace {

std::string program_text(bool hpil) {
  return std::string(R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
loop: LDM R40,=1,2,3,4,5,6,7,8
      ADM R40,R50
      ICB R20
      JNZ skip
wrap: DCM R22
skip: STMD R40,=8200H
      LDMD R50,=8200H
      STBD R20,=834BH
      JSB =8400H
      STBD R22,=0FF30H
      JSB =6000H
)") + (hpil ? "      STBD R20,=0FF12H\n" : "") +
         R"(
      BCD
      ADM R26,=1,0
      BIN
      JMP loop
)";
}

// At 8400: DRP R32; LDB R32,=n; ICB R32; STBD R32,=8402H (its own n); RTN.
const uint8_t ram_routine[] = {0x5A, 0xA8, 0x00, 0x88, 0xB2, 0x02, 0x84, 0x9E};

// Page 30 at 6000: DRP R22; STBD R22,=0FF32H, which puts page 32 in the
// window, whose 6004 runs next: DRP R35; ICB R35; RTN. Page 30's own 6004
// (DRP R34; ICB R34; RTN) never runs.
struct pages_t {
  uint8_t a[HP75_BANK_SIZE] = {};
  uint8_t b[HP75_BANK_SIZE] = {};
  pages_t() {
    const uint8_t a_code[] = {0x52, 0xB2, 0x32, 0xFF, 0x5C, 0x88, 0x9E};
    const uint8_t b_code[] = {0x00, 0x00, 0x00, 0x00, 0x5D, 0x88, 0x9E};
    memcpy(a, a_code, sizeof a_code);
    memcpy(b, b_code, sizeof b_code);
  }
};

const pages_t pages;

// A link that keeps every frame until the test answers it.
bool keep_frame(void* context, hpil_frame_t) {
  ++*(int*)context;
  return true;
}

struct side_t {
  sim_t* sim = nullptr;
  hp75_machine_t* m = nullptr;
  int frames = 0;
  std::vector<handover_t> handovers;
  ~side_t() {
    if (sim) sim_quit(sim);
  }
};

void record_handover(void* data, int count, const uint64_t* words) {
  side_t* s = (side_t*)data;
  s->handovers.push_back({s->sim->cycle_count, std::vector<uint64_t>(words, words + count)});
}

bool open_side(side_t* s, const std::vector<uint8_t>& image, bool hpil) {
  s->sim = hp75_test_sim(image);
  s->m = capricorn_machine(s->sim);
  if (!s->m) return false;
  for (size_t i = 0; i < sizeof ram_routine; i++) hp75_debug_write(s->m, (uint16_t)(0x8400 + i), ram_routine[i]);
  s->m->pages[0] = {0x30, pages.a};
  s->m->pages[1] = {0x32, pages.b};
  s->m->page_count = 2;
  if (hpil) hp75_port_attach(s->m, keep_frame, &s->frames);
  s->sim->display_callback = record_handover;
  s->sim->display_data = s;
  return true;
}

void expect_same_state(const side_t* x, const side_t* y) {
  const hp75_machine_t *a = x->m, *b = y->m;
  ASSERT_EQ(memcmp(a->r, b->r, sizeof a->r), 0);
  ASSERT_EQ(memcmp(a->ram, b->ram, sizeof a->ram), 0);
  ASSERT_EQ(memcmp(a->hpil, b->hpil, sizeof a->hpil), 0);
  ASSERT_EQ(a->arp, b->arp);
  ASSERT_EQ(a->drp, b->drp);
  ASSERT_EQ(a->e, b->e);
  ASSERT_EQ(a->flags, b->flags);
  ASSERT_EQ(a->window, b->window);
  ASSERT_EQ(a->instructions, b->instructions);
  ASSERT_EQ(a->batch_countdown, b->batch_countdown);
  ASSERT_EQ(a->step_countdown, b->step_countdown);
  ASSERT_EQ(a->poll_countdown, b->poll_countdown);
  ASSERT_EQ(a->hpil_in_flight, b->hpil_in_flight);
  ASSERT_EQ(a->awake, b->awake);
  ASSERT_EQ(x->frames, y->frames);
  ASSERT_EQ(x->sim->cycle_count, y->sim->cycle_count);
}

struct row_t {
  const char* name;
  bool hpil;
  std::vector<uint32_t> breakpoints;  // never reached: 1F0 by the loop, in RAM and in the window
};

TEST(CapricornBurst, MatchesSlot4Calls) {
  const row_t rows[] = {
      {"batches", false, {}},
      {"one instruction per call", false, {0x1F0, 0x8410, 0x6010}},
      {"frames in flight", true, {}},
      {"frames in flight, one per call", true, {0x1F0}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> image;
    ASSERT_TRUE(hp75_test_rom(program_text(row.hpil), &image));
    side_t x, y;
    ASSERT_TRUE(open_side(&x, image, row.hpil));
    ASSERT_TRUE(open_side(&y, image, row.hpil));
    for (uint32_t a : row.breakpoints)
      for (side_t* s : {&x, &y}) sim_set_breakpoint(s->sim, a);
    sim_start(x.sim);
    test_run_slices(
        400000, row.hpil ? 11 : 5,
        [&](int64_t slice) {
          sim_advance(x.sim, slice);
          for (int64_t i = 0; i < slice; i++) y.sim->ops->execute_cycle(y.sim);
        },
        [&](uint32_t) {
          expect_same_state(&x, &y);
          if (testing::Test::HasFatalFailure()) return false;
          for (side_t* s : {&x, &y})
            if (s->m->hpil_in_flight) hp75_port_deliver(s->m, s->m->hpil_frame_sent);
          return true;
        });
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(x.sim->debugger_stops, 0u);
    EXPECT_TRUE(sim_running(x.sim));
    ASSERT_GT(x.handovers.size(), 10u);
    ASSERT_EQ(x.handovers.size(), y.handovers.size());
    for (size_t i = 0; i < x.handovers.size(); i++) ASSERT_TRUE(x.handovers[i] == y.handovers[i]) << "hand-over " << i;
    // At the top of the loop, the RAM routine's count (its own literal) and
    // the count of the page switched in keep step with the loop's.
    if (x.m->hpil_in_flight) hp75_port_deliver(x.m, x.m->hpil_frame_sent);
    sim_set_breakpoint(x.sim, 0x104);
    sim_advance(x.sim, 100000);
    ASSERT_EQ(hp75_pc(x.m), 0x104);
    EXPECT_GT(x.m->instructions, row.hpil ? 500u : 20000u);
    EXPECT_EQ(x.m->r[032], x.m->r[020]);
    EXPECT_EQ(hp75_byte(x.m, 0x8402), x.m->r[020]);
    EXPECT_EQ(x.m->r[035], x.m->r[020]);
    EXPECT_EQ(x.m->r[034], 0);
    if (row.hpil) {
      EXPECT_GT(x.frames, 100);
    }
  }
}

// A breakpoint the program reaches stops the run before that instruction,
// in ROM, in the RAM routine (also right after a prefix) and in the page
// switched in under the window;
// one on the word that runs once every 256 passes (when R20 wraps) only
// then, after the run went in and out of its block many times.
TEST(CapricornBurst, BreakpointsStopBeforeTheInstruction) {
  std::vector<uint8_t> image;
  capricorn_program_t program;
  ASSERT_TRUE(hp75_test_rom(program_text(false), &image, &program));
  const uint32_t wrap = program.labels.at("wrap");
  // 8401 follows the prefix DRP R32.
  for (uint32_t address : {0x104u, 0x8401u, 0x8403u, 0x6004u, wrap}) {
    SCOPED_TRACE(address);
    side_t x;
    ASSERT_TRUE(open_side(&x, image, false));
    sim_set_breakpoint(x.sim, address);
    sim_start(x.sim);
    sim_advance(x.sim, 100000);
    EXPECT_FALSE(sim_running(x.sim));
    EXPECT_EQ(hp75_pc(x.m), address);
    EXPECT_EQ(x.sim->debugger_stops, 1u);
    // On its first pass: every 500 calls the slot-4 call's own test would
    // catch it by chance too.
    if (address != wrap) {
      EXPECT_LT(x.m->instructions, 100u);
    }
    if (address == 0x6004) {
      EXPECT_EQ(x.m->window, pages.b);
    }
    if (address == wrap) {
      EXPECT_EQ(x.m->r[020], 0);
      EXPECT_EQ(x.m->r[035], 255);
    }
  }
}

// Breakpoints set while the run goes on one instruction per call: one on an
// instruction of the loop that the runs before never met, set after many
// calls with a breakpoint beside the loop, stops the run there; cleared
// again, the run goes on.
TEST(CapricornBurst, BreakpointSetDuringARunStopsIt) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(hp75_test_rom(program_text(false), &image));
  side_t x;
  ASSERT_TRUE(open_side(&x, image, false));
  sim_set_breakpoint(x.sim, 0x1F0);
  sim_start(x.sim);
  sim_advance(x.sim, 20000);
  ASSERT_TRUE(sim_running(x.sim));
  const uint64_t set_at = x.m->instructions;
  sim_set_breakpoint(x.sim, 0x104);
  sim_advance(x.sim, 20000);
  EXPECT_FALSE(sim_running(x.sim));
  EXPECT_EQ(hp75_pc(x.m), 0x104);
  EXPECT_LT(x.m->instructions, set_at + 100);  // on the next pass
  sim_clear_breakpoints_at(x.sim, 0x104);
  const uint64_t before = x.m->instructions;
  sim_start(x.sim);
  sim_advance(x.sim, 20000);
  EXPECT_TRUE(sim_running(x.sim));
  EXPECT_GT(x.m->instructions, before + 10000);
}

}  // namespace
