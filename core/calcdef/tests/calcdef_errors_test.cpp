// Every way a definition text is refused, with the message it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcdef/tests/calcdef_test_util.h"
#include "core/calcdef/calcdef_record.h"
#include "core/chips/chip.h"
#include "core/util/diagnostics.h"

namespace {

// One refused definition: what names the case in a failure report, text is the whole document, and
// error is the exact message. The message is compared in full, so changing its wording, its quoted
// value or its line number breaks the row.
struct refused_t {
  const char* what;
  std::string text;
  std::string error;
};

// Loads each text and expects no definition plus the given message. The checks are EXPECT and not
// ASSERT, so one failing row still lets the later rows run.
void expect_refused(const std::vector<refused_t>& cases) {
  for (const refused_t& c : cases) {
    calcdef_t* def = load_text(c.text);
    EXPECT_EQ(def, nullptr) << c.what;
    EXPECT_EQ(std::string(calcdef_last_error()), c.error) << c.what;
    // In a passing row def is null, so calcdef_free has to accept null; the call matters when a
    // text is loaded that should have been refused.
    calcdef_free(def);
  }
}

// Shared by every refusal of the document as a whole: empty, too large, holding a NUL or not
// well-formed. It ends in the name of the text, so the tests that read real files expect their
// path in that place.
const char* kInvalid = "invalid XML or unreadable/oversized VCD (8 MiB limit): test.vcd";
const char* kMisplaced1 = "unsupported or misplaced VCD element near line 1";
// One message covers a bad base, size, bank and address space, so the row's what text is the only
// thing that tells these cases apart.
const char* kBounds = "memory address, size or banks exceed architecture bounds";
const char* kChipType = "unsupported chip type or index for architecture";
// Text that is no number, a number out of range and a value that is not finite all give this same
// message.
const char* kFreq = "clock frequency must be finite and between 0 and 100 MHz";

// Makes a Woodstock definition that would load by itself. The first chip brings the instruction
// clock and a generator under the id this platform requires; without them a row would fail on
// those rules before showing its own. The body follows that chip, so it holds further chips or a
// keyboard and not the contents of the first chip.
std::string woodstock(const std::string& body, const char* variant = "0", const char* platform = "woodstock",
                      const char* model = "21") {
  std::string head = std::string("<calcdef version=\"1.0\" arch=\"woodstock\" platform=\"") + platform +
                     "\" model=\"" + model + "\" arch_variant=\"" + variant + "\">";
  return vcd_def("<chip type=\"woodstock_anode_driver\" id=\"rom_0_anode_driver\"><inst_clock freq=\"200000\"/>"
                 "<chargen type=\"segment\" count=\"7\"/></chip>" + body,
                 head.c_str());
}

}  // namespace

TEST(CalcdefErrors, DocumentLevel) {
  std::string ok = vcd_def(nut_chip());
  std::string with_nul = ok;
  // The NUL sits halfway through an otherwise valid text, so it is the only thing wrong with it.
  with_nul[with_nul.size() / 2] = '\0';
  // Most rows spoil a text that is otherwise valid. Spaces after the root element are legal XML,
  // so the padded row is wrong only in its size. The two DOCTYPE rows cut the text at "<calcdef"
  // to put their own declaration in front. A missing chip and a chip without a clock share one
  // message.
  expect_refused({
      {"empty text", "", kInvalid},
      {"one byte past 8 MiB", ok + std::string(CALCDEF_MAX_FILE_SIZE + 1 - ok.size(), ' '), kInvalid},
      {"a NUL byte", with_nul, kInvalid},
      {"not well-formed", "<calcdef version=\"1.0\"", kInvalid},
      {"internal subset declaring an entity",
       "<?xml version=\"1.0\"?><!DOCTYPE calcdef [<!ENTITY x \"y\">]>" + ok.substr(ok.find("<calcdef")),
       "VCD entity/DTD declarations are not supported"},
      {"external subset", "<?xml version=\"1.0\"?><!DOCTYPE calcdef SYSTEM \"calcdef.dtd\">" +
                              ok.substr(ok.find("<calcdef")),
       "VCD entity/DTD declarations are not supported"},
      {"no chip", vcd_def(""), "VCD requires a chip and a positive instruction clock"},
      {"no clock", vcd_def("<chip type=\"nut_cpu\"/>"), "VCD requires a chip and a positive instruction clock"},
      {"root is not calcdef", "<chip type=\"nut_cpu\"/>", kMisplaced1},
  });
}

// Counterpart of the two DOCTYPE refusals: a document type that only names the root, with neither
// an internal nor an external subset, declares nothing and is let through.
TEST(CalcdefErrors, EmptyDoctypeIsAccepted) {
  std::string ok = vcd_def(nut_chip());
  calcdef_t* def = load_text("<?xml version=\"1.0\"?><!DOCTYPE calcdef>" + ok.substr(ok.find("<calcdef")));
  EXPECT_NE(def, nullptr) << calcdef_last_error();
  calcdef_free(def);
}

TEST(CalcdefErrors, ExactlyEightMiBIsRead) {
  std::string ok = vcd_def(nut_chip());
  // Padding brings the text to exactly CALCDEF_MAX_FILE_SIZE bytes, so the limit is inclusive; one
  // space more is refused in DocumentLevel.
  std::string text = ok + std::string(CALCDEF_MAX_FILE_SIZE - ok.size(), ' ');
  calcdef_t* def = load_text(text);
  EXPECT_NE(def, nullptr);
  EXPECT_STREQ(calcdef_last_error(), "");
  calcdef_free(def);
}

TEST(CalcdefErrors, Placement) {
  expect_refused({
      {"unknown element", vcd_def("<chip type=\"nut_cpu\"><bogus/></chip>"),
       "unsupported or misplaced VCD element near line 3"},
      {"loc directly under chip", vcd_def(nut_chip("\n<loc addr=\"0\" data=\"0\"/>")),
       "unsupported or misplaced VCD element near line 4"},
      {"a second calcdef inside", vcd_def("<calcdef/>"), "unsupported or misplaced VCD element near line 3"},
      {"keyboard inside a chip", vcd_def(nut_chip("<keyboard/>")), "unsupported or misplaced VCD element near line 3"},
      {"processing instruction", vcd_def("<?pi x?>"), "unsupported or misplaced VCD element near line 3"},
      {"CDATA section", vcd_def("<![CDATA[x]]>"), "unsupported or misplaced VCD element near line 3"},
  });
}

TEST(CalcdefErrors, ElementCountLimit) {
  // calcdef, chip and inst_clock are three elements; the rest are part_info.
  auto text_with = [](int elements) {
    std::string parts;
    // Counting starts at 3 for the elements already there, so text_with(n) holds n elements in
    // all: text_with(5) adds two part_info.
    for (int i = 3; i < elements; i++) parts += "<part_info/>";
    return vcd_def(nut_chip(parts));
  };
  std::string most = text_with(CALCDEF_MAX_ELEMENTS);
  calcdef_t* def = load_text(most);
  EXPECT_NE(def, nullptr);
  calcdef_free(def);
  expect_refused({{"one element too many", text_with(CALCDEF_MAX_ELEMENTS + 1), "unsupported or misplaced VCD element near line 3"}});
}

TEST(CalcdefErrors, AttributeChecks) {
  std::string many;
  // The names a0 to a32 differ because XML forbids a repeated attribute; with equal names the text
  // would be refused as not well-formed, under another message.
  for (int i = 0; i < 33; i++) many += " a" + std::to_string(i) + "=\"1\"";
  // The memory covers addresses 0 to 4095, so a row with address 0 can fail only on its data, and
  // the other rows only on the form of their address.
  auto loc = [](const char* addr, const char* data) {
    return vcd_def(nut_chip(std::string("<memory addr_space=\"inst\" base_addr=\"0\" size=\"4096\"><loc addr=\"") +
                            addr + "\" data=\"" + data + "\"/></memory>"));
  };
  // Writes the chip out in full instead of using nut_chip, so that the clock under test is the
  // only one in the definition.
  auto clock = [](const char* freq) {
    return vcd_def(std::string("<chip type=\"nut_cpu\"><inst_clock freq=\"") + freq + "\"/></chip>");
  };
  auto key = [](const char* attrs) {
    return vcd_def(nut_chip() + "<keyboard><key " + attrs + "/></keyboard>");
  };
  // Numbers are decimal, hex after 0x or octal after a leading 0, which is why "09" fails. The
  // range rows sit one step past a limit: data 1024 needs an 11th bit, and address 2147483648 is 2
  // to the power 31. The message quotes the attribute as written, not the value read from it. The
  // last row shows that the attribute's name decides the check, even on an element of another
  // kind.
  expect_refused({
      {"33 attributes", vcd_def("<chip type=\"nut_cpu\"" + many + "/>"), "too many element attributes"},
      {"freq zero", clock("0"), kFreq},
      {"freq negative", clock("-5"), kFreq},
      {"freq above 100 MHz", clock("100000000.5"), kFreq},
      {"freq not a number", clock("fast"), kFreq},
      {"freq with trailing text", clock("6300Hz"), kFreq},
      {"freq infinite", clock("inf"), kFreq},
      {"freq nan", clock("nan"), kFreq},
      {"freq out of double range", clock("1e400"), kFreq},
      {"freq empty", clock(""), kFreq},
      {"data 1024", loc("0", "1024"), "invalid numeric attribute '1024'"},
      {"data negative", loc("0", "-1"), "invalid numeric attribute '-1'"},
      {"addr not a number", loc("zero", "0"), "invalid numeric attribute 'zero'"},
      {"addr bare 0x", loc("0x", "0"), "invalid numeric attribute '0x'"},
      {"addr empty", loc("", "0"), "invalid numeric attribute ''"},
      {"addr bad octal", loc("09", "0"), "invalid numeric attribute '09'"},
      {"addr past 64 bits", loc("99999999999999999999", "0"), "invalid numeric attribute '99999999999999999999'"},
      {"addr past 31 bits", loc("2147483648", "0"), "invalid numeric attribute '2147483648'"},
      {"user_keycode -100", key("user_keycode=\"-100\" hw_keycode=\"1\""), "invalid numeric attribute '-100'"},
      {"user_keycode 100", key("user_keycode=\"100\" hw_keycode=\"1\""), "invalid numeric attribute '100'"},
      {"hw_keycode 256", key("user_keycode=\"1\" hw_keycode=\"256\""), "invalid numeric attribute '256'"},
      {"scan_line 16", key("user_keycode=\"1\" hw_keycode=\"1\" scan_line=\"16\""), "invalid numeric attribute '16'"},
      {"as_flags 2", vcd_def(nut_chip("<key_scanner as_flags=\"2\"/>")), "invalid numeric attribute '2'"},
      {"index in a chip", vcd_def("<chip type=\"nut_cpu\" index=\"one\"/>"), "invalid numeric attribute 'one'"},
      {"reg -2", vcd_def(nut_chip("<lcd digits=\"1\" segments=\"1\"><digit digit=\"0\"><segment segment=\"a\" reg=\"-2\" bit=\"0\"/></digit></lcd>")),
       "invalid numeric attribute '-2'"},
      {"numeric name checked on any element", vcd_def("<chip type=\"nut_cpu\" size=\"big\"/>"),
       "invalid numeric attribute 'big'"},
  });
}

TEST(CalcdefErrors, CalcdefElement) {
  auto head = [](const char* attrs) {
    // The built string is a temporary, but it lives until vcd_def has returned, so the pointer
    // from c_str() holds for the whole call.
    return vcd_def(nut_chip(), (std::string("<calcdef ") + attrs + ">").c_str());
  };
  // A missing attribute and an unknown name each have their own message. Names that are known but
  // do not go together share a third, which an empty model also gets, while an absent model has
  // its own. The word "unknown" is refused as a platform like any name that is not recognized.
  expect_refused({
      {"unknown arch", head("version=\"1.0\" arch=\"z80\" platform=\"coconut\" model=\"x\""), "Unknown architecture z80"},
      {"unknown platform", head("version=\"1.0\" arch=\"nut\" platform=\"pdp\" model=\"x\""), "Unknown platform pdp"},
      {"platform named unknown", head("version=\"1.0\" arch=\"nut\" platform=\"unknown\" model=\"x\""),
       "Unknown platform unknown"},
      {"no arch", head("version=\"1.0\" platform=\"coconut\" model=\"x\""), "calcdef element doesn't have arch attribute"},
      {"no platform", head("version=\"1.0\" arch=\"nut\" model=\"x\""), "calcdef element doesn't have platform attribute"},
      {"no model", head("version=\"1.0\" arch=\"nut\" platform=\"coconut\""), "calcdef element doesn't have model attribute"},
      {"empty model", head("version=\"1.0\" arch=\"nut\" platform=\"coconut\" model=\"\""),
       "incompatible CPU architecture/platform or missing model"},
      {"nut on a classic platform", head("version=\"1.0\" arch=\"nut\" platform=\"classic\" model=\"x\""),
       "incompatible CPU architecture/platform or missing model"},
      {"saturn", head("version=\"1.0\" arch=\"saturn\" platform=\"kangaroo\" model=\"x\""),
       "incompatible CPU architecture/platform or missing model"},
      {"spice belongs to woodstock only", head("version=\"1.0\" arch=\"classic\" platform=\"spice\" model=\"x\""),
       "incompatible CPU architecture/platform or missing model"},
  });
  const char* k25c =
      "HP-25C requires a Woodstock definition with the CMOS RAM flag (arch_variant mask 0x08). Use the bundled 25c.vcd.";
  // The first row has the right platform without the flag, the second has the flag (8 is 0x08) on
  // the wrong platform, so each condition is shown to be needed alone.
  expect_refused({
      {"25c without the CMOS flag", woodstock("", "0", "woodstock", "25c"), k25c},
      {"25c on another woodstock platform", woodstock("", "8", "hawkeye", "25c"), k25c},
      // The rule keys on the model: a definition of another family fails too.
      {"25c as a nut", head("version=\"1.0\" arch=\"nut\" platform=\"coconut\" model=\"25c\""), k25c},
      {"25c as a classic", head("version=\"1.0\" arch=\"classic\" platform=\"classic\" model=\"25c\""), k25c},
  });
  // Both conditions hold here, and the variant is written in hex where the rows above use decimal,
  // so the mask is tested on the number and not on its spelling.
  calcdef_t* def = load_text(woodstock("", "0x08", "woodstock", "25c"));
  EXPECT_NE(def, nullptr) << calcdef_last_error();
  calcdef_free(def);
}

TEST(CalcdefErrors, ChipsAndCharacterGenerators) {
  std::string chips;
  // Together with the processor these make 257 chips. A nut_rom may be repeated at one index, as
  // DuplicateCreatedChip shows, so the row fails on the number of chips and not on duplicates.
  for (int i = 0; i < 256; i++) chips += "<chip type=\"nut_rom\"/>";
  // Whether a chip type is allowed depends on the platform as well as the architecture:
  // coconut_lcd is refused on voyager though both are nut. The spice and woodstock rows do contain
  // a segment generator, but each under the id the other one needs, so a generator counts only
  // under its required id.
  expect_refused({
      {"index 2", vcd_def(nut_chip() + "<chip type=\"nut_rom\" index=\"2\"/>"), kChipType},
      {"hepax index 0", vcd_def(nut_chip() + "<chip type=\"nut_hepax\" index=\"0\"/>"), kChipType},
      {"hepax index 5", vcd_def(nut_chip() + "<chip type=\"nut_hepax\" index=\"5\"/>"), kChipType},
      {"unknown type", vcd_def(nut_chip() + "<chip type=\"flux_capacitor\"/>"), kChipType},
      {"classic type on nut", vcd_def(nut_chip() + "<chip type=\"classic_ctc\"/>"), kChipType},
      {"coconut lcd on voyager",
       vcd_def(nut_chip() + "<chip type=\"coconut_lcd\"/>",
               "<calcdef version=\"1.0\" arch=\"nut\" platform=\"voyager\" model=\"15c\">"),
       kChipType},
      {"voyager lcd on coconut", vcd_def(nut_chip() + "<chip type=\"voyager_r2d2\"/>"), kChipType},
      {"257 chips", vcd_def(nut_chip() + chips), kChipType},
      {"classic display generator",
       vcd_def("<chip type=\"classic_ctc\"><inst_clock freq=\"196000\"/></chip>",
               "<calcdef version=\"1.0\" arch=\"classic\" platform=\"classic\" model=\"35\">"),
       "required display character generator 'anode_driver' is missing"},
      {"spice display generator",
       vcd_def("<chip type=\"spice_act\" id=\"rom_0_anode_driver\"><inst_clock freq=\"200000\"/>"
               "<chargen type=\"segment\" count=\"7\"/></chip>",
               "<calcdef version=\"1.0\" arch=\"woodstock\" platform=\"spice\" model=\"34c\">"),
       "required display character generator 'act' is missing"},
      {"woodstock display generator",
       vcd_def("<chip type=\"woodstock_act\" id=\"act\"><inst_clock freq=\"200000\"/>"
               "<chargen type=\"segment\" count=\"7\"/></chip>",
               "<calcdef version=\"1.0\" arch=\"woodstock\" platform=\"woodstock\" model=\"21\">"),
       "required display character generator 'rom_0_anode_driver' is missing"},
      {"coconut lcd generator", vcd_def(nut_chip() + "<chip type=\"coconut_lcd\" id=\"lcd\"/>"),
       "required peripheral character generator 'coconut_lcd_0' is missing"},
      {"pick generator", woodstock("<chip type=\"woodstock_pick\" id=\"pick\"/>"),
       "required peripheral character generator 'pick' is missing"},
  });
  // Only index 0 of the Coconut LCD needs the generator.
  calcdef_t* def = load_text(vcd_def(nut_chip() + "<chip type=\"coconut_lcd\" index=\"1\"/>"));
  // This second LCD has neither an id nor a generator, and the definition still loads.
  EXPECT_NE(def, nullptr) << calcdef_last_error();
  calcdef_free(def);
  // Index 4 is the highest that loads for this type: 0 and 5 are refused in the rows above.
  def = load_text(vcd_def(nut_chip() + "<chip type=\"nut_hepax\" index=\"4\"/>"));
  EXPECT_NE(def, nullptr) << calcdef_last_error();
  calcdef_free(def);
}

TEST(CalcdefErrors, DuplicateCreatedChip) {
  // Only chip types that can be created are kept unique per index.
  chip_create_fn stand_in = [](sim_t*, plugged_module_t*, int, int32_t, int32_t) -> chip_t* { return nullptr; };
  // The swap changes what the chip type table holds for all later loads and hands back the
  // previous function, which has to be kept so that it can be put back.
  chip_create_fn old = chip_type_replace_create(CHIP_KIND_HEPAX, stand_in);
  // With a create function in place, two chips of this type at index 1 clash.
  expect_refused({{"same type and index twice",
                   vcd_def(nut_chip() + "<chip type=\"nut_hepax\" index=\"1\"/><chip type=\"nut_hepax\" index=\"1\"/>"),
                   "duplicate chip id or installed chip index"}});
  // The same type at two different indexes is no clash, so it is the pair of type and index that
  // must be unique.
  calcdef_t* def = load_text(vcd_def(nut_chip() + "<chip type=\"nut_hepax\" index=\"1\"/><chip type=\"nut_hepax\" index=\"2\"/>"));
  EXPECT_NE(def, nullptr) << calcdef_last_error();
  calcdef_free(def);
  // Put back before the test ends, since later tests share the table. The checks above are EXPECT,
  // which do not leave the test early, so this line is reached even when they fail.
  chip_type_replace_create(CHIP_KIND_HEPAX, old);
  // Both chips have the same type and no index, yet they load, because this type has no create
  // function.
  def = load_text(vcd_def(nut_chip() + "<chip type=\"nut_rom\"/><chip type=\"nut_rom\"/>"));
  EXPECT_NE(def, nullptr) << calcdef_last_error();
  calcdef_free(def);
}

TEST(CalcdefErrors, Memories) {
  auto mem = [](const std::string& attrs) { return vcd_def(nut_chip("<memory " + attrs + "/>")); };
  std::string roms;
  // Each memory adds 65536 words, so 17 come to 1114112. They all lie in bank 0 at address 0, so
  // the total is a plain sum that takes no account of overlap.
  for (int i = 0; i < 17; i++) roms += "<memory addr_space=\"inst\" banks=\"0\" base_addr=\"0\" size=\"65536\"/>";
  // A memory must end within its space: base 65535 with size 2 ends at 65537, and data base 1000
  // with size 25 at 1025. A loc address counts from 0 and not from the memory's base, so base
  // 0x100 with size 16 takes 0x100 to 0x10f. The range message prints the address in hex without a
  // prefix. The Woodstock memory at 512 reaches 1535 and so overlaps the first 1024 words, which
  // banks 2 and 3 may not cover.
  expect_refused({
      {"size 0", mem("addr_space=\"inst\" base_addr=\"0\" size=\"0\""), kBounds},
      {"base at the limit", mem("addr_space=\"inst\" base_addr=\"65536\" size=\"1\""), kBounds},
      {"size past the limit", mem("addr_space=\"inst\" base_addr=\"65535\" size=\"2\""), kBounds},
      {"data past 1024", mem("addr_space=\"data\" base_addr=\"1000\" size=\"25\""), kBounds},
      {"bank 5 on nut", mem("addr_space=\"inst\" banks=\"5\" base_addr=\"0\" size=\"1\""), kBounds},
      {"no address space", mem("base_addr=\"0\" size=\"1\""), kBounds},
      {"unknown address space", mem("addr_space=\"io\" base_addr=\"0\" size=\"1\""), kBounds},
      {"bad bank letter", mem("addr_space=\"inst\" banks=\"0g\" base_addr=\"0\" size=\"1\""), "invalid bank"},
      {"empty banks", mem("addr_space=\"inst\" banks=\"\" base_addr=\"0\" size=\"1\""),
       "memory must be in at least one bank"},
      {"no base_addr", mem("addr_space=\"inst\" size=\"1\""), "memory element doesn't have base_addr attribute"},
      {"no size", mem("addr_space=\"inst\" base_addr=\"0\""), "memory element doesn't have size attribute"},
      {"more than a million ROM words", vcd_def(nut_chip(roms)), "VCD total ROM storage exceeds one million words"},
      {"cricket has no data space",
       vcd_def("<chip type=\"cricket_act\"><inst_clock freq=\"32768\"/><memory addr_space=\"data\" base_addr=\"0\" size=\"1\"/></chip>",
               "<calcdef version=\"1.0\" arch=\"cricket\" platform=\"cricket\" model=\"01\">"),
       kBounds},
      {"classic data past 10 registers",
       vcd_def("<chip type=\"classic_ctc\"><inst_clock freq=\"196000\"/><memory addr_space=\"data\" base_addr=\"0\" size=\"11\"/></chip>",
               "<calcdef version=\"1.0\" arch=\"classic\" platform=\"classic\" model=\"45\">"),
       kBounds},
      {"woodstock bank 2 without 0x40", woodstock("<chip type=\"woodstock_rom_ram\"><memory addr_space=\"inst\" banks=\"2\" base_addr=\"1024\" size=\"1024\"/></chip>"), kBounds},
      {"woodstock bank 2 on page 0", woodstock("<chip type=\"woodstock_rom_ram\"><memory addr_space=\"inst\" banks=\"2\" base_addr=\"512\" size=\"1024\"/></chip>", "0x40"),
       "ROM banks 2 and 3 cannot cover page 0 (the first 1K words)"},
      {"loc without addr", vcd_def(nut_chip("<memory addr_space=\"inst\" base_addr=\"0\" size=\"16\"><loc data=\"1\"/></memory>")),
       "missing 'addr' attribute in 'loc' element"},
      {"loc without data", vcd_def(nut_chip("<memory addr_space=\"inst\" base_addr=\"0\" size=\"16\"><loc addr=\"1\"/></memory>")),
       "missing 'data' attribute in 'loc' element"},
      {"loc past the end", vcd_def(nut_chip("<memory addr_space=\"inst\" base_addr=\"0x100\" size=\"16\"><loc addr=\"0x110\" data=\"1\"/></memory>")),
       "address 110 out of range"},
      {"loc below the base", vcd_def(nut_chip("<memory addr_space=\"inst\" base_addr=\"0x100\" size=\"16\"><loc addr=\"0xff\" data=\"1\"/></memory>")),
       "address 0ff out of range"},
  });
  // The near neighbours of the refused rows. Each character of banks names one bank, so "23" means
  // banks 2 and 3, allowed here with 0x40 and a base of 1024. The text of roms is 17 equal pieces,
  // so dividing by 17 and multiplying by 16 keeps 16 whole ones: 1048576 words, which is therefore
  // still within the "one million". The last text leaves banks out, which is allowed, whereas an
  // empty banks is not.
  std::vector<std::string> accepted = {
      woodstock("<chip type=\"woodstock_rom_ram\"><memory addr_space=\"inst\" banks=\"23\" base_addr=\"1024\" size=\"1024\"/></chip>", "0x40"),
      mem("addr_space=\"inst\" banks=\"01234\" base_addr=\"0\" size=\"65536\""),
      vcd_def(nut_chip(roms.substr(0, roms.size() / 17 * 16))),
      vcd_def(nut_chip("<memory addr_space=\"inst\" base_addr=\"0\" size=\"4096\" copyright=\"x\" copyright2=\"y\" license=\"z\"/>")),
  };
  for (const std::string& text : accepted) {
    calcdef_t* def = load_text(text);
    EXPECT_NE(def, nullptr) << calcdef_last_error();
    calcdef_free(def);
  }
}

TEST(CalcdefErrors, KeyboardAndSwitches) {
  // Two wrappers are needed because the return line names depend on the architecture: "ka" is
  // refused under nut, while the Woodstock rows use it as the good first name beside a faulty
  // second one.
  auto kb = [](const std::string& inner) { return vcd_def(nut_chip() + "<keyboard>" + inner + "</keyboard>"); };
  auto wkb = [](const std::string& inner) { return woodstock("<keyboard>" + inner + "</keyboard>"); };
  // A return line list has one or two names. An empty name after the comma is an invalid name, and
  // a third name gets a message of its own. Messages quote the whole attribute, not just the bad
  // name. The last row has an inst_clock element without freq, which is told apart from a chip
  // that has no clock element at all.
  expect_refused({
      {"two keyboards", vcd_def(nut_chip() + "<keyboard/><keyboard/>"), "only one keyboard element allowed per vcd file"},
      {"key without user_keycode", kb("<key hw_keycode=\"1\"/>"), "key element doesn't have user_keycode attribute"},
      {"key without hw_keycode", kb("<key user_keycode=\"1\"/>"), "key element doesn't have hw_keycode attribute"},
      {"unknown ret_line", wkb("<key user_keycode=\"1\" hw_keycode=\"1\" ret_line=\"kz\"/>"),
       "key has invalid ret_line attribute \"kz\""},
      {"ret_line of another arch", kb("<key user_keycode=\"1\" hw_keycode=\"1\" ret_line=\"ka\"/>"),
       "key has invalid ret_line attribute \"ka\""},
      {"ret_line name past 20 characters",
       wkb("<key user_keycode=\"1\" hw_keycode=\"1\" ret_line=\"ka,kaaaaaaaaaaaaaaaaaaaa\"/>"),
       "key has invalid ret_line attribute \"ka,kaaaaaaaaaaaaaaaaaaaa\""},
      {"empty second ret_line", wkb("<key user_keycode=\"1\" hw_keycode=\"1\" ret_line=\"ka,\"/>"),
       "key has invalid ret_line attribute \"ka,\""},
      {"three ret_lines", wkb("<key user_keycode=\"1\" hw_keycode=\"1\" ret_line=\"ka,kb,kc\"/>"),
       "key element maximum of two ret_lines are supported"},
      {"switch without number", kb("<switch/>"), "switch element doesn't have number attribute"},
      {"switch_pos without position", kb("<switch number=\"0\"><switch_pos/></switch>"),
       "switch_pos element doesn't have position attribute"},
      {"unknown flag", wkb("<switch number=\"0\"><switch_pos position=\"0\"><flag number=\"f9\" value=\"1\"/></switch_pos></switch>"),
       "unrecognized flag f9"},
      {"flag of another chip", wkb("<switch number=\"0\"><switch_pos position=\"0\"><flag chip_id=\"pick\" number=\"ka\" value=\"1\"/></switch_pos></switch>"),
       "unrecognized flag ka"},
      {"flag without number", wkb("<switch number=\"0\"><switch_pos position=\"0\"><flag value=\"1\"/></switch_pos></switch>"),
       "flag element doesn't have number attribute"},
      {"flag without value", wkb("<switch number=\"0\"><switch_pos position=\"0\"><flag number=\"f1\"/></switch_pos></switch>"),
       "flag element doesn't have value attribute"},
      {"inst_clock without freq", vcd_def("<chip type=\"nut_cpu\"><inst_clock osc_type=\"lc\"/></chip>"),
       "inst_clock element doesn't have freq attribute"},
  });
}

TEST(CalcdefErrors, CharacterGenerators) {
  // Puts the generator into the chip as given, for rows about the chargen element itself; chr
  // below wraps single characters in a generator of a chosen type and count.
  auto gen = [](const std::string& inner) { return vcd_def(nut_chip(inner)); };
  auto chr = [](const char* type, const char* count, const std::string& chars) {
    return vcd_def(nut_chip(std::string("<chargen type=\"") + type + "\" count=\"" + count + "\">" + chars + "</chargen>"));
  };
  // An id is a number up to 255 or one character in single quotes. Messages show it as two hex
  // digits, so 7 becomes 07 and 'z' becomes 7a. The pattern must have exactly count characters,
  // and an element without text counts as 0. In "*.#*" the '#' is the first character refused, so
  // '*' and '.' are the bitmap's pixels. A missing count is treated like one outside 1 to 64.
  expect_refused({
      {"unrecognized type", gen("<chargen type=\"vector\" count=\"7\"/>"), "unrecognized chargen type"},
      {"no type", gen("<chargen count=\"7\"/>"), "chargen element doesn't have type attribute"},
      {"two generators", gen("<chargen type=\"segment\" count=\"7\"/><chargen type=\"segment\" count=\"7\"/>"),
       "only one chargen element allowed per chip"},
      {"count 0", gen("<chargen type=\"segment\" count=\"0\"/>"), "chargen count must be between 1 and 64"},
      {"count 65", gen("<chargen type=\"bitmap\" count=\"65\"/>"), "chargen count must be between 1 and 64"},
      {"no count", gen("<chargen type=\"bitmap\"/>"), "chargen count must be between 1 and 64"},
      {"char without id", chr("segment", "3", "<char>abc</char>"), "char element doesn't have id attribute"},
      {"empty id", chr("segment", "3", "<char id=\"\">abc</char>"), "empty character id"},
      {"long literal", chr("segment", "3", "<char id=\"'ab'\">abc</char>"), "invalid character literal in id"},
      {"unclosed literal", chr("segment", "3", "<char id=\"'a\">abc</char>"), "invalid character literal in id"},
      {"not a number", chr("segment", "3", "<char id=\"A\">abc</char>"), "invalid character in id"},
      {"negative id", chr("segment", "3", "<char id=\"-1\">abc</char>"), "invalid character in id"},
      {"id 256", chr("segment", "3", "<char id=\"0x100\">abc</char>"), "char id exceeds 255"},
      {"bad segment letter", chr("segment", "3", "<char id=\"1\">aB.</char>"), "invalid character 'B' in segments"},
      {"segment count", chr("segment", "3", "<char id=\"0x41\">ab</char>"), "char 41 incorrect segment count 2, should be 3"},
      {"empty pattern", chr("segment", "3", "<char id=\"7\"/>"), "char 07 incorrect segment count 0, should be 3"},
      {"bad bitmap pixel", chr("bitmap", "4", "<char id=\"1\">*.#*</char>"), "invalid character '#' in bitmap"},
      {"bitmap count", chr("bitmap", "4", "<char id=\"'z'\">*****</char>"), "char 7a incorrect bitmap pixel count 5, should be 4"},
  });
}

TEST(CalcdefErrors, LcdMap) {
  auto lcd = [](const std::string& attrs, const std::string& inner = "") {
    return vcd_def(nut_chip("<lcd " + attrs + ">" + inner + "</lcd>"));
  };
  // Uses a map of 2 digits and 3 segments, which makes digits 0 and 1 and segments a to c valid.
  // It captures lcd by reference because it builds its text through it.
  auto seg = [&](const std::string& attrs) { return lcd("digits=\"2\" segments=\"3\"", "<digit digit=\"1\"><segment " + attrs + "/></digit>"); };
  // Digits and segments count from 0, so digit 2 of a map with 2 digits is already outside. A
  // segment letter becomes its place in the alphabet: d gives 3, which is past a count of 3, and
  // "ab" is no single letter and gives -1. The message shows that number and not the letter. One
  // map is allowed in the whole definition, so two maps clash even in different chips.
  expect_refused({
      {"no digits", lcd("segments=\"3\""), "lcd element doesn't have digits attribute"},
      {"21 digits", lcd("digits=\"21\" segments=\"3\""), "lcd element has invalid digits attribute 21"},
      {"no segments", lcd("digits=\"2\""), "lcd element doesn't have segments attribute"},
      {"21 segments", lcd("digits=\"2\" segments=\"21\""), "lcd element has invalid segments attribute 21"},
      {"two maps", vcd_def(nut_chip("<lcd digits=\"1\" segments=\"1\"/>") + "<chip type=\"nut_rom\"><lcd digits=\"1\" segments=\"1\"/></chip>"),
       "duplicate LCD map"},
      {"digit without number", lcd("digits=\"2\" segments=\"3\"", "<digit/>"), "digit element doesn't have digit attribute"},
      {"digit past the map", lcd("digits=\"2\" segments=\"3\"", "<digit digit=\"2\"/>"), "digit element has invalid digit attribute 2"},
      {"segment without letter", seg("reg=\"9\" bit=\"0\""), "segment element doesn't have segment attribute"},
      {"segment without reg", seg("segment=\"a\" bit=\"0\""), "segment element doesn't have reg attribute"},
      {"segment without bit", seg("segment=\"a\" reg=\"9\""), "segment element doesn't have bit attribute"},
      {"segment past the count", seg("segment=\"d\" reg=\"9\" bit=\"0\""), "segment element has invalid segment attribute 3"},
      {"segment of two letters", seg("segment=\"ab\" reg=\"9\" bit=\"0\""), "segment element has invalid segment attribute -1"},
      {"reg 8", seg("segment=\"a\" reg=\"8\" bit=\"0\""), "segment element has invalid reg attribute 8"},
      {"bit 56", seg("segment=\"a\" reg=\"9\" bit=\"56\""), "segment element has invalid bit attribute 56"},
  });
}

TEST(CalcdefErrors, NextLoadClearsTheText) {
  // A body without a chip is refused, which leaves an error text behind for the second load to
  // clear.
  calcdef_t* def = load_text(vcd_def(""));
  EXPECT_EQ(def, nullptr);
  // Without this check the test would also pass if the first load had left no text at all.
  EXPECT_STRNE(calcdef_last_error(), "");
  def = load_text(vcd_def(nut_chip()));
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(calcdef_last_error(), "");
  calcdef_free(def);
}

// A sink that records each call as one entry, the level's number before the text. The vector comes
// in through the data pointer that was registered with the sink.
void keep_message(void* data, diag_level_t level, const char* text) {
  static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(level) + ":" + text);
}

// A message and the line end it gets go to the sink as one, and nothing of
// it to standard error around the sink.
TEST(CalcdefErrors, MessageAndLineEndGoToTheSinkTogether) {
  // For each given message: what the sink gets and what calcdef_last_error keeps. The sent text
  // ends in exactly one line end whether or not the message brought its own, and the kept text has
  // none. An empty message still sends a bare line end.
  const struct {
    const char* given;
    const char* sent;
    const char* kept;
  } rows[] = {
      {"no line end", "1:no line end\n", "no line end"},
      {"its own line end\n", "1:its own line end\n", "its own line end"},
      {"", "1:\n", ""},
  };
  for (const auto& r : rows) {
    std::vector<std::string> sent;
    // The sink now points at a vector that lives for one round of the loop, so it has to be
    // replaced before the round ends.
    diag_sink_fn previous = diag_set_sink(keep_message, &sent);
    // The capture starts before the message is set, so anything written to standard error without
    // going through the sink is caught and fails the row.
    testing::internal::CaptureStderr();
    calcdef_clear_error();
    // The message is passed as an argument to "%s", so its text is not read as a format.
    calcdef_set_error(nullptr, "%s", r.given);
    std::string leaked = testing::internal::GetCapturedStderr();
    diag_set_sink(previous, nullptr);
    EXPECT_EQ(leaked, "") << r.given;
    // One entry proves that text and line end came in a single call; two calls would give two
    // entries. It is an ASSERT because sent[0] is read next, and the sink has already been put
    // back should it leave the test.
    ASSERT_EQ(sent.size(), 1u) << r.given;
    EXPECT_EQ(sent[0], r.sent);
    EXPECT_STREQ(calcdef_last_error(), r.kept);
  }
  // Leaves no error text behind for a later test to find.
  calcdef_clear_error();
}

TEST(CalcdefErrors, Files) {
  // An empty name and a null name are both treated as no name, and neither reaches the attempt to
  // open a file.
  EXPECT_EQ(calcdef_load(nullptr, ""), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "missing VCD filename");
  EXPECT_EQ(calcdef_load(nullptr, nullptr), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "missing VCD filename");
  // A file that cannot be opened has its own message, separate from the one for a file that opens
  // but has bad contents.
  EXPECT_EQ(calcdef_load(nullptr, "/nonexistent/dir/x.vcd"), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "cannot open VCD file: /nonexistent/dir/x.vcd");

  temp_dir_t dir;
  std::string ok = dir.file("41c.vcd", vcd_def(nut_chip()));
  calcdef_t* def = calcdef_load(nullptr, ok.c_str());
  ASSERT_NE(def, nullptr) << calcdef_last_error();
  EXPECT_STREQ(calcdef_get_model(def), "41c");
  calcdef_free(def);
  std::string big = vcd_def(nut_chip());
  // The file is one byte over the limit and otherwise valid, so only its size can cause the
  // refusal.
  big += std::string(CALCDEF_MAX_FILE_SIZE + 1 - big.size(), ' ');
  // An empty file and one that is too large end in the same message as bad XML, this time with the
  // full path where a text in memory has its name.
  for (const std::string& path : {dir.file("empty.vcd", ""), dir.file("big.vcd", big)}) {
    EXPECT_EQ(calcdef_load(nullptr, path.c_str()), nullptr) << path;
    EXPECT_EQ(std::string(calcdef_last_error()), "invalid XML or unreadable/oversized VCD (8 MiB limit): " + path);
  }
}

namespace {

// Collects the warnings of one load; its address is handed to the sink as the data pointer.
struct warnings_t {
  std::vector<std::string> lines;
};

void keep_warning(void* data, diag_level_t level, const char* text) {
  // Other levels are dropped, so the count of lines is the count of warnings alone. The text is
  // kept whole, with its "warning: " prefix and line end.
  if (level == DIAG_WARNING) static_cast<warnings_t*>(data)->lines.push_back(text);
}

// A Classic definition as a user writes one: a processor with its ROM and
// RAM, and the display's character generator.
std::string classic_file(const std::string& head_attrs, const std::string& chip_type, const std::string& locs) {
  return "<?xml version=\"1.0\"?>\n"
         "<calcdef version=\"1.0\" " + head_attrs + " model=\"mine\">\n"
         "  <chip id=\"ctc\" type=\"" + chip_type + "\">\n"
         "    <inst_clock freq=\"196000\"/>\n"
         "    <memory addr_space=\"inst\" banks=\"0\" base_addr=\"0\" size=\"256\">\n" + locs +
         "    </memory>\n"
         "    <memory addr_space=\"data\" banks=\"0\" base_addr=\"0\" size=\"10\"/>\n"
         "  </chip>\n"
         "  <chip id=\"anode_driver\" type=\"classic_anode_driver\"><chargen type=\"segment\" count=\"8\"/></chip>\n"
         "</calcdef>\n";
}

}  // namespace

// The mistakes a user makes in a definition of their own, read from files as
// the program reads them: each gives its message; a second word for one
// address only draws a warning, and the later word stands.
TEST(CalcdefErrors, UserMistakesInADefinitionFile) {
  const std::string arch = "arch=\"classic\" platform=\"classic\"";
  // Both words are 1023, the largest that 10 bits hold, once in octal and once in hex. 0377 is
  // 255, the memory's last address, so the good file already touches the upper limits.
  const std::string words = "      <loc addr=\"0\" data=\"01777\"/>\n      <loc addr=\"0377\" data=\"0x3FF\"/>\n";
  std::string good = classic_file(arch, "classic_ctc", words);
  std::string binary = good;
  // The inserted bytes contain NULs, so their length of 16 is given; without it the string would
  // end at the first NUL.
  binary.insert(binary.find("<chip"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  // Rows that load stand beside their refused neighbours, so both sides of a limit are tested:
  // data 1023 and 1024, address 255 and 256. The refused address appears as 100 because the
  // message is in hex. A null error marks a file that must load.
  struct row_t {
    const char* what;
    std::string text;
    const char* error;  // "{path}": the file's path; none: the file loads
  } rows[] = {
      {"as written", good, nullptr},
      {"no arch", classic_file("platform=\"classic\"", "classic_ctc", words),
       "calcdef element doesn't have arch attribute"},
      {"an unknown chip name", classic_file(arch, "classic_cpu", words),
       "unsupported chip type or index for architecture"},
      {"a word of 11 bits", classic_file(arch, "classic_ctc", "      <loc addr=\"1\" data=\"1024\"/>\n"),
       "invalid numeric attribute '1024'"},
      {"a word of 10 bits", classic_file(arch, "classic_ctc", "      <loc addr=\"1\" data=\"1023\"/>\n"), nullptr},
      {"an address past the memory", classic_file(arch, "classic_ctc", "      <loc addr=\"256\" data=\"1\"/>\n"),
       "address 100 out of range"},
      {"the memory's last address", classic_file(arch, "classic_ctc", "      <loc addr=\"255\" data=\"1\"/>\n"),
       nullptr},
      {"a truncated file", good.substr(0, good.find("</memory>")),
       "invalid XML or unreadable/oversized VCD (8 MiB limit): {path}"},
      {"a binary file", binary, "invalid XML or unreadable/oversized VCD (8 MiB limit): {path}"},
  };
  temp_dir_t dir;
  int n = 0;
  for (const row_t& r : rows) {
    // Each case gets a numbered name of its own, so no case overwrites the file of another.
    std::string path = dir.file("case" + std::to_string(n++) + ".vcd", r.text);
    calcdef_t* def = calcdef_load(nullptr, path.c_str());
    if (!r.error) {
      EXPECT_NE(def, nullptr) << r.what << ": " << calcdef_last_error();
    } else {
      std::string expected = r.error;
      // The path is known only once the file is written, so it is filled in here; 6 is the length
      // of "{path}".
      if (expected.find("{path}") != std::string::npos) expected.replace(expected.find("{path}"), 6, path);
      EXPECT_EQ(def, nullptr) << r.what;
      EXPECT_EQ(std::string(calcdef_last_error()), expected) << r.what;
    }
    calcdef_free(def);
  }
}

TEST(CalcdefErrors, ADuplicateWordAddressIsAWarningAndTheLaterWordStands) {
  temp_dir_t dir;
  // 017 in octal and 0x0F in hex are both address 15, while 16 in decimal is the next one. The
  // clash can therefore be seen only by comparing values, not the written text.
  std::string path = dir.file("dup.vcd", classic_file("arch=\"classic\" platform=\"classic\"", "classic_ctc",
                                                      "      <loc addr=\"0\" data=\"1\"/>\n"
                                                      "      <loc addr=\"017\" data=\"2\"/>\n"
                                                      "      <loc addr=\"0x0F\" data=\"3\"/>\n"
                                                      "      <loc addr=\"16\" data=\"4\"/>\n"));
  warnings_t got;
  diag_sink_fn before = diag_set_sink(keep_warning, &got);
  calcdef_t* def = calcdef_load(nullptr, path.c_str());
  // The sink goes back before the first ASSERT, which could leave the test while the sink still
  // pointed at got.
  diag_set_sink(before, nullptr);
  ASSERT_NE(def, nullptr) << calcdef_last_error();
  // A warning leaves the error text empty, so a caller cannot learn of the duplicate from
  // calcdef_last_error.
  EXPECT_STREQ(calcdef_last_error(), "");
  // 017 and 0x0F are one address: the second, on line 8, is named.
  ASSERT_EQ(got.lines.size(), 1u);
  EXPECT_EQ(got.lines[0], "warning: duplicate loc element for address 00f at line 8\n");
  const calcdef_chip_t* ctc = def->chips->next;  // the newest chip is listed first
  ASSERT_STREQ(ctc->id, "ctc");
  // Memories are also listed newest first: the data memory comes later in the file and heads the
  // list, so next is the ROM.
  const calcdef_memory_t* rom = ctc->memories->next;
  // The memory starts at address 0, so an index into words equals the address. Word 15 holds 3
  // from the later loc and not 2 from the earlier one, and its neighbour at 16 is untouched by the
  // clash.
  EXPECT_EQ(rom->words[0], 1);
  EXPECT_EQ(rom->words[15], 3);
  EXPECT_EQ(rom->words[16], 4);
  calcdef_free(def);
}
