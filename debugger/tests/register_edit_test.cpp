// Typed values written back through the register report: the number
// parsers, fragments merged into registers, the rollback of a failed write,
// the flag texts and the flags that are changed by keying SF and CF.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/sim/sim.h"
#include "debugger/register_edit.h"
#include "debugger/testsupport/report_machine.h"

namespace {

// An accepted number is packed into 14 digits: a sign digit (0 or 9), ten mantissa digits and a
// three-digit exponent, where a negative exponent is stored as 1000 minus its size. So -0.5, which
// is -5E-1, becomes 9, 5000000000, 999. Rounding to ten digits comes before the range check:
// 9.9999999994E99 rounds down and fits, while 9.9999999999E99 would round up to 1E100 and is
// refused.
TEST(ParseDecimal, NumbersAndTheirMessages) {
  const struct {
    const char* text;
    bool comma;
    uint64_t reg;  // when accepted
    const char* message;
  } cases[] = {
      {"1,234.5", false, 0x01234500000003ull, nullptr},
      {"1.234,5", true, 0x01234500000003ull, nullptr},
      {"12,34", false, 0, "Digit groups must have three digits."},
      {"1,2345", false, 0, "Digit groups must have three digits."},
      {"1234,567", false, 0, "Digit groups must have three digits."},
      {",123", false, 0, "Digit groups must have three digits."},
      {"123,456,789", false, 0x01234567890008ull, nullptr},
      {"9.9999999999E99", false, 0, "Out of range: the calculator holds numbers from 1E-99 to 9.999999999E99."},
      {"9.9999999994E99", false, 0x09999999999099ull, nullptr},
      {"9.99999999995", false, 0x01000000000001ull, nullptr},  // the carry out of the first digit
      {"1E-99", false, 0x01000000000901ull, nullptr},
      {"0.1E-99", false, 0, "Out of range: the calculator holds numbers from 1E-99 to 9.999999999E99."},
      {"1.5 -03", false, 0x01500000000997ull, nullptr},
      {"1.5e 3", false, 0x01500000000003ull, nullptr},
      {"1.5-03", false, 0, "This is not a number the calculator can hold."},
      {"1.5 -03 x", false, 0, "This is not a number the calculator can hold."},
      {"1.5E", false, 0, "The exponent needs digits after E."},
      {"1.5E12345", false, 0, "This is not a number the calculator can hold."},
      {"-0.5", false, 0x95000000000999ull, nullptr},
      {"  +42  ", false, 0x04200000000001ull, nullptr},
      {"-0", false, 0, nullptr},
      {"", false, 0, "Enter a number."},
      {"x", false, 0, "Enter a number, such as 12.5, -3E-7 or 6.02E23."},
      {".", false, 0, "Enter a number, such as 12.5, -3E-7 or 6.02E23."},
  };
  for (const auto& c : cases) {
    // The odd starting value shows that an accepted text really writes the register, above all
    // "-0", whose result is a plain 0 without a sign. After a refusal only the message is checked.
    uint64_t reg = 0xDEAD;
    char message[160] = "";
    bool ok = parse_decimal(c.text, c.comma, &reg, message, sizeof message);
    EXPECT_EQ(ok, c.message == nullptr) << c.text << ": " << message;
    if (c.message)
      EXPECT_STREQ(message, c.message) << c.text;
    else
      EXPECT_EQ(reg, c.reg) << c.text;
  }
  // Digits past the limit of 64 can be dropped from a fraction, but dropping one from the integer
  // part would change the size of the number, so that text is refused.
  std::string digits(64, '1');
  uint64_t reg = 0;
  char message[160];
  EXPECT_TRUE(parse_decimal(("0." + digits + "9").c_str(), false, &reg, message, sizeof message));  // fraction cut
  EXPECT_FALSE(parse_decimal((digits + "1").c_str(), false, &reg, message, sizeof message));
  EXPECT_STREQ(message, "The number is too large.");
}

// Builds just the display state parse_integer reads here: an HP-16C in an integer mode. Complement
// 0 means unsigned, 1 and 2 are the complement modes, and fields not set below stay zero.
voyager_display_t integer_display(int base, int complement, int word_size) {
  voyager_display_t vd = {};
  vd.model = VOYAGER_16C;
  vd.integer_mode = 1;
  vd.base = base;
  vd.complement = complement;
  vd.word_size = word_size;
  return vd;
}

// The result is a bit pattern of up to 128 bits, low 64 bits first. The complement mode decides
// both range and pattern: with 8 bits, -128 is 0x80 in mode 2 and too large in mode 1, where 0x80
// is -127, the inverse of 0x7F. A last letter set off by a space names the base and must match the
// current one, so "FF d" is refused in HEX although D is a hex digit, while "f f" reads as FF.
TEST(ParseInteger, BasesWordSizesAndComplements) {
  // The values must agree with the base numbers in voyager_display_t, as they are passed straight
  // into vd.base.
  enum { HEX = 0, DEC = 1, OCT = 2, BIN = 3 };
  const struct {
    int base, complement, word_size;
    const char* text;
    uint64_t low, high;
    const char* message;
  } cases[] = {
      {DEC, 2, 8, "-128", 0x80, 0, nullptr},
      {DEC, 2, 8, "-129", 0, 0, "Too large for the 8-bit word size in this complement mode."},
      {DEC, 2, 8, "128", 0, 0, "Too large for the 8-bit word size in this complement mode."},
      {DEC, 2, 8, "127", 0x7F, 0, nullptr},
      {DEC, 1, 8, "-128", 0, 0, "Too large for the 8-bit word size in this complement mode."},
      {DEC, 1, 8, "-127", 0x80, 0, nullptr},
      {DEC, 0, 8, "255", 0xFF, 0, nullptr},
      {DEC, 0, 8, "256", 0, 0, "Too large for the 8-bit word size."},
      {DEC, 0, 8, "-1", 0, 0, "The calculator is in unsigned mode: negative numbers are not allowed."},
      {HEX, 2, 16, "-1", 0, 0, "Enter a negative number in DEC mode, or its bit pattern here."},
      {HEX, 2, 16, "FF d", 0, 0, "The calculator is in HEX mode, not DEC."},
      {HEX, 2, 16, "ff h", 0xFF, 0, nullptr},
      {HEX, 2, 16, "f f", 0xFF, 0, nullptr},
      {HEX, 2, 16, "1G", 0, 0, "'G' is not a HEX digit."},
      {OCT, 0, 16, "17 o", 0xF, 0, nullptr},
      {BIN, 0, 4, "1111", 0xF, 0, nullptr},
      {BIN, 0, 4, "10000", 0, 0, "Too large for the 4-bit word size."},
      {BIN, 0, 4, "2", 0, 0, "'2' is not a BIN digit."},
      {HEX, 0, 128, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", ~0ull, ~0ull, nullptr},
      {HEX, 0, 128, "1FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 0, 0, "Too large for the 128-bit word size."},
      {DEC, 2, 128, "-1", ~0ull, ~0ull, nullptr},
      {DEC, 2, 16, "  ", 0, 0, "Enter a number."},
  };
  for (const auto& c : cases) {
    voyager_display_t vd = integer_display(c.base, c.complement, c.word_size);
    // Both words start at 7, so a short value such as 0x7F passes only if the high word is also
    // written, as zero.
    uint64_t v[2] = {7, 7};
    char message[160] = "";
    bool ok = parse_integer(&vd, c.text, v, message, sizeof message);
    EXPECT_EQ(ok, c.message == nullptr) << c.text << ": " << message;
    if (c.message) {
      EXPECT_STREQ(message, c.message) << c.text;
    } else {
      EXPECT_EQ(v[0], c.low) << c.text;
      EXPECT_EQ(v[1], c.high) << c.text;
    }
  }
  // Even a valid digit is refused once integer_mode is off, whatever base and word size still say.
  voyager_display_t vd = integer_display(HEX, 0, 16);
  vd.integer_mode = 0;
  uint64_t v[2];
  char message[160];
  EXPECT_FALSE(parse_integer(&vd, "1", v, message, sizeof message));
  EXPECT_STREQ(message, "The calculator is not in an integer mode.");
}

// An HP-16C with 128-bit words in HEX: each stack row spans four registers.
struct Hp16cEdit : ::testing::Test {
  report_machine_t m{"voyager", "16C-plus", "16c", 256};
  char message[256] = "";
  void SetUp() override {
    m.set_named("awake", 0);
    m.set_ram(6, (2ull << 48) | (15ull << 44));
    m.set_ram(16, 128);
    m.display = "0 h";
  }
};

// T's 32 digits are split from the right: 14 into register 2, two into bits 28 to 35 of register
// 7, 14 into register 20 and the top two into bits 24 to 31 of register 22. Registers 7 and 22
// also hold a byte of Y, so an edit has to read them, replace its own byte and write the rest back
// unchanged.
TEST_F(Hp16cEdit, AValueIsScatteredOverItsFragmentsAndKeepsTheirNeighbours) {
  m.set_ram(7, 0x11ull << 12);  // Y's byte, beside T's in the same register
  m.set_ram(22, 0x33ull << 8);  // Y's top byte
  ASSERT_TRUE(register_edit(&m.target, 'S', "T", "AB CDEF0123456789ABCDEF0123456789", message, sizeof message))
      << message;
  EXPECT_EQ(m.ram(2), 0xCDEF0123456789ull);
  EXPECT_EQ(m.ram(7), (0xABull << 28) | (0x11ull << 12));
  EXPECT_EQ(m.ram(20), 0xCDEF0123456789ull);
  EXPECT_EQ(m.ram(22), (0xABull << 24) | (0x33ull << 8));
  // Y's edit keeps T's byte in register 7.
  ASSERT_TRUE(register_edit(&m.target, 'S', "Y", "5", message, sizeof message)) << message;
  // The value 5 fits in the first fragment, so Y's bytes in registers 7 and 22 must be cleared to
  // zero while T's 0xAB stays in both.
  EXPECT_EQ(m.ram(0), 5u);
  EXPECT_EQ(m.ram(7), 0xABull << 28);
  EXPECT_EQ(m.ram(22), 0xABull << 24);
}

// Registers 2 and 7 are written before the write to register 20 fails. They start with nonzero
// values, so a rollback that merely cleared them would be noticed.
TEST_F(Hp16cEdit, AWriteThatFailsPartWayPutsBackTheEarlierFragments) {
  m.set_ram(2, 0x42);
  m.set_ram(7, 0x99ull << 28);
  m.guard_writes();
  m.failing = {20};  // the third fragment
  EXPECT_FALSE(register_edit(&m.target, 'S', "T", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", message, sizeof message));
  EXPECT_STREQ(message, "The calculator's memory could not be written.");
  m.failing.clear();
  EXPECT_EQ(m.ram(2), 0x42u);
  EXPECT_EQ(m.ram(7), 0x99ull << 28);
  EXPECT_EQ(m.ram(20), 0u);
}

// A row name missing from the report and a target without a calculator are both refused, each with
// its own message.
TEST_F(Hp16cEdit, RowsThatCannotBeFoundOrChanged) {
  EXPECT_FALSE(register_edit(&m.target, 'S', "W", "1", message, sizeof message));
  EXPECT_STREQ(message, "The calculator no longer shows this value. Look again and retry.");
  debug_target_t none;
  EXPECT_FALSE(register_edit(&none, 'S', "X", "1", message, sizeof message));
  EXPECT_STREQ(message, "Open a calculator first.");
}

TEST(Hp41Edit, AlphaTextDecimalNumbersAndFlags) {
  report_machine_t m("coconut", "41CX", "41cx", 64);
  m.set_named("awake", 0);
  // Flag n is bit 55 - n of register 14. This sets flag 40 (FIX), flag 37 (the 4 of the digit
  // count in flags 36 to 39) and flag 28 (decimal point), which matches the display 0.0000.
  m.set_ram(14, (1ull << 15) | (4ull << 16) | (1ull << 27));
  m.display = "0.0000";
  char message[256] = "";
  ASSERT_TRUE(register_edit(&m.target, 'S', "Y", "\"AB\"", message, sizeof message)) << message;
  // ALPHA data starts with digit 1 and its characters are right-aligned, so "AB" ends in the bytes
  // 41 42.
  EXPECT_EQ(m.ram(2), 0x10000000004142ull);
  EXPECT_FALSE(register_edit(&m.target, 'S', "Y", "\"ABCDEFG\"", message, sizeof message));
  EXPECT_STREQ(message, "An HP-41 register holds at most six ALPHA characters.");
  EXPECT_FALSE(register_edit(&m.target, 'S', "Y", "\"A\x7F\"", message, sizeof message));
  EXPECT_STREQ(message, "Use printable ASCII characters in ALPHA text.");
  ASSERT_TRUE(register_edit(&m.target, 'S', "Z", "-2.5E-7", message, sizeof message)) << message;
  // Sign digit 9, mantissa 2500000000 and exponent 1000 - 7 = 993.
  EXPECT_EQ(m.ram(1), 0x92500000000993ull);
  ASSERT_TRUE(register_edit(&m.target, 'F', "12", " 1 ", message, sizeof message)) << message;
  EXPECT_EQ((m.ram(14) >> 43) & 1, 1u);
  EXPECT_FALSE(register_edit(&m.target, 'F', "12", "yes", message, sizeof message));
  EXPECT_STREQ(message, "A flag is 1 (set) or 0 (clear).");
  // The Alpha row exists but is read-only, so the message differs from that for an unknown row.
  EXPECT_FALSE(register_edit(&m.target, 'S', "Alpha", "ABC", message, sizeof message));
  EXPECT_STREQ(message, "Alpha can't be changed here.");
}

// flag_question returns false when a change needs no confirmation, as for user flag 5. The wording
// follows the direction: setting asks "Set", clearing asks "Clear". Flag numbers end at 9 on the
// HP-15C and at 55 on the HP-41, and flag_info refuses the next one.
TEST(FlagTexts, InfoNumbersAndQuestions) {
  report_machine_t hp41("coconut", "41CX", "41cx", 16);
  report_machine_t hp15c("voyager", "15C", "15c", 64);
  char text[640];
  ASSERT_TRUE(flag_question(&hp41.target, 30, true, text, sizeof text));
  EXPECT_STREQ(text,
               "Flag 30 is for the calculator's internal use; SF and CF cannot change it.\n\nCatalog flag: used "
               "while a catalog is listed.\n\nChanging it directly may leave the calculator in an unexpected "
               "state. Set flag 30 anyway?");
  ASSERT_TRUE(flag_question(&hp41.target, 21, false, text, sizeof text));
  EXPECT_STREQ(text, "Programs will no longer print on the printer.\n\nClear flag 21?");
  EXPECT_FALSE(flag_question(&hp41.target, 26, true, text, sizeof text));  // nothing to tell
  EXPECT_FALSE(flag_question(&hp41.target, 5, true, text, sizeof text));   // a user flag
  ASSERT_TRUE(flag_question(&hp15c.target, 9, true, text, sizeof text));
  EXPECT_STREQ(text, "As g SF 9 does, the display will blink.\n\nSet flag 9?");
  flag_info_t info;
  EXPECT_TRUE(flag_info(&hp15c.target, 9, &info));
  EXPECT_TRUE(info.keyed);
  EXPECT_FALSE(flag_info(&hp15c.target, 10, &info));
  EXPECT_TRUE(flag_info(&hp41.target, 55, &info));
  EXPECT_EQ(info.kind, 'I');
  EXPECT_FALSE(flag_info(&hp41.target, 56, &info));
  EXPECT_EQ(flag_number("Flag 07"), 7);
  EXPECT_EQ(flag_number("12"), 12);
  EXPECT_EQ(flag_number("Flag x"), -1);
}

// Keyed flags: the host's keys stand in for the firmware.
struct KeyedFlag : ::testing::Test {
  report_machine_t m{"voyager", "15C", "15c", 64};
  char message[256] = "";
  void SetUp() override {
    m.set_named("awake", 0);
    m.set_named("g", 0x04);
    // The value 1.5 here and the display text 1.5000 agree, which is what lets the edit press
    // keys. A test that changes one of them gets a refusal.
    m.set_named("n", 0x01500000000000ull);
    m.display = "1.5000";
    sim_start(m.sim);
  }
};

TEST_F(KeyedFlag, Hp15cFlag8IsSetByKeyingAndStatusBit9IsPutBack) {
  // Only the third key has an effect, since the first two just build up g SF. The handler sets bit
  // 3, which is flag 8, and also bit 9, which register_edit must clear again afterwards.
  m.on_key = [&](int32_t) {
    if (m.keys.size() == 3) m.set_named("s", m.named("s") | (1u << 3) | (1u << 9));
  };
  ASSERT_TRUE(register_edit(&m.target, 'F', "8", "1", message, sizeof message)) << message;
  EXPECT_EQ(m.keys, (std::vector<int32_t>{43, 27, 18}));  // g, 4 (SF), 8
  EXPECT_EQ((m.named("s") >> 3) & 1, 1u);
  EXPECT_EQ((m.named("s") >> 9) & 1, 0u);
}

// No key handler is installed, so the three keys are pressed but change nothing. The edit must
// look at the flag afterwards and report failure with the display text, instead of trusting the
// keystrokes.
TEST_F(KeyedFlag, AFlagTheCalculatorDidNotTakeIsReported) {
  EXPECT_FALSE(register_edit(&m.target, 'F', "9", "1", message, sizeof message));
  EXPECT_STREQ(message, "The calculator did not set flag 9: it shows \"1.5000\".");
  EXPECT_EQ(m.keys, (std::vector<int32_t>{43, 27, 19}));
}

TEST_F(KeyedFlag, WhileANumberIsTypedTheCalculatorIsNotAsked) {
  m.display = "1.5";  // differs from X: a number is being typed
  EXPECT_FALSE(register_edit(&m.target, 'F', "8", "1", message, sizeof message));
  EXPECT_STREQ(message,
               "The calculator must be on, idle and showing X: finish entering the number, leave program mode or "
               "clear the message first.");
  // The check comes before the first key, so a refusal leaves the number being typed undisturbed.
  EXPECT_TRUE(m.keys.empty());
  // A blinking display (flag 9) still takes CF 9.
  m.set_ram(26, 1ull << 17);
  // The display still reads "1.5", which was refused above, so it is the set flag 9 that lets
  // these keys through. The third key clears the flag, as CF 9 would.
  m.on_key = [&](int32_t) {
    if (m.keys.size() == 3) m.set_ram(26, 0);
  };
  EXPECT_TRUE(register_edit(&m.target, 'F', "9", "0", message, sizeof message)) << message;
  EXPECT_EQ(m.keys, (std::vector<int32_t>{43, 28, 19}));  // g, 5 (CF), 9
}

TEST(KeyedFlag16c, Flags3To5AreKeyed) {
  report_machine_t m("voyager", "16C", "16c", 256);
  m.set_named("awake", 0);
  m.set_ram(6, (12ull << 52) | (2ull << 48) | (12ull << 44));  // float mode
  m.set_named("g", 0x02);
  m.display = "0.00";
  sim_start(m.sim);
  char message[256];
  // The key list is emptied on each pass because the handler counts to three. It sets bit 24 +
  // flag of register 6, so flag 3 is bit 27, and ORs it in to keep the mode fields and the flags
  // set by earlier passes.
  for (int flag = 3; flag <= 5; flag++) {
    m.keys.clear();
    m.on_key = [&](int32_t) {
      if (m.keys.size() == 3) m.set_ram(6, m.ram(6) | (1ull << (24 + flag)));
    };
    ASSERT_TRUE(register_edit(&m.target, 'F', std::to_string(flag).c_str(), "1", message, sizeof message))
        << flag << ": " << message;
    EXPECT_EQ(m.keys.size(), 3u);
  }
  // Flag 0 is a user flag: written directly, no keys.
  m.keys.clear();
  ASSERT_TRUE(register_edit(&m.target, 'F', "0", "1", message, sizeof message)) << message;
  EXPECT_TRUE(m.keys.empty());
  // 0x39 is binary 111001: flags 3, 4 and 5 from the loop plus flag 0, so the direct write kept
  // the keyed flags.
  EXPECT_EQ((m.ram(6) >> 24) & 0x3F, 0x39u);
}

}  // namespace
