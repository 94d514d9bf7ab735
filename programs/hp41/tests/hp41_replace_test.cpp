// Replacing and deleting HP-41 programs on a hand-laid memory with key
// assignments, I/O buffers, a program pointer and the key maps; the expected
// RAM images are worked out by hand, register by register.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"

namespace {

// Curtain 0x0D0, .END. in register 0x0C9 (201). Three programs from the top:
//   LBL "AB" (key 0x11)  GTO 01 (compiled)  CLX  LBL 01  END     207-206
//   LBL "CD"  SIN  COS  TAN  RTN  END                          205-204
//   LBL "EF" (key 0x0A)  GTO 15 (compiled)  LBL 15  END(0x0F)   204-202
// then nulls and the .END..
// Below: 192 one function assignment on key 0x0A, 193 one on key 0x01, 194-195
// an erased I/O buffer (byte 6 below 0x10), 196 a live one-register buffer.
// The key maps carry keys 0x11 and 0x01 (register 10) and 0x0A (register 15,
// above its line number 0x005). The pointer is on TAN (register 204, byte 5)
// with return addresses above it.
struct Hp41Replace : ::testing::Test {
  hp41_test_machine_t m;
  char message[256] = "";

  void SetUp() override {
    for (int r = 0; r < 16; r++) m.set(r, 0);
    for (int r = HP41_MAIN_FIRST; r < HP41_MAIN_FIRST + HP41_MAIN_MAX; r++) m.set(r, 0);
    m.set(207, 0x00C000F3114142ull);
    m.set(206, 0xB2107702C60109ull);
    m.set(205, 0xC600F300434459ull);
    m.set(204, 0x5A5B85C60109C6ull);
    m.set(203, 0x00F30A4546D400ull);
    m.set(202, 0x0FCF0FC8010F00ull);
    m.set(201, 0x00000000C2012Dull);
    m.set(HP41_REG_CHAIN, 0x0D00C9);
    m.set(192, 0xF0000000045A0Aull);
    m.set(193, 0xF0045B01000000ull);
    m.set(194, 0x05020000000011ull);
    m.set(195, 0x11111111111111ull);
    m.set(196, 0x20010000ABCDEFull);
    m.set(HP41_REG_KEYS_LOW, 0x10100000);
    m.set(HP41_REG_LINE, 0x200005);
    m.set(HP41_REG_POINTER, 0x1234567850CCull);
    m.set(HP41_REG_RETURNS, 0x0000ABCD00EF12ull);
  }

  void set_status(uint64_t bits) {
    chip_t* chip = sim_get_next_chip(m.sim, nullptr);
    ASSERT_NE(chip, nullptr);
    int reg = sim_find_chip_register(m.sim, chip, "s");
    ASSERT_GE(reg, 0);
    ASSERT_TRUE(sim_write_register(m.sim, chip, reg, 0, &bits));
  }

  std::vector<uint64_t> registers(int from, int to) {
    std::vector<uint64_t> out;
    for (int r = from; r <= to; r++) out.push_back(m.get(r));
    return out;
  }
};

// LBL "CD" taking key 0x0A, SIN, STO 16, TAN, RTN, END.
const std::vector<uint8_t> new_cd = {0xC0, 0x00, 0xF3, 0x0A, 0x43, 0x44, 0x59,
                                     0x91, 0x10, 0x5B, 0x85, 0xC0, 0x00, 0x0D};
}  // namespace

TEST_F(Hp41Replace, ReplaceThenDeleteGivesTheHandWorkedImage) {
  ASSERT_TRUE(hp41_replace_program(&m.calc, 1, new_cd.data(), new_cd.size(), message, sizeof message)) << message;
  // The programs repacked from the top without nulls; the new LBL "CD" holds
  // key 0x0A, which LBL "EF" loses; GTO 15 has its distance cleared, as its
  // END had the compiled bit (0x0F -> 0x09); GTO 01 keeps its own.
  EXPECT_EQ(registers(201, 207), (std::vector<uint64_t>{
                                     0x00000000C20129ull,  // .END., link 8, packed
                                     0x0FCF0FC8010900ull,
                                     0x00F3004546D000ull,
                                     0x105B85C80109C6ull,
                                     0x00F30A43445991ull,
                                     0x107702C60109C6ull,
                                     0xC000F3114142B2ull,
                                 }));
  // The assignment on key 0x0A went with the erased buffer; the rest moved down.
  EXPECT_EQ(registers(192, 200), (std::vector<uint64_t>{0xF0045B01000000ull, 0x20010000ABCDEFull, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.get(HP41_REG_CHAIN), 0x0D00C9u);
  EXPECT_EQ(m.get(HP41_REG_POINTER), 0x50CCu);  // still on TAN, one byte further down
  EXPECT_EQ(m.get(HP41_REG_RETURNS), 0u);
  EXPECT_EQ(m.get(HP41_REG_KEYS_LOW), 0x10100000u);
  EXPECT_EQ(m.get(HP41_REG_LINE), 0x200FFFu);
  hp41_user_code_check_t check;
  std::vector<uint8_t> all(HP41_MAX_CODE);
  all.resize(hp41_all_program_bytes(&m.calc, all.data(), all.size()));
  EXPECT_NE(hp41_check_user_code(all.data(), all.size(), &check), 2u);
  EXPECT_TRUE(check.consistent);

  // Deleting LBL "AB" frees key 0x11 in the key map; the pointer moves up
  // with its program.
  ASSERT_TRUE(hp41_delete_selected_program(&m.calc, 0, message, sizeof message)) << message;
  EXPECT_EQ(registers(203, 207), (std::vector<uint64_t>{
                                     0x00000000C00129ull,  // .END., link 7
                                     0x000FCF0FC80109ull,
                                     0xC600F3004546D0ull,
                                     0x91105B85C80109ull,
                                     0xC000F30A434459ull,
                                 }));
  EXPECT_EQ(registers(192, 202), (std::vector<uint64_t>{0xF0045B01000000ull, 0x20010000ABCDEFull, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.get(HP41_REG_CHAIN), 0x0D00CBu);
  EXPECT_EQ(m.get(HP41_REG_POINTER), 0x40CEu);
  EXPECT_EQ(m.get(HP41_REG_KEYS_LOW), 0x00100000u);
  EXPECT_EQ(m.get(HP41_REG_LINE), 0x200FFFu);
}

TEST_F(Hp41Replace, PointerOfADeletedProgram) {
  // On CLX of the first program, which goes: the pointer lands on the byte
  // before the new first program, byte 0 of the curtain register.
  m.set(HP41_REG_POINTER, 0x40CE);
  ASSERT_TRUE(hp41_delete_selected_program(&m.calc, 0, message, sizeof message)) << message;
  EXPECT_EQ(m.get(HP41_REG_POINTER), 0x00D0u);
  // On LBL "EF" of the third program, which goes: the last byte of the END
  // before it (register 204, byte 2, once the leading null is squeezed out).
  SetUp();
  m.set(HP41_REG_POINTER, 0x00CC);
  ASSERT_TRUE(hp41_delete_selected_program(&m.calc, 2, message, sizeof message)) << message;
  EXPECT_EQ(m.get(HP41_REG_POINTER), 0x20CCu);
}

TEST_F(Hp41Replace, RefusalsLeaveRamAsItWas) {
  const std::vector<uint64_t> before = m.image();
  std::vector<uint8_t> ends_permanent = {0x59, 0xC0, 0x00, 0x2D};
  ASSERT_FALSE(hp41_replace_program(&m.calc, 1, ends_permanent.data(), ends_permanent.size(), message, sizeof message));
  EXPECT_STREQ(message, "Another program follows this one. Use END here and .END. at the end of memory.");
  // Program 2 exists; the piece of nulls before the .END. is no program.
  EXPECT_FALSE(hp41_replace_program(&m.calc, 3, new_cd.data(), new_cd.size(), message, sizeof message));
  EXPECT_STREQ(message, "Cannot locate this program in HP-41 RAM.");
  EXPECT_FALSE(hp41_replace_program(&m.calc, 0, nullptr, 5, message, sizeof message));
  EXPECT_STREQ(message, "Missing or oversized HP-41 program.");
  std::vector<uint8_t> huge(HP41_MAX_CODE + 1, 0x77);
  EXPECT_FALSE(hp41_replace_program(&m.calc, 0, huge.data(), huge.size(), message, sizeof message));
  EXPECT_STREQ(message, "Missing or oversized HP-41 program.");

  set_status(1u << 13);  // a user program runs
  EXPECT_FALSE(hp41_replace_program(&m.calc, 1, new_cd.data(), new_cd.size(), message, sizeof message));
  EXPECT_STREQ(message, "Stop the HP-41 user program and release the keyboard before editing.");
  set_status(0);
  m.key_held = true;
  EXPECT_FALSE(hp41_delete_selected_program(&m.calc, 1, message, sizeof message));
  EXPECT_STREQ(message, "Stop the HP-41 user program and release the keyboard before editing.");
  m.key_held = false;
  EXPECT_EQ(m.image(), before);
}

TEST_F(Hp41Replace, UnchangedProgramsWriteNothing) {
  const std::vector<uint64_t> before = m.image();
  const std::vector<std::vector<uint8_t>> same[] = {
      // program 1 byte for byte
      {{0xC6, 0x00, 0xF3, 0x00, 0x43, 0x44, 0x59, 0x5A, 0x5B, 0x85, 0xC6, 0x01, 0x09}},
      // program 0 without its leading null and with a plain END, as its
      // canonical listing reads back (the compiled GTO 01 stays as it is)
      {{0xC0, 0x00, 0xF3, 0x11, 0x41, 0x42, 0xB2, 0x10, 0x77, 0x02, 0xC0, 0x00, 0x0D}},
  };
  for (size_t n = 0; n < 2; n++) {
    const std::vector<uint8_t>& code = same[n][0];
    EXPECT_TRUE(hp41_replace_program(&m.calc, 1 - n, code.data(), code.size(), message, sizeof message)) << message;
  }
  EXPECT_EQ(m.memory_changes, 0);
  EXPECT_EQ(m.image(), before);
  // The distance cleared is a change.
  std::vector<uint8_t> cleared = {0xC0, 0x00, 0xF3, 0x11, 0x41, 0x42, 0xB2, 0x00, 0x77, 0x02, 0xC0, 0x00, 0x0D};
  EXPECT_TRUE(hp41_replace_program(&m.calc, 0, cleared.data(), cleared.size(), message, sizeof message)) << message;
  EXPECT_EQ(m.memory_changes, 1);
}

TEST_F(Hp41Replace, BufferLengthsBelowProgramMemory) {
  const struct {
    int reg;
    uint64_t value;
    bool ok;
  } rows[] = {
      {194, 0x05000000000011ull, false},  // length 0
      {196, 0x20060000ABCDEFull, false},  // 196-201 runs into the .END. register
      {196, 0x20050000ABCDEFull, true},   // 196-200 ends just below it
  };
  for (const auto& row : rows) {
    SetUp();
    m.set(row.reg, row.value);
    const std::vector<uint64_t> before = m.image();
    EXPECT_EQ(hp41_delete_selected_program(&m.calc, 1, message, sizeof message), row.ok) << row.reg;
    if (row.ok) continue;
    EXPECT_STREQ(message, "Invalid HP-41 I/O buffer length below program memory.");
    EXPECT_EQ(m.image(), before);
  }
}

TEST_F(Hp41Replace, RoomForThePackedPrograms) {
  // After the squeeze the first free byte is 7 x 194; the .END. may take the
  // whole of register 194 but not reach 193.
  for (size_t extra : {54u, 55u}) {
    SetUp();
    std::vector<uint8_t> code(new_cd.begin(), new_cd.end() - 3);
    code.insert(code.end(), extra, 0x77);
    code.insert(code.end(), {0xC0, 0x00, 0x0D});
    const std::vector<uint64_t> before = m.image();
    bool ok = hp41_replace_program(&m.calc, 1, code.data(), code.size(), message, sizeof message);
    if (extra == 54) {
      EXPECT_TRUE(ok) << message;
      EXPECT_EQ(m.get(HP41_REG_CHAIN), 0x0D00C2u);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_STREQ(message, "Program memory needs 1 more register(s). Reduce SIZE or shorten the listing.");
      EXPECT_EQ(m.image(), before);
    }
  }
}

TEST(Hp41ReplaceLastPiece, TheFinalEndClosesTheLastProgram) {
  // The last program ends at the .END. itself: it is packed like the others
  // (distances cleared when it is new, the .END. marked packed), and deleting
  // it puts a new .END. behind the program before it.
  const struct {
    const char* stream;  // from the top of memory, curtain 0x100
    size_t n;
    const char* code;    // none: delete
    uint64_t top, below, chain;
  } rows[] = {
      {"00 00 00 77 C0 00 2D", 0, "02 77 B2 C0 C0 00 2D", 0x0277B200C00029ull, 0, 0x1000FF},
      {"00 00 00 77 C0 00 0D 00 00 00 59 C0 01 2D", 1, nullptr, 0x77C00009C60029ull, 0, 0x1000FF},
      {"00 00 00 77 C0 00 0D 00 00 00 59 C0 01 2D", 0, nullptr, 0x59000000C00029ull, 0, 0x1000FF},
  };
  for (const auto& row : rows) {
    hp41_test_machine_t m;
    m.set_stream(0x100, hp41_hex(row.stream));
    char message[256] = "";
    std::vector<uint8_t> code = row.code ? hp41_hex(row.code) : std::vector<uint8_t>();
    ASSERT_TRUE(hp41_replace_program(&m.calc, row.n, row.code ? code.data() : nullptr, code.size(), message,
                                     sizeof message))
        << row.stream << ": " << message;
    EXPECT_EQ(m.get(0xFF), row.top) << row.stream;
    EXPECT_EQ(m.get(0xFE), row.below) << row.stream;
    EXPECT_EQ(m.get(HP41_REG_CHAIN), row.chain) << row.stream;
  }
}
