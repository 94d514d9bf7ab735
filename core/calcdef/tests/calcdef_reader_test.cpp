// What a definition reads into: names, numbers, ROM words, character
// generators, the key map, switches and the LCD map.
#include <gtest/gtest.h>

#include <string>

#include "core/calcdef/tests/calcdef_test_util.h"
#include "core/chips/chip.h"
#include "core/sim/arch.h"

namespace {

// Owns a loaded definition and frees it at the end of the scope, also when a failing ASSERT leaves
// the test early. p is null when the load failed, so tests check it before use.
struct def_ptr {
  calcdef_t* p;
  explicit def_ptr(const std::string& text) : p(load_text(text)) {}
  ~def_ptr() { calcdef_free(p); }
};

const char* kWoodstockHead = R"(<calcdef version="1.0" arch="woodstock" platform="woodstock" model="67">)";

// The parts that the Woodstock tests share, with body placed after them. The chips act and crc
// carry the flags that keys and switches in the body refer to.
std::string woodstock_def(const std::string& body) {
  return vcd_def("<chip type=\"woodstock_act\" id=\"act\"><inst_clock freq=\"200000\"/></chip>"
                 "<chip type=\"woodstock_anode_driver\" id=\"rom_0_anode_driver\"><chargen type=\"segment\" count=\"7\"/></chip>"
                 "<chip type=\"woodstock_crc\" id=\"crc\"/>" + body,
                 kWoodstockHead);
}

}  // namespace

TEST(CalcdefReader, NamesIgnoreCase) {
  EXPECT_EQ(arch_from_name("Nut"), (uint32_t)ARCH_NUT);
  EXPECT_EQ(arch_from_name("SATURN"), (uint32_t)ARCH_SATURN);
  EXPECT_EQ(arch_from_name("unknown"), (uint32_t)ARCH_UNKNOWN);
  // A name that is not in the list gives the same result as the literal "unknown", not an error.
  EXPECT_EQ(arch_from_name("z80"), (uint32_t)ARCH_UNKNOWN);
  EXPECT_EQ(platform_from_name("COCONUT"), PLATFORM_COCONUT);
  EXPECT_EQ(platform_from_name("Classic_PR"), PLATFORM_CLASSIC_PR);
  EXPECT_EQ(platform_from_name("kangaroo"), PLATFORM_KANGAROO);
  EXPECT_EQ(platform_from_name("pdp"), PLATFORM_UNKNOWN);
  EXPECT_EQ(chip_type_from_name("nut_hepax"), 30);
  EXPECT_EQ(chip_type_from_name("woodstock_rom"), 12);
  // Two names lead to one type number, so the name can't be recovered from the number.
  EXPECT_EQ(chip_type_from_name("woodstock_rom_anode_driver"), 12);
  EXPECT_EQ(chip_type_from_name("unknown"), 0);
  EXPECT_EQ(chip_type_from_name("flux"), 0);

  // The same holds for names inside a definition, not just for direct lookups.
  def_ptr d(vcd_def(nut_chip(), R"(<calcdef version="1.0" arch="Nut" platform="COCONUT" model="41c">)"));
  ASSERT_NE(d.p, nullptr) << calcdef_last_error();
  EXPECT_EQ(calcdef_get_arch(d.p), (uint32_t)ARCH_NUT);
  EXPECT_EQ(calcdef_get_platform(d.p), PLATFORM_COCONUT);
}

TEST(CalcdefReader, FlagNames) {
  // The lookup gives a row, negative when nothing matches. The number is taken from the row only
  // after that check, and -1 then stands for "no such flag".
  auto number = [](uint32_t arch, const char* chip, const char* name) {
    int row = flag_name_lookup(arch, chip, name);
    return row < 0 ? -1 : calcdef_flag_name_row(row)->number;
  };
  EXPECT_EQ(number(ARCH_CLASSIC, nullptr, "POWER_OFF"), 2);
  // The same name has a number of its own in each architecture: power_off is 2 for classic and 17
  // here.
  EXPECT_EQ(number(ARCH_WOODSTOCK, nullptr, "power_off"), 17);
  EXPECT_EQ(number(ARCH_WOODSTOCK, nullptr, "kc-cond-s0"), 14);
  // The chip narrows the search. A number is unique only within its chip, so pke can be 0 on the
  // pick.
  EXPECT_EQ(number(ARCH_WOODSTOCK, "pick", "pke"), 0);
  EXPECT_EQ(number(ARCH_WOODSTOCK, "crc", "cf4"), 4);
  // A name that act does not have gives -1.
  EXPECT_EQ(number(ARCH_WOODSTOCK, "act", "pka"), -1);
  EXPECT_EQ(number(ARCH_CLASSIC, nullptr, "ka"), -1);
  EXPECT_EQ(number(ARCH_NUT, nullptr, "f1"), -1);
}

TEST(CalcdefReader, AttributesAndRomWords) {
  // The loc addresses use three notations: 0x1000, octal 010001, which is 0x1001, and decimal
  // 4351, which is 0x10FF. They are the first, second and last word of a ROM of 0x100 words.
  def_ptr d(vcd_def(
      "<chip type=\"nut_cpu\" id=\"cpu\">"
      "<inst_clock freq=\"6.3e3\" osc_type=\"lc\"/>"
      "<memory addr_space=\"inst\" banks=\"0\" base_addr=\"0x1000\" size=\"0x100\">"
      "<loc addr=\"0x1000\" data=\"0x3FF\"/><loc addr=\"010001\" data=\"017\"/><loc addr=\"4351\" data=\"5\"/>"
      "</memory>"
      "<memory addr_space=\"data\" base_addr=\"0x10\" size=\"0x30\"/>"
      "<memory addr_space=\"data\" base_addr=\"0\" size=\"0x10\"/>"
      "</chip>",
      R"(<calcdef version="1.0" arch="nut" platform="coconut" model="41cx" arch_variant="0x80" copyright="(c) HP" license="free">)"));
  ASSERT_NE(d.p, nullptr) << calcdef_last_error();
  EXPECT_EQ(calcdef_get_arch_variant(d.p), 0x80u);
  EXPECT_STREQ(calcdef_get_model(d.p), "41cx");
  EXPECT_STREQ(calcdef_get_copyright(d.p), "(c) HP");
  EXPECT_STREQ(calcdef_get_license(d.p), "free");
  EXPECT_DOUBLE_EQ(calcdef_get_clock_frequency(d.p), 6300.0);
  // The two RAM memories cover 0x10 to 0x3F and 0 to 0xF, together 0x40 registers.
  EXPECT_EQ(calcdef_data_size(d.p), 0x40u);
  EXPECT_FALSE(calcdef_get_as_flags(d.p));

  const calcdef_chip_t* chip = d.p->chips;
  ASSERT_NE(chip, nullptr);
  EXPECT_STREQ(chip->id, "cpu");
  EXPECT_EQ(chip->type, 20);
  // Memories are listed newest first.
  const calcdef_memory_t* rom = chip->memories->next->next;
  ASSERT_NE(rom, nullptr);
  EXPECT_EQ(rom->space, CALCDEF_SPACE_INST);
  EXPECT_EQ(rom->base_addr, 0x1000u);
  EXPECT_EQ(rom->size, 0x100u);
  // A mask with one bit per bank: bank 0 is bit 0, hence 1.
  EXPECT_EQ(rom->banks, 1u);
  EXPECT_EQ(rom->words[0], 0x3FF);
  EXPECT_EQ(rom->words[1], 15);  // octal address and data
  // words is indexed from the memory's base, so address 4351 less 0x1000 (4096) is index 255.
  EXPECT_EQ(rom->words[0xFF], 5);
  // An address inside the memory without a loc reads as 0.
  EXPECT_EQ(rom->words[2], 0);
  EXPECT_EQ(d.p->rom_words, 0x100u);
  EXPECT_EQ(chip->memories->words, nullptr);  // RAM without loc has no words
}

TEST(CalcdefReader, NumbersMeanTheSameToCheckAndHandler) {
  // Octal and hexadecimal forms of the same values read alike.
  const char* forms[][3] = {{"128", "15", "12"}, {"0x80", "0xf", "0xC"}, {"0200", "017", "014"}};
  for (const auto& f : forms) {
    std::string head = std::string("<calcdef version=\"1.0\" arch=\"woodstock\" platform=\"woodstock\" model=\"67\" arch_variant=\"") + f[0] + "\">";
    std::string text = vcd_def(
        "<chip type=\"woodstock_act\" id=\"act\"><inst_clock freq=\"200000\"/>"
        "<key_scanner as_flags=\"01\"/></chip>"
        "<chip type=\"woodstock_anode_driver\" id=\"rom_0_anode_driver\"><chargen type=\"segment\" count=\"" +
            std::string(f[2]) + "\"/></chip>"
            "<keyboard><key user_keycode=\"-0x63\" scan_line=\"" + f[1] + "\" hw_keycode=\"0x7\"/>"
            "<switch number=\"0x1\"><switch_pos position=\"02\"><flag number=\"f1\" value=\"0x1\"/></switch_pos></switch>"
            "</keyboard>",
        head.c_str());
    def_ptr d(text);
    ASSERT_NE(d.p, nullptr) << f[0] << ": " << calcdef_last_error();
    EXPECT_EQ(calcdef_get_arch_variant(d.p), 128u) << f[0];
    EXPECT_TRUE(calcdef_get_as_flags(d.p));
    // User keycodes run from -99 to 99 and are stored from index 0 up, so -0x63, which is -99, is
    // the first entry.
    const calcdef_key_t* key = d.p->keys[0];
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->scan_line, 15) << f[1];
    EXPECT_EQ(key->hw_keycode, 7);
    // Chips are listed newest first as well, so the head of the list is the anode driver and not
    // act.
    EXPECT_EQ(d.p->chips->chargen->count, 12) << f[2];
    chip_t* chip = nullptr;
    int number = 0, value = 0;
    // Switch 1, position 2, first flag: the numbers in the definition were written as 0x1 and 02.
    EXPECT_TRUE(calcdef_get_switch_target(d.p, 1, 2, 0, &chip, &number, &value));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(value, 1);
  }
}

TEST(CalcdefReader, Warnings) {
  // Warnings never fail a load.
  def_ptr d(vcd_def("<chip type=\"nut_cpu\" colour=\"red\"><inst_clock freq=\"6300\" x=\"1\"/>"
                    "<key_scanner speed=\"1\"/><chargen type=\"segment\" count=\"1\" y=\"2\"><char id=\"0\" text=\"a\" end=\"1\" q=\"1\">a</char></chargen>"
                    "<memory addr_space=\"inst\" base_addr=\"0\" size=\"1\" z=\"3\"><loc addr=\"0\" data=\"0\" w=\"1\"/></memory>"
                    "<lcd digits=\"1\" segments=\"1\" v=\"1\"/></chip>"
                    "<hybrid anything=\"at all\"><part_info><vendor_name/><part_number/><date_code/></part_info>"
                    "<chip type=\"nut_rom\"/></hybrid>"
                    "<keyboard><key user_keycode=\"1\" hw_keycode=\"1\" k=\"1\"/><key user_keycode=\"1\" hw_keycode=\"2\"/>"
                    "<switch number=\"0\" s=\"1\"><switch_pos position=\"0\" p=\"1\"/></switch></keyboard>",
                    R"(<calcdef version="2.0" arch="nut" platform="coconut" model="41c">)"));
  // The definition above has unknown attributes on many elements, an unknown version and a
  // repeated key, and still loads.
  ASSERT_NE(d.p, nullptr) << calcdef_last_error();
  // The second key with the same code replaced the first.
  int hw = 0, n1 = 0, n2 = 0;
  chip_t *c1 = nullptr, *c2 = nullptr;
  ASSERT_TRUE(calcdef_get_key_target(d.p, 1, &hw, &c1, &n1, &c2, &n2));
  EXPECT_EQ(hw, 2);
  // A missing version is no error either.
  def_ptr no_version(vcd_def(nut_chip(), R"(<calcdef arch="nut" platform="coconut" model="41c">)"));
  EXPECT_NE(no_version.p, nullptr);
}

TEST(CalcdefReader, CharacterGenerators) {
  def_ptr d(vcd_def(nut_chip("<chargen type=\"segment\" count=\"5\">"
                             "<char id=\"'A'\">a . c\n\t..</char><char id=\"0x42\">edcba</char><char id=\"0103\">.....</char>"
                             "<char id=\"255\">z....</char></chargen>") +
                    "<chip type=\"nut_rom\" id=\"pix\"><chargen type=\"bitmap\" count=\"64\"><char id=\"1\">" +
                    std::string(63, '.') + "*</char><char id=\"2\">*" + std::string(63, '.') + "</char></chargen></chip>"));
  ASSERT_NE(d.p, nullptr) << calcdef_last_error();
  // The ids in the definition are a quoted character, 0x42 for 'B', octal 0103 for 'C' and decimal
  // 255. The table is indexed by the character code.
  const uint64_t* seg = calcdef_get_chargen(d.p, "cpu");
  ASSERT_NE(seg, nullptr);
  // White space is skipped and a dot leaves a segment off, so "a . c\n\t.." counts as five
  // characters. A letter sets its own bit: a is bit 0 and c is bit 2, which gives 5.
  EXPECT_EQ(seg['A'], 0x5u);
  // The letters stand in reverse order and still give bits 0 to 4: the letter decides, not its
  // place.
  EXPECT_EQ(seg['B'], 0x1Fu);
  EXPECT_EQ(seg['C'], 0u);
  // z is bit 25, though the count is 5: the count limits the characters written, not the letters
  // used.
  EXPECT_EQ(seg[255], 1u << 25);
  // A character with no entry has no segments lit.
  EXPECT_EQ(seg['D'], 0u);
  const uint64_t* pix = calcdef_get_chargen(d.p, "pix");
  ASSERT_NE(pix, nullptr);
  // In a bitmap the place decides. The first of the 64 characters is the highest bit, so a star at
  // the end gives 1 and one at the start gives bit 63.
  EXPECT_EQ(pix[1], 1u);
  EXPECT_EQ(pix[2], 0x8000000000000000ull);
  EXPECT_EQ(calcdef_get_chargen(d.p, "none"), nullptr);
}

TEST(CalcdefReader, KeyTargets) {
  def_ptr d(woodstock_def(
      "<keyboard>"
      "<key user_keycode=\"-99\" hw_keycode=\"0x21\" ret_line=\"ka,kb\"/>"
      "<key user_keycode=\"99\" hw_keycode=\"3\" ret_line=\"CF2\"/>"
      "<key user_keycode=\"5\" hw_keycode=\"4\"/>"
      "</keyboard>"));
  ASSERT_NE(d.p, nullptr) << calcdef_last_error();
  // Stand for the chips calcdef_init_memory creates.
  chip_t act = {}, crc = {};
  // Loading alone makes no chips, so the pointers are filled in by hand to make the targets below
  // recognisable.
  calcdef_find_chip(d.p, "act")->chip = &act;
  calcdef_find_chip(d.p, "crc")->chip = &crc;

  int hw = 0, n1 = 0, n2 = 0;
  chip_t *c1 = nullptr, *c2 = nullptr;
  ASSERT_TRUE(calcdef_get_key_target(d.p, -99, &hw, &c1, &n1, &c2, &n2));
  EXPECT_EQ(hw, 0x21);
  EXPECT_EQ(c1, &act);
  // ka is flag 7 and kb flag 8, both on act, in the order the ret_line names them.
  EXPECT_EQ(n1, 7);
  EXPECT_EQ(c2, &act);
  EXPECT_EQ(n2, 8);
  ASSERT_TRUE(calcdef_get_key_target(d.p, 99, &hw, &c1, &n1, &c2, &n2));
  // The flag name alone selects the chip: CF2 belongs to crc, and capitals make no difference.
  EXPECT_EQ(c1, &crc);
  EXPECT_EQ(n1, 2);
  // With one name in ret_line the second target is null.
  EXPECT_EQ(c2, nullptr);
  ASSERT_TRUE(calcdef_get_key_target(d.p, 5, &hw, &c1, &n1, &c2, &n2));
  EXPECT_EQ(hw, 4);
  // A key without ret_line is still found and gives its hardware code; both chips are null.
  EXPECT_EQ(c1, nullptr);
  EXPECT_EQ(c2, nullptr);
  // Code 6 is in range but has no key; -100 and 100 are just outside the range and must be refused
  // rather than looked up.
  EXPECT_FALSE(calcdef_get_key_target(d.p, 6, &hw, &c1, &n1, &c2, &n2));
  EXPECT_FALSE(calcdef_get_key_target(d.p, -100, &hw, &c1, &n1, &c2, &n2));
  EXPECT_FALSE(calcdef_get_key_target(d.p, 100, &hw, &c1, &n1, &c2, &n2));

  def_ptr no_keyboard(vcd_def(nut_chip()));
  // Code 0 is in range, but this definition has no keyboard at all.
  EXPECT_FALSE(calcdef_get_key_target(no_keyboard.p, 0, &hw, &c1, &n1, &c2, &n2));
}

TEST(CalcdefReader, SwitchTargets) {
  def_ptr d(woodstock_def(
      "<keyboard>"
      "<switch number=\"0\"><switch_pos position=\"1\"><flag number=\"f1\" value=\"1\"/></switch_pos></switch>"
      "<switch number=\"0\">"
      "<switch_pos position=\"0\"><flag number=\"f2\" value=\"0\"/></switch_pos>"
      "<switch_pos position=\"1\"><flag chip_id=\"crc\" number=\"cf3\" value=\"1\"/><flag number=\"power_off\" value=\"0\"/></switch_pos>"
      "</switch>"
      "</keyboard>"));
  ASSERT_NE(d.p, nullptr) << calcdef_last_error();
  chip_t crc = {};
  calcdef_find_chip(d.p, "crc")->chip = &crc;
  chip_t* chip = nullptr;
  int number = 0, value = 0;
  // The second switch 0 is the one consulted; flags come newest first.
  ASSERT_TRUE(calcdef_get_switch_target(d.p, 0, 1, 0, &chip, &number, &value));
  // power_off is given without a chip_id, and act has no chip record in this test.
  EXPECT_EQ(chip, nullptr);
  EXPECT_EQ(number, 17);
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(calcdef_get_switch_target(d.p, 0, 1, 1, &chip, &number, &value));
  EXPECT_EQ(chip, &crc);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(value, 1);
  // An index past the last flag gives false, so a caller can count up from 0 until that happens.
  EXPECT_FALSE(calcdef_get_switch_target(d.p, 0, 1, 2, &chip, &number, &value));
  // The first switch 0 has no position 0, so finding this one confirms that the second is used.
  ASSERT_TRUE(calcdef_get_switch_target(d.p, 0, 0, 0, &chip, &number, &value));
  EXPECT_EQ(number, 4);
  EXPECT_FALSE(calcdef_get_switch_target(d.p, 0, 2, 0, &chip, &number, &value));
  EXPECT_FALSE(calcdef_get_switch_target(d.p, 1, 0, 0, &chip, &number, &value));
}

TEST(CalcdefReader, LcdMap) {
  def_ptr d(vcd_def(nut_chip("<lcd digits=\"2\" segments=\"3\">"
                             "<digit digit=\"0\"><segment segment=\"a\" reg=\"9\" bit=\"0x37\"/></digit>"
                             "<digit digit=\"1\"><segment segment=\"c\" reg=\"10\" bit=\"3\"/>"
                             "<segment segment=\"b\" reg=\"-1\" bit=\"4\"/><segment segment=\"a\" reg=\"9\" bit=\"-1\"/></digit>"
                             "</lcd>")));
  ASSERT_NE(d.p, nullptr) << calcdef_last_error();
  // Register and bit are packed as register * 256 + bit: 9 * 256 + 0x37 is 2359. Segment a is
  // index 0.
  EXPECT_EQ(calcdef_get_lcd_segment(d.p, 0, 0), 9 * 256 + 55);
  // A segment the map does not mention gives -1.
  EXPECT_EQ(calcdef_get_lcd_segment(d.p, 0, 1), -1);
  EXPECT_EQ(calcdef_get_lcd_segment(d.p, 1, 2), 10 * 256 + 3);
  // A register of -1 marks the segment as absent, and so does a bit of -1 below. Neither is packed
  // into a number.
  EXPECT_EQ(calcdef_get_lcd_segment(d.p, 1, 1), -1);
  EXPECT_EQ(calcdef_get_lcd_segment(d.p, 1, 0), -1);
  // The map has 2 digits and 3 segments, so digit 2, segment 3 and digit -1 are all just outside
  // and give -1.
  EXPECT_EQ(calcdef_get_lcd_segment(d.p, 2, 0), -1);
  EXPECT_EQ(calcdef_get_lcd_segment(d.p, 0, 3), -1);
  EXPECT_EQ(calcdef_get_lcd_segment(d.p, -1, 0), -1);
  def_ptr none(vcd_def(nut_chip()));
  EXPECT_EQ(calcdef_get_lcd_segment(none.p, 0, 0), -1);
}

TEST(CalcdefReader, FirstErrorWins) {
  // Two errors in one element: the first one is the text kept.
  calcdef_t* d = load_text(vcd_def(
      "<chip type=\"woodstock_act\" id=\"act\"><inst_clock freq=\"200000\"/></chip>"
      "<keyboard><key user_keycode=\"1\" hw_keycode=\"1\" ret_line=\"ka,kb,kc\"/></keyboard>",
      kWoodstockHead));
  EXPECT_EQ(d, nullptr);
  // The key names three ret_lines where two can be kept. This message must survive any error found
  // after it in the same load.
  EXPECT_STREQ(calcdef_last_error(), "key element maximum of two ret_lines are supported");
}
