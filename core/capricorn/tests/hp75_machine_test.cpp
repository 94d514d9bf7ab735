// The HP-75 machine on a synthetic system ROM: display, keys, the run loop's
// call pattern, sleep and power-on; and the ROM folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "core/capricorn/hp75_run.h"
#include "core/capricorn/hp75_state.h"
#include "core/capricorn/testsupport/capricorn_asm.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/sim/sim.h"

namespace {

// Shows READY with the cursor after it, enables the keyboard interrupt and
// light-sleeps; the key handler stores the key register at 8400.
const char* const ready_rom = R"(
      .org 0
      .word start
      .org 4
      .word keyint
      .org 0x100
start: LDM R6,=9000H
      LDM R20,=50H,52H ; STMD R20,=0FFFCH    // R at column 0
      LDM R20,=4FH,45H ; STMD R20,=0FFFCH    // E
      LDM R20,=4EH,41H ; STMD R20,=0FFFCH    // A
      LDM R20,=4DH,44H ; STMD R20,=0FFFCH    // D
      LDM R20,=4CH,59H ; STMD R20,=0FFFCH    // Y
      LDM R20,=82E6H ; STMD R20,=82E4H       // window start 0
      LDM R20,=82EBH ; STMD R20,=82E2H       // cursor at column 5
      LDB R22,=1 ; STBD R22,=82DCH           // cursor on
      STBD R22,=82DBH                        // insert shape
      LDB R22,=2 ; STBD R22,=0FF02H          // keyboard interrupt enabled
      STBD R22,=0FF00H                       // global interrupt enable
sleep: LDB R22,=60H ; STBD R22,=0FF82H       // light sleep
      JMP sleep
keyint: LDMD R24,=0FF02H                     // status, then the key
      STBD R25,=8400H
      ICB R26
      STBD R26,=8401H
      RTN
)";

// Fixture that runs the ROM above in a full simulator. It owns sim; m is the machine obtained from
// it and is not released separately. Tests call settle() first, so that the display is written and
// the processor light-sleeps, then change m directly and make more execute_cycle calls to see the
// effect.
struct ready_t {
  sim_t* sim = nullptr;
  hp75_machine_t* m = nullptr;
  ready_t() {
    std::vector<uint8_t> image;
    // A fatal ASSERT cannot stand in a constructor, because it returns a value-less result from
    // the function; a failed assembly is recorded and construction goes on.
    EXPECT_TRUE(hp75_test_rom(ready_rom, &image));
    sim = hp75_test_sim(image);
    m = capricorn_machine(sim);
  }
  ~ready_t() { sim_quit(sim); }
  // Slot-4 calls until n of them returned true or the limit ran out.
  int calls_until_run(int limit = 5000) {
    // Counting starts at 1, so the result includes the call that returned true. -1 means that
    // limit calls all returned false, which is why callers test for a value above 0.
    for (int i = 1; i <= limit; i++)
      if (sim->ops->execute_cycle(sim)) return i;
    return -1;
  }
  // 3000 calls span six of the 500-call service intervals that the batch test below measures. That
  // is enough for the start-up code to reach its sleep loop, or for one queued key to reach its
  // handler.
  void settle() {
    for (int i = 0; i < 3000; i++) sim->ops->execute_cycle(sim);
  }
  // 40 bytes hold the 32 columns and the terminator. The comparison with READY also relies on the
  // blanks after the text being left out.
  std::string text() {
    char t[40];
    capricorn_display_text(sim, t, sizeof t);
    return t;
  }
};

TEST(Hp75Machine, ShowsReadyAndSleeps) {
  ready_t t;
  t.settle();
  EXPECT_EQ(t.text(), "READY");
  hp75_display_t d;
  EXPECT_TRUE(capricorn_read_display(t.sim, &d));
  EXPECT_EQ(d.cursor, 5);
  EXPECT_EQ(d.cursor_shape, 1);
  EXPECT_EQ(d.text[32], 0);
  // RAM starts at 8000, so this is address 834B. All of 1A comes back as the status, while the
  // annunciators keep only 0A: bit 4 is dropped.
  t.m->ram[0x34B] = 0x1A;
  capricorn_read_display(t.sim, &d);
  EXPECT_EQ(d.status, 0x1A);
  EXPECT_EQ(d.annunciators, 0x0A);  // ERROR and PRGM
  // Only the flag changes; the display contents and the cursor cells in RAM stay as they were. The
  // blank text and cursor -1 therefore come from the deep-sleep check in the read itself.
  t.m->deep_sleep = 1;
  capricorn_read_display(t.sim, &d);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.annunciators, 0);
  EXPECT_EQ(d.cursor, -1);
  EXPECT_EQ(std::string((const char*)d.text, 32), std::string(32, ' '));
  t.m->deep_sleep = 0;
  // Both values are the ROM's doing: its write of 60 to FF82 set light_sleep, and its write to
  // FF00 enabled interrupts.
  EXPECT_EQ(t.m->light_sleep, 1);
  EXPECT_EQ(t.m->interrupts, 1u);
  EXPECT_TRUE(capricorn_waiting(t.sim));
  EXPECT_GE(t.sim->display_words[0], 1u);  // the poll handed the change over
}

TEST(Hp75Machine, BatchOfFiveHundredEveryFiveHundredCalls) {
  ready_t t;
  t.settle();
  t.m->light_sleep = 0;  // awake in its sleep loop: every service runs a batch
  // settle() leaves the call counter at an unknown phase. Running up to the next batch lines the
  // test up, so that exactly 499 idle calls must follow before the 500th runs.
  int first = t.calls_until_run();
  ASSERT_GT(first, 0);
  uint64_t before = t.m->instructions;
  for (int i = 0; i < 499; i++) EXPECT_FALSE(t.sim->ops->execute_cycle(t.sim)) << i;
  // The batch that just ran went through the ROM's sleep loop and set light_sleep again. Without
  // clearing it here, the 500th call would find the processor asleep.
  t.m->light_sleep = 0;
  EXPECT_TRUE(t.sim->ops->execute_cycle(t.sim));
  EXPECT_GT(t.m->instructions, before);
}

TEST(Hp75Machine, BreakpointMakesEveryCallOneInstruction) {
  ready_t t;
  t.settle();
  // The count alone switches to single steps; the test sets no breakpoint address.
  t.sim->breakpoint_count = 1;
  t.m->light_sleep = 0;
  ASSERT_GT(t.calls_until_run(), 0);
  for (int i = 0; i < 20; i++) {
    // Read again on each pass, since the check is an increase of exactly one per call, not a
    // total.
    uint64_t before = t.m->instructions;
    if (!t.sim->ops->execute_cycle(t.sim)) break;  // the step count ran out at a sleep
    EXPECT_EQ(t.m->instructions, before + 1);
  }
  t.sim->breakpoint_count = 0;
}

TEST(Hp75Machine, KeyHandlerStoresTheKeyCode) {
  ready_t t;
  t.settle();
  sim_event(t.sim, t.sim->first_chip, EVENT_KEY, 65, 1, nullptr);
  t.settle();
  // Key number 65 arrives as 65 * 2 + 1 = 131. The handler's two-byte load from FF02 puts the
  // status in R24 and the key in R25, and R25 is stored at 8400, which is ram[0x400].
  EXPECT_EQ(t.m->ram[0x400], 65 * 2 + 1);
  EXPECT_EQ(t.m->ram[0x401], 1);  // the handler ran once
  EXPECT_EQ(hp75_io(t.m, 2) & 0x20, 0);  // its read released the key
  // These two bits are active low: set means the modifier is up. The shift test below gets 08 from
  // the same mask, bit 2 being clear.
  EXPECT_EQ(hp75_io(t.m, 2) & 0x0C, 0x0C);  // neither SHIFT nor CTL
  EXPECT_EQ(t.m->light_sleep, 1);
}

TEST(Hp75Machine, KeyWaitsWhileThePreviousIsUnread) {
  ready_t t;
  t.settle();
  // Bit 5 marks a delivered key that the program has not read. Setting it by hand blocks delivery,
  // so key 10 has to stay in the queue.
  hp75_io(t.m, 2) |= 0x20;
  capricorn_press_key(t.sim, 10, false, false);
  t.settle();
  EXPECT_FALSE(hp75_fifo_empty(t.m));
  // Clearing the bit stands in for the program's read of FF02. The waiting key may now go through
  // and arrives as 10 * 2 + 1 = 21.
  hp75_io(t.m, 2) &= (uint8_t)~0x20;
  t.m->batch_countdown = 0;
  t.settle();
  EXPECT_TRUE(hp75_fifo_empty(t.m));
  EXPECT_EQ(t.m->ram[0x400], 21);
}

TEST(Hp75Machine, ShiftLatchGoesWithTheNextKey) {
  ready_t t;
  t.settle();
  sim_event(t.sim, t.sim->first_chip, EVENT_KEY, 128, 1, nullptr);
  // 128 and 131 answer for the same latch; 129 has one of its own.
  EXPECT_TRUE(capricorn_modifier_active(t.sim, 128));
  EXPECT_TRUE(capricorn_modifier_active(t.sim, 131));
  EXPECT_FALSE(capricorn_modifier_active(t.sim, 129));
  // The ordinary key uses the latch up at once, and the modifier moves into that key's queue
  // entry. It must be kept there because delivery comes later, when the latch is already off.
  sim_event(t.sim, t.sim->first_chip, EVENT_KEY, 65, 1, nullptr);
  EXPECT_FALSE(capricorn_modifier_active(t.sim, 128));
  // The next line reads the entry at fifo_head, which only means something while the queue holds a
  // key; hence ASSERT. It must also come before settle(), which drains the queue.
  ASSERT_FALSE(hp75_fifo_empty(t.m));
  EXPECT_TRUE(t.m->fifo[t.m->fifo_head] & HP75_KEY_SHIFT);
  t.settle();
  EXPECT_EQ(hp75_io(t.m, 2) & 0x0C, 0x08);  // SHIFT down: bit 2 clear
  sim_event(t.sim, t.sim->first_chip, EVENT_KEY, 129, 1, nullptr);
  sim_event(t.sim, t.sim->first_chip, EVENT_KEY, 129, 1, nullptr);
  EXPECT_FALSE(capricorn_modifier_active(t.sim, 129));  // a second click unlatches
}

TEST(Hp75Machine, KeyFifoHoldsSixtyThree) {
  ready_t t;
  t.settle();
  t.m->interrupts = 0;  // nothing drains it
  // One more key than fits: 64 are offered and 63 stay. The last one is dropped without disturbing
  // those before it.
  for (int i = 1; i <= 64; i++) capricorn_queue_key(t.sim, 'a');
  // Adding HP75_KEY_FIFO before the modulo keeps the distance positive once the tail has wrapped.
  // With tail 2 and head 5 the count is HP75_KEY_FIFO - 3.
  int count = (int)((t.m->fifo_tail + HP75_KEY_FIFO - t.m->fifo_head) % HP75_KEY_FIFO);
  EXPECT_EQ(count, 63);
  capricorn_queue_key(t.sim, 0);
  capricorn_queue_key(t.sim, -5);
  EXPECT_EQ((int)((t.m->fifo_tail + HP75_KEY_FIFO - t.m->fifo_head) % HP75_KEY_FIFO), 63);
}

TEST(Hp75Machine, TypedCharacterGoesToTheKeyBuffer) {
  ready_t t;
  t.settle();
  capricorn_queue_key(t.sim, 'Q');
  t.settle();
  // A typed character bypasses the key register: its code goes to 835F, and bit 0 of 8284 marks
  // the buffer as full. This ROM does not clear that bit, so the buffer stays busy for the rest of
  // the test.
  EXPECT_EQ(t.m->ram[0x35F], 'Q');
  EXPECT_EQ(t.m->ram[0x284] & 1, 1);
  capricorn_queue_key(t.sim, 'W');  // busy: it waits
  t.settle();
  EXPECT_FALSE(hp75_fifo_empty(t.m));
  // Drops the waiting W, so that the key queued next is at the head and the queue can end up
  // empty.
  hp75_fifo_clear(t.m);
  capricorn_queue_key(t.sim, 128);  // ATTN is taken while busy
  t.settle();
  EXPECT_EQ(t.m->ram[0x35F], 128);
  EXPECT_TRUE(hp75_fifo_empty(t.m));
}

TEST(Hp75Machine, PowerOnKeepsTheIoPageButItsPowerBits) {
  ready_t t;
  t.settle();
  t.m->deep_sleep = 1;
  t.m->light_sleep = 0;
  // 7 is odd, so the 256 values are all different and a byte that changed or moved shows up.
  // Register 02 gets 11, register 80 gets 83 and register 82 gets 91.
  for (int i = 0; i < 256; i++) hp75_io(t.m, i) = (uint8_t)(i * 7 + 3);
  uint8_t before[256];
  // Copies the whole page from its first byte, which relies on hp75_io returning a reference into
  // 256 contiguous bytes.
  memcpy(before, &hp75_io(t.m, 0), 256);
  capricorn_queue_key(t.sim, 'x');  // typing while off does nothing
  sim_event(t.sim, t.sim->first_chip, EVENT_KEY, 65, 1, nullptr);
  EXPECT_TRUE(hp75_fifo_empty(t.m));
  EXPECT_EQ(t.m->deep_sleep, 1);
  // Key 112 powers the machine on, whereas key 65 just above left it asleep. Execution starts at
  // 100, the address in the ROM's first word.
  sim_event(t.sim, t.sim->first_chip, EVENT_KEY, 112, 1, nullptr);
  EXPECT_EQ(t.m->deep_sleep, 0);
  EXPECT_EQ(hp75_pc(t.m), 0x100);
  for (int i = 0; i < 256; i++) {
    uint8_t want = before[i];
    // Power-on clears bit 4 here: 11 becomes 01.
    if (i == 0x02) want &= (uint8_t)~0x10;
    // Bits 6 and 5 are forced to 01 and the others kept: 91 & 9F is 91, and with 20 added B1.
    if (i == 0x82) want = (uint8_t)((want & 0x9F) | 0x20);
    EXPECT_EQ(hp75_io(t.m, i), want) << std::hex << i;
  }
  // The comparator status is taken from the preserved byte at FF80, here 83.
  EXPECT_EQ(t.m->comparator_status, before[0x80]);
  t.m->deep_sleep = 1;
  // As a typed character 128 is ATTN, while as an EVENT_KEY number it is the shift latch; the two
  // numberings must not be mixed.
  capricorn_queue_key(t.sim, 128);  // typed ATTN powers on too
  EXPECT_EQ(t.m->deep_sleep, 0);
}

TEST(Hp75Machine, CursorColumnFollowsTheWindow) {
  ready_t t;
  t.settle();
  // Pointers are given relative to the line buffer at 82E6. The column is cursor minus window and
  // shows only from 0 to 31: 40 - 16 = 24, but 40 - 0 and 32 - 0 are off the display. A window
  // start of 65 is not used and counts as 0, so cursor 3 is at column 3.
  struct row_t {
    uint16_t window, cursor;
    int column;
  } rows[] = {{0x82E6 + 16, 0x82E6 + 40, 24}, {0x82E6, 0x82E6 + 40, -1}, {0x82E6, 0x82E6 + 31, 31},
              {0x82E6, 0x82E6 + 32, -1},      {0x82E6 + 65, 0x82E6 + 3, 3}};
  for (const row_t& r : rows) {
    // The pointers lie low byte first: the window start at 82E4 and the cursor at 82E2.
    t.m->ram[0x2E4] = (uint8_t)r.window;
    t.m->ram[0x2E5] = (uint8_t)(r.window >> 8);
    t.m->ram[0x2E2] = (uint8_t)r.cursor;
    t.m->ram[0x2E3] = (uint8_t)(r.cursor >> 8);
    hp75_display_t d;
    capricorn_read_display(t.sim, &d);
    EXPECT_EQ(d.cursor, r.column) << r.window - 0x82E6 << " " << r.cursor - 0x82E6;
  }
  // 82DC switches the cursor off. The pointers still hold the last row, which gave column 3, so
  // the -1 comes from this byte.
  t.m->ram[0x2DC] = 0;
  hp75_display_t d;
  capricorn_read_display(t.sim, &d);
  EXPECT_EQ(d.cursor, -1);
}

// --- without ROMs, and the ROM folder ---

sim_t* sim_for(const std::string& definition_path, double rate = 0.0768) {
  sim_t* sim = sim_alloc(ARCH_CAPRICORN, capricorn_processor_ops());
  // The rate and the path have to be in place before new_processor, which works out the
  // instruction time and looks for the ROMs beside the definition.
  sim->instruction_rate_us = rate;
  // A heap copy, because callers pass temporary strings that are gone after the call.
  sim->definition_path = strdup(definition_path.c_str());
  sim->ops->new_processor(sim);
  return sim;
}

void free_sim(sim_t* sim) { sim_quit(sim); }

TEST(Hp75Roms, MissingRomsSayWhyOnTheDisplay) {
  sim_t* sim = sim_for("/nonexistent-hp75/75c.xml", 0);
  hp75_display_t d;
  EXPECT_FALSE(capricorn_read_display(sim, &d));
  // The message has 30 characters and is padded to the full 32 columns.
  EXPECT_EQ(std::string((const char*)d.text, 32), "HP-75 ROMs missing (roms/hp75)  ");
  EXPECT_EQ(d.cursor, -1);
  rom_word_t w;
  // One address each in the system ROM, the ROM window and the I/O page: without ROMs none of them
  // can be read.
  for (uint32_t a : {0u, 0x6000u, 0xFF00u}) EXPECT_FALSE(sim->ops->read_rom(sim, 0, a, &w));
  EXPECT_FALSE(sim->ops->execute_cycle(sim));
  uint32_t pc;
  EXPECT_FALSE(sim->ops->code_address(sim, &pc));
  char text[64];
  disasm_args_t args{};
  EXPECT_FALSE(sim->ops->disassemble(sim, &args, text, sizeof text));
  // The state layout has the same size whether or not ROMs were found.
  EXPECT_EQ(sim->ops->get_max_ram_addr(sim), 128951);
  EXPECT_TRUE(sim->ops->get_ram_address_present(sim, 38581));
  EXPECT_FALSE(sim->ops->get_ram_address_present(sim, 38582));
  // A rate of 0 gives the default of 10 microseconds per instruction, not a time of zero.
  EXPECT_DOUBLE_EQ(capricorn_machine(sim)->seconds_per_instruction, 0.00001);
  free_sim(sim);
}

// Temporary folder for ROM files, removed with everything in it when the test ends. The object's
// address and the test's name go into the folder name, so that tests running at the same time do
// not share one.
struct folder_t {
  std::filesystem::path dir;
  folder_t() {
    dir = std::filesystem::temp_directory_path() / ("vl_hp75_" + std::to_string((uintptr_t)this) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  ~folder_t() { std::filesystem::remove_all(dir); }
  // The name may contain a subfolder, but that folder must exist already, since opening a stream
  // does not create it. The stream closes on return, so the bytes are on disk before a simulator
  // reads them.
  void file(const std::string& name, size_t size, uint8_t fill = 0) {
    std::ofstream out(dir / name, std::ios::binary);
    std::vector<char> bytes(size, (char)fill);
    out.write(bytes.data(), (std::streamsize)bytes.size());
  }
  // No such file is created; the path is needed only for the folder it names.
  std::string definition() { return (dir / "75c.xml").string(); }
};

TEST(Hp75Roms, SystemRomMustBe32K) {
  folder_t f;
  f.file("SYSROM_D.BIN", 24576);
  sim_t* sim = sim_for(f.definition());
  hp75_display_t d;
  capricorn_read_display(sim, &d);
  // Compares just the 27 characters of the message and leaves out the padding.
  EXPECT_EQ(std::string((const char*)d.text, 27), "HP-75 system ROM unreadable");
  free_sim(sim);
}

TEST(Hp75Roms, RomFolderBesideTheDefinitionAndItsPages) {
  folder_t f;
  std::filesystem::create_directories(f.dir / "roms");
  {
    // The block ends before the simulator starts, which closes both streams and writes out their
    // buffers.
    std::ofstream out(f.dir / "roms" / "SYSROM_D.BIN", std::ios::binary);
    std::vector<char> bytes(32768, 0);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    std::ofstream alt(f.dir / "roms" / "ALTROM1D.BIN", std::ios::binary);
    std::vector<char> page(8192, 0x11);
    alt.write(page.data(), (std::streamsize)page.size());
  }
  sim_t* sim = sim_for(f.definition());
  hp75_machine_t* m = capricorn_machine(sim);
  ASSERT_TRUE(m->up);
  EXPECT_EQ(hp75_byte(m, 0x6000), 0x11);  // page 46 in the window
  rom_word_t w = 0;
  EXPECT_TRUE(sim->ops->read_rom(sim, 0, 0x6000, &w));
  EXPECT_EQ(w, 0x11);
  // 65536 is the first address beyond the 16-bit space and must not wrap round to 0.
  EXPECT_FALSE(sim->ops->read_rom(sim, 0, 65536, &w));
  free_sim(sim);
}

TEST(Hp75Roms, PageIdsOfPortModules) {
  hp75_machine_t* m = hp75_test_bare();
  std::vector<uint8_t> k16(16384), k8(8192);
  ASSERT_TRUE(hp75_add_module(m, k16.data(), k16.size(), 1, "A.BIN", nullptr, 0));
  ASSERT_TRUE(hp75_add_module(m, k16.data(), k16.size(), 2, "B.BIN", nullptr, 0));
  ASSERT_TRUE(hp75_add_module(m, k8.data(), k8.size(), 3, "C.BIN", nullptr, 0));
  hp75_build_pages(m);
  // Each 8 KB page takes an even id. The first 16 KB module gets 30 and 32, the second 34 and 36,
  // and the 8 KB module 38; pages[1] is thus the second half of A.BIN.
  EXPECT_EQ(m->modules[0].first_page, 0x30);
  EXPECT_EQ(m->modules[1].first_page, 0x34);
  EXPECT_EQ(m->modules[2].first_page, 0x38);
  EXPECT_EQ(m->pages[1].id, 0x32);
  EXPECT_EQ(m->pages[3].id, 0x36);
  hp75_free_modules(m);
  // Ids 30 to 44 taken: the next is 4A, then 4C, then 50.
  for (int i = 0; i < 12; i++) ASSERT_TRUE(hp75_add_module(m, k8.data(), k8.size(), 1, "P.BIN", nullptr, 0));
  hp75_build_pages(m);
  // Index 10 is the eleventh 8 KB module: 30 + 2 * 10 = 44 hex. The twelfth has to skip ahead.
  EXPECT_EQ(m->modules[10].first_page, 0x44);
  EXPECT_EQ(m->modules[11].first_page, 0x4A);
  hp75_free_modules(m);
  char msg[120];
  // Three sizes around the rule: a short 8 KB image, one byte more than 32 KB, and 12 KB, which is
  // between two permitted sizes.
  std::vector<uint8_t> odd(8000), big(32769), k12(12288);
  EXPECT_TRUE(hp75_add_module(m, odd.data(), odd.size(), 1, "ODD.BIN", msg, sizeof msg));  // padded to 8 KB
  EXPECT_EQ(m->modules[0].kb, 8);
  EXPECT_FALSE(hp75_add_module(m, big.data(), big.size(), 1, "BIG.BIN", msg, sizeof msg));
  EXPECT_STREQ(msg, "An HP-75 module must be 8, 16, 24 or 32 KB: BIG.BIN");
  EXPECT_FALSE(hp75_add_module(m, k12.data(), k12.size(), 1, "K12.BIN", msg, sizeof msg));
  hp75_free_modules(m);
  // The modules go first, because their images are reached through m.
  free(m);
}

TEST(Hp75Roms, StateFilePortNamesArePlainNamesInTheRomFolder) {
  struct row_t {
    const char* name;
    // A name with a separator, a colon or two dots is refused, even where the dots are inside it
    // as in A..B, and so is an empty one.
    bool plain;
  } rows[] = {{"MATH.BIN", true}, {"../MATH.BIN", false}, {"/etc/passwd", false}, {"roms/MATH.BIN", false},
              {"C:MATH.BIN", false}, {"\\\\server\\x.bin", false}, {"..", false}, {"", false}, {"A..B", false}};
  for (const row_t& r : rows) EXPECT_EQ(hp75_plain_module_name(r.name), r.plain) << r.name;

  folder_t f;
  f.file("SYSROM_D.BIN", 32768);
  f.file("MATH.BIN", 8192, 0x22);
  std::filesystem::create_directories(f.dir / "sub");
  // The file really exists, so its rejection below is due to the name and not to a failed read.
  f.file("sub/EVIL.BIN", 8192, 0x33);
  sim_t* sim = sim_for(f.definition());
  hp75_machine_t* m = capricorn_machine(sim);
  ASSERT_TRUE(m->up);
  // Writes the names straight into the machine, as a loaded state would. The restore event then
  // checks them, blanks the refused ones and plugs in what is left; port_files[0] belongs to port
  // 1.
  snprintf(m->port_files[0], HP75_PORT_NAME, "MATH.BIN");
  snprintf(m->port_files[1], HP75_PORT_NAME, "sub/EVIL.BIN");
  snprintf(m->port_files[2], HP75_PORT_NAME, "%s", (f.dir / "MATH.BIN").string().c_str());
  sim_event(sim, sim->first_chip, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  EXPECT_STREQ(m->port_files[0], "MATH.BIN");
  EXPECT_STREQ(m->port_files[1], "");
  EXPECT_STREQ(m->port_files[2], "");
  ASSERT_EQ(m->module_count, 1);
  EXPECT_EQ(m->modules[0].port, 1);
  EXPECT_EQ(m->modules[0].first_page, 0x30);
  free_sim(sim);
}

}  // namespace

namespace {

TEST(Hp75StateImage, PositionsAndTheirPresence) {
  ready_t t;
  // A value that no read below should give, so a read that leaves v alone is noticed.
  uint64_t v = 7;
  t.m->ram[0x10] = 0x42;
  EXPECT_TRUE(t.sim->ops->read_ram(t.sim, 0x10, &v));
  EXPECT_EQ(v, 0x42u);
  // Positions 0 to 24575 are RAM, and the I/O page follows at 24576, so FF82 is at 24576 + 82 hex.
  hp75_io(t.m, 0x82) = 0x21;
  EXPECT_TRUE(t.sim->ops->read_ram(t.sim, 24576 + 0x82, &v));
  EXPECT_EQ(v, 0x21u);
  EXPECT_TRUE(t.sim->ops->read_ram(t.sim, 38582, &v));
  EXPECT_EQ(v, 0u);
  // Pod memory starts at this position and has room for 64 KB, up to 104118. Without a Pod it is
  // absent, as are the positions from 104119 on, while 38582 still reads as 0.
  EXPECT_FALSE(t.sim->ops->read_ram(t.sim, 38583, &v));
  EXPECT_FALSE(t.sim->ops->read_ram(t.sim, 104119, &v));
  EXPECT_FALSE(t.sim->ops->read_ram(t.sim, 128951, &v));
  EXPECT_FALSE(t.sim->ops->read_ram(t.sim, -1, &v));
  uint64_t w = 0x99;
  EXPECT_TRUE(t.sim->ops->write_ram(t.sim, 0x20, &w));
  EXPECT_EQ(t.m->ram[0x20], 0x99);
  // With 32 KB only the first half of the Pod area exists: offset 32767 is the last byte and 32768
  // is refused.
  t.m->pod_kb = 32;
  w = 4;
  EXPECT_TRUE(t.sim->ops->write_ram(t.sim, 38582, &w));
  w = 3;
  EXPECT_FALSE(t.sim->ops->write_ram(t.sim, 38582, &w));
  w = 0x55;
  EXPECT_TRUE(t.sim->ops->write_ram(t.sim, 38583 + 32767, &w));
  EXPECT_FALSE(t.sim->ops->write_ram(t.sim, 38583 + 32768, &w));
  EXPECT_TRUE(t.sim->ops->read_ram(t.sim, 38583 + 32767, &v));
  EXPECT_EQ(v, 0x55u);
  w = 1;
  EXPECT_TRUE(t.sim->ops->write_ram(t.sim, 128950, &w));
  EXPECT_TRUE(t.sim->ops->read_ram(t.sim, 104119, &v));
  t.m->pod_kb = 0;
}

}  // namespace

namespace {

TEST(Hp75Registers, StateFileValuesAreBoundedToTheMachine) {
  ready_t t;
  chip_t* chip = t.sim->first_chip;
  EXPECT_STREQ(chip->descriptor->name, "Capricorn CPU");
  EXPECT_EQ(chip->descriptor->kind, CHIP_KIND_CAPRICORN_CPU);
  struct row_t {
    const char* name;
    int element;
    // Values are in octal where they are register numbers. Most are cut to the field's width: 0147
    // keeps its low six bits, 047. len_dr is limited instead: 100 becomes 7, where a mask would
    // leave 4. Element 71 of r is the last of the spill bytes after R77.
    uint64_t written, read;
  } rows[] = {{"arp", 0, 0xFF, 077}, {"drp", 0, 0147, 047}, {"len_dr", 0, 100, 7},  {"e", 0, 0x1F, 0xF},
              {"timer_low", 0, 0x1FF, 0xFF}, {"deep_sleep", 0, 3, 1}, {"ram_module", 0, 2, 0}, {"r", 71, 0x1AB, 0xAB}};
  for (const row_t& r : rows) {
    ASSERT_TRUE(write_chip_register_by_name(t.sim, chip, r.name, r.element, r.written)) << r.name;
    uint64_t v = 0;
    ASSERT_TRUE(sim_read_register(t.sim, chip, sim_find_chip_register(t.sim, chip, r.name), r.element, &v));
    EXPECT_EQ(v, r.read) << r.name;
  }
  EXPECT_EQ(t.m->len_dr, 7u);
  // Setting drp also derives len_dr, the further bytes up to the end of the group of eight: 7 from
  // 040, and 6 from 041.
  write_chip_register_by_name(t.sim, chip, "drp", 0, 040);
  EXPECT_EQ(t.m->len_dr, 7u);
  write_chip_register_by_name(t.sim, chip, "drp", 0, 041);
  EXPECT_EQ(t.m->len_dr, 6u);
  EXPECT_FALSE(write_chip_register_by_name(t.sim, chip, "r", 72, 0));
  EXPECT_FALSE(write_chip_register_by_name(t.sim, chip, "port_files", 780, 0));
  // Element 779 is the last byte of the third name. The x overwrites its terminator, and the
  // restore event below has to put a zero back before the name is used as a string.
  EXPECT_TRUE(write_chip_register_by_name(t.sim, chip, "port_files", 779, 'x'));
  // A state whose Pod size is not 0, 32 or 64 KB drops the Pod.
  write_chip_register_by_name(t.sim, chip, "pod_kb", 0, 1000);
  write_chip_register_by_name(t.sim, chip, "deep_sleep", 0, 0);
  sim_event(t.sim, chip, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  EXPECT_EQ(t.m->pod_kb, 0u);
  EXPECT_EQ(t.m->port_files[2][HP75_PORT_NAME - 1], 0);
}

}  // namespace
