// The HP-75 memory map, the I/O page and the Expansion Pod registers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"

namespace {

// A machine without a simulator around it; tests call the memory functions directly and set its
// fields by hand. It owns m and frees the module images before the machine that refers to them.
struct machine_t {
  hp75_machine_t* m = hp75_test_bare();
  ~machine_t() {
    hp75_free_modules(m);
    free(m);
  }
  uint8_t read1(uint16_t a) {
    // The preset AA shows when a read delivers nothing, which 0 or FF could hide.
    uint8_t b = 0xAA;
    hp75_read(m, a, &b, 1);
    return b;
  }
  // Passes on the result of hp75_write, which the power register uses to ask for sleep.
  int write1(uint16_t a, uint8_t v) { return hp75_write(m, a, &v, 1); }
};

TEST(Hp75Memory, RamEndsAtC000WithoutTheModule) {
  machine_t t;
  EXPECT_EQ(t.read1(0xC000), 0xFF);
  t.write1(0xC000, 0x12);
  t.write1(0xBFFF, 0x34);
  EXPECT_EQ(t.read1(0xBFFF), 0x34);
  // ram[0x4000] is the storage behind C000. It is still 0, so the write was dropped and not merely
  // hidden from reads.
  EXPECT_EQ(t.m->ram[0x4000], 0);
  t.m->ram_module = 1;
  // The flag alone changes nothing in the map; the banks have to be mapped again after it.
  hp75_map_banks(t.m);
  t.write1(0xC000, 0x12);
  EXPECT_EQ(t.read1(0xC000), 0x12);
  t.m->ram[0x5FFF] = 0x77;
  uint8_t two[2] = {0, 0};
  // The read crosses the end of the module: DFFF comes from RAM and E000 is unmapped, so each byte
  // is looked up for itself.
  hp75_read(t.m, 0xDFFF, two, 2);
  EXPECT_EQ(two[0], 0x77);
  EXPECT_EQ(two[1], 0xFF);
}

TEST(Hp75Memory, RomIsReadOnlyAndUnmappedReadsFF) {
  machine_t t;
  t.m->rom[0x100] = 0x42;
  t.write1(0x0100, 0x00);
  EXPECT_EQ(t.read1(0x0100), 0x42);
  EXPECT_EQ(t.read1(0x6000), 0xFF);  // the window is empty
  EXPECT_EQ(hp75_byte(t.m, 0x6000), 0xFF);
  hp75_set_pc(t.m, 0x6000);
  t.m->r[0] = 5;
  EXPECT_EQ(capricorn_execute(t.m, 1), 0);  // fetches 0 there: ARP R0
  EXPECT_EQ(t.m->arp, 0);
}

TEST(Hp75Memory, RomPageSelect) {
  machine_t t;
  std::vector<uint8_t> page(8192, 0x46);
  ASSERT_TRUE(hp75_add_module(t.m, page.data(), page.size(), 0, "ALTROM1D.BIN", nullptr, 0));
  hp75_build_pages(t.m);
  // Building the pages already shows page 46. The window is emptied first, so that the write to
  // FF46 has something to prove.
  hp75_select_page(t.m, 0);
  // The page number is in the address, not in the byte written: FF46 selects 46.
  t.write1(0xFF46, 0);
  EXPECT_EQ(t.m->rom_slot, 0x46);
  EXPECT_EQ(t.read1(0x6000), 0x46);
  for (uint16_t odd : {0xFF31, 0xFF3F, 0xFF51, 0xFF5F}) {  // odd, outside FF41-FF4F: nothing
    t.write1(odd, 0);
    EXPECT_EQ(t.m->rom_slot, 0x46);
    EXPECT_EQ(t.read1(0x6000), 0x46);
  }
  for (uint16_t odd : {0xFF41, 0xFF47, 0xFF4F}) {  // odd in FF41-FF4F: the window empties
    t.write1(0xFF46, 0);
    t.write1(odd, 0);
    EXPECT_EQ(t.m->rom_slot, 0);
    EXPECT_EQ(t.read1(0x6000), 0xFF);
  }
  t.write1(0xFF30, 0);  // no page 30: the window stays empty
  // The selection is remembered even when no page has that id.
  EXPECT_EQ(t.m->rom_slot, 0x30);
  EXPECT_EQ(t.read1(0x6000), 0xFF);
}

// A program in the ROM window selects another page and goes on fetching in
// the window: the next instruction comes from the new page.
TEST(Hp75Memory, PageSelectFromTheWindowFetchesFromTheNewPage) {
  machine_t t;
  std::vector<uint8_t> alt(8192, 0), other(8192, 0);
  // 6000: DRP R20; STBD R20,=FF30; then at 6004 LDB R20,=11 in one page and
  // LDB R20,=22 in the other.
  const uint8_t head[] = {0120, 0262, 0x30, 0xFF};
  memcpy(alt.data(), head, sizeof head);
  alt[4] = 0250;
  alt[5] = 0x11;
  other[4] = 0250;
  other[5] = 0x22;
  // The alternate ROM gets page 46 and the other image the first free id, 30, which is the page
  // the program selects.
  ASSERT_TRUE(hp75_add_module(t.m, alt.data(), alt.size(), 0, "ALTROM1D.BIN", nullptr, 0));
  ASSERT_TRUE(hp75_add_module(t.m, other.data(), other.size(), 0, "OTHER.BIN", nullptr, 0));
  hp75_build_pages(t.m);  // the window shows page 46
  hp75_set_pc(t.m, 0x6000);
  EXPECT_EQ(capricorn_execute(t.m, 2), 0);
  EXPECT_EQ(t.m->rom_slot, 0x30);
  EXPECT_EQ(hp75_pc(t.m), 0x6004);
  EXPECT_EQ(capricorn_execute(t.m, 1), 0);
  // 22 is the new page's operand; 11 would mean the fetch still used the old page.
  EXPECT_EQ(t.m->r[020], 0x22);
  EXPECT_EQ(hp75_pc(t.m), 0x6006);
}

TEST(Hp75Memory, FirstByteOnlyRegistersReadZerosAfter) {
  machine_t t;
  hp75_io(t.m, 0x03) = 0x5C;
  uint8_t b[3] = {1, 2, 3};
  hp75_read(t.m, 0xFF03, b, 3);
  EXPECT_EQ(b[0], 0x5C);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 0);
  uint8_t c[3] = {1, 2, 3};
  hp75_io(t.m, 0x82) = 0x21;
  hp75_read(t.m, 0xFF82, c, 3);  // one byte: the rest keeps its content
  EXPECT_EQ(c[0], 0x21);
  EXPECT_EQ(c[1], 2);
  // The nines must survive, since this register leaves the buffer untouched.
  uint8_t d[2] = {9, 9};
  hp75_read(t.m, 0xFF08, d, 2);  // no card reader: nothing delivered
  EXPECT_EQ(d[0], 9);
}

TEST(Hp75Memory, KeyboardStatusReadClearsBit5) {
  machine_t t;
  hp75_io(t.m, 0x02) = 0x2E;
  t.m->key = 0x55;
  uint8_t b[2] = {0, 0};
  // The status is delivered before the read changes it: the program gets 2E, and 0E stays behind
  // with bit 5 cleared.
  hp75_read(t.m, 0xFF02, b, 2);
  EXPECT_EQ(b[0], 0x2E);
  EXPECT_EQ(b[1], 0x55);
  EXPECT_EQ(hp75_io(t.m, 0x02), 0x0E);
  // An instruction fetch from FF02 sees the raw byte and changes nothing.
  hp75_io(t.m, 0x02) = 0x2E;
  hp75_set_pc(t.m, 0xFF02);
  capricorn_execute(t.m, 1);
  EXPECT_EQ(hp75_io(t.m, 0x02), 0x2E);
  // LDBD R20,=FF02 clears it.
  t.m->rom[0x1000] = 0120;
  t.m->rom[0x1001] = 0260;
  t.m->rom[0x1002] = 0x02;
  t.m->rom[0x1003] = 0xFF;
  hp75_set_pc(t.m, 0x1000);
  capricorn_execute(t.m, 2);
  EXPECT_EQ(t.m->r[020], 0x2E);
  EXPECT_EQ(hp75_io(t.m, 0x02), 0x0E);
}

TEST(Hp75Memory, TimerRegisters) {
  machine_t t;
  t.m->comparator = 0x11223344;
  // A one-byte write reaches the status only; the comparator keeps its value.
  t.write1(0xFF80, 0x03);
  EXPECT_EQ(t.m->comparator_status, 0x03u);
  EXPECT_EQ(t.m->comparator, 0x11223344u);
  // The status, the low byte, then four comparator bytes with the lowest first: 01 02 03 04 become
  // 04030201.
  const uint8_t six[6] = {0x02, 0x99, 0x01, 0x02, 0x03, 0x04};
  hp75_write(t.m, 0xFF80, six, 6);
  EXPECT_EQ(t.m->comparator_low, 0x99u);
  EXPECT_EQ(t.m->comparator, 0x04030201u);
  hp75_io(t.m, 0x80) = 0xFF;
  uint8_t r[6] = {};
  hp75_read(t.m, 0xFF80, r, 6);
  EXPECT_EQ(r[0], 0xA3);
  EXPECT_EQ(r[1], 0x99);
  EXPECT_EQ(r[5], 0x04);
  t.m->timer = 0x1234;
  t.m->timer_low = 0x56;
  uint8_t tr[6] = {};
  hp75_read(t.m, 0xFF81, tr, 6);
  EXPECT_EQ(tr[1], 0x56);
  EXPECT_EQ(tr[2], 0x34);
  EXPECT_EQ(tr[3], 0x12);
  // One byte written here clears both parts of the timer.
  t.write1(0xFF81, 0x10);
  EXPECT_EQ(t.m->timer, 0u);
  EXPECT_EQ(t.m->timer_low, 0u);
}

TEST(Hp75Memory, PowerRegisterAsksForSleep) {
  struct row_t {
    uint8_t value;
    int result;
  } rows[] = {{0x60, 1}, {0x40, 2}, {0x20, 0}, {0x00, 0}, {0xE0, 1}, {0xC0, 2}};
  for (const row_t& r : rows) {
    machine_t t;
    EXPECT_EQ(t.write1(0xFF82, r.value), r.result) << std::hex << (int)r.value;
    EXPECT_EQ(hp75_io(t.m, 0x82), r.value);
  }
}

TEST(Hp75Memory, InterruptEnableRegisters) {
  machine_t t;
  // The address decides, not the value: FF00 enables, FF01 disables, and 77 is not kept in the
  // page.
  t.write1(0xFF00, 0x77);
  EXPECT_EQ(t.m->interrupts, 1u);
  EXPECT_EQ(hp75_io(t.m, 0), 0);
  t.write1(0xFF01, 0x77);
  EXPECT_EQ(t.m->interrupts, 0u);
}

TEST(Hp75Memory, DisplayController) {
  machine_t t;
  // Position 0 addresses all display bytes at once.
  const uint8_t fill[2] = {0, 'x'};
  hp75_write(t.m, 0xFFFC, fill, 2);
  for (uint8_t c : t.m->lcd) EXPECT_EQ(c, 'x');
  struct row_t {
    uint8_t c;
    int index;  // -1 nothing
  } rows[] = {{80, 0}, {79, 1}, {47, 33}, {46, -1}, {81, -1}, {1, -1}};
  for (const row_t& r : rows) {
    memset(t.m->lcd, ' ', sizeof t.m->lcd);
    const uint8_t b[2] = {r.c, 'A'};
    hp75_write(t.m, 0xFFFC, b, 2);
    for (int i = 0; i < HP75_LCD_BYTES; i++) EXPECT_EQ(t.m->lcd[i], i == r.index ? 'A' : ' ') << (int)r.c;
  }
  memset(t.m->lcd, ' ', sizeof t.m->lcd);
  t.write1(0xFFFC, 0);  // a one-byte write does nothing
  EXPECT_EQ(t.m->lcd[0], ' ');
  hp75_io(t.m, 0xFC) = 0x0F;
  EXPECT_EQ(t.read1(0xFFFC), 0x0E);
}

TEST(Hp75Memory, WriteWatchReportsTheFirstWatchedByte) {
  machine_t t;
  t.m->watch_count = 1;
  t.m->watch_first[0] = 0x8300;
  t.m->watch_last[0] = 0x830F;
  const uint8_t b[4] = {1, 2, 3, 4};
  // The write covers 82FE to 8301. Its third byte is the first in the watched range, so the hit
  // reports 8300 and 3; the write still finishes.
  hp75_write(t.m, 0x82FE, b, 4);
  EXPECT_TRUE(t.m->watch_hit);
  EXPECT_EQ(t.m->watch_hit_address, 0x8300);
  EXPECT_EQ(t.m->watch_hit_byte, 3);
  EXPECT_EQ(t.m->ram[0x301], 4);
  machine_t u;
  u.m->watch_count = 1;
  u.m->watch_first[0] = 0x8300;
  u.m->watch_last[0] = 0x830F;
  hp75_write(u.m, 0x82FC, b, 4);  // ends at 82FF: no hit
  EXPECT_FALSE(u.m->watch_hit);
}

TEST(Hp75Memory, RegisterIndicesStayInsideTheFile) {
  // The highest pointer with the longest span and the AR pair at R77.
  machine_t t;
  t.m->drp = 63;
  t.m->arp = 63;
  t.m->len_dr = 7;
  const uint8_t program[] = {0251, 1, 2, 3, 4, 5, 6, 7, 8, 0303, 0245};
  memcpy(&t.m->rom[0x1000], program, sizeof program);
  hp75_set_pc(t.m, 0x1000);
  EXPECT_EQ(capricorn_execute(t.m, 2), 0);
  // LDM puts 1 to 8 in bytes 63 to 70. With both pointers at 63, ADM adds the span to itself, and
  // the last byte becomes 8 + 8 = 16.
  EXPECT_EQ(t.m->r[70], 16);  // spill byte 70: LDM then ADM DR,AR over R77 and 7 spill bytes
  EXPECT_EQ(capricorn_execute(t.m, 1), 0);
}

struct pod_t : machine_t {
  pod_t() {
    m->pod_kb = 64;
    m->pod_memic = 2;
  }
};

TEST(Hp75Pod, DataPortAdvancesThePointerIntoTheBankByte) {
  pod_t t;
  t.m->pod_memory[0xFFFF] = 0x5A;
  // Low byte, high byte, bank. Bank 4 is the start of Pod memory, so this points to its byte FFFF.
  const uint8_t pointer[3] = {0xFF, 0xFF, 4};
  hp75_write(t.m, 0xFF60, pointer, 3);
  t.m->pod_status[0] = 1 << 3;  // auto-increment of register 0
  uint8_t b = 0;
  hp75_read(t.m, 0xFF61, &b, 1);
  EXPECT_EQ(b, 0x5A);
  // The increment carries through all three bytes: FFFF in bank 4 becomes 0000 in bank 5.
  EXPECT_EQ(t.m->pod_registers[0], 0);
  EXPECT_EQ(t.m->pod_registers[1], 0);
  EXPECT_EQ(t.m->pod_registers[2], 5);
}

TEST(Hp75Pod, StatusIdentityAndBlockMove) {
  pod_t t;
  uint8_t s[4] = {};
  hp75_read(t.m, 0xFF6B, s, 4);
  EXPECT_EQ(s[1], 0xC5);
  uint8_t id[8] = {};
  hp75_read(t.m, 0xFF6F, id, 8);
  EXPECT_EQ(id[4], 0xE3);
  EXPECT_EQ(id[5], 0x1C);
  t.m->pod_memory[0x100] = 1;
  t.m->pod_memory[0x101] = 2;
  // Moves two bytes from 0100 to 0200, both in bank 4. All three registers must be loaded before
  // the write to FF6B, which starts the move.
  const uint8_t src[3] = {0x00, 0x01, 4}, dst[3] = {0x00, 0x02, 4}, count[3] = {2, 0, 0};
  hp75_write(t.m, 0xFF60, src, 3);
  hp75_write(t.m, 0xFF64, dst, 3);
  hp75_write(t.m, 0xFF66, count, 3);
  const uint8_t go[3] = {0x06, 0, 0x10};  // move upward, memory mode 2
  hp75_write(t.m, 0xFF6B, go, 3);
  EXPECT_EQ(t.m->pod_memic, 2u);
  EXPECT_EQ(t.m->pod_memory[0x200], 1);
  EXPECT_EQ(t.m->pod_memory[0x201], 2);
  // The start byte 06 had bit 1 set; it is clear again once the move is done.
  EXPECT_EQ(t.m->pod_status[0] & 2, 0);
}

}  // namespace
