// Firmware variants beside a definition, the listing check and ROM file search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/calcdef/rom_listing.h"
#include "core/calcdef/variant.h"
#include "core/sim/sim.h"
#include "core/calcdef/tests/calcdef_test_util.h"

namespace fs = std::filesystem;

// Splitting a path into a base name, finding its family and building a sibling's path are pure
// string work, so these checks need no files on disk. The expected result is 0 when a .vcd ending
// was removed or no dot is left, and 1 when some other extension stays in the name, as in
// 25c.state.
TEST(Variant, BaseNames) {
  char base[VARIANT_NAME_SIZE];
  struct {
    const char* path;
    const char* base;
    int result;
  } cases[] = {
      {"C:\\calc\\15c-ce.vcd", "15c-ce", 0}, {"defs/12c.VCD", "12c", 0}, {"41cx", "41cx", 0},
      {"a/b\\25c.state", "25c.state", 1},    {"dir/", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_base_no_ext(c.path, base), c.result) << c.path;
    EXPECT_STREQ(base, c.base) << c.path;
  }
  // A name of 300 characters must be cut so that the terminator still fits in the buffer.
  std::string long_name(300, 'n');
  path_base_no_ext(long_name.c_str(), base);
  EXPECT_EQ(strlen(base), (size_t)VARIANT_NAME_SIZE - 1);

  // The numbers are row positions in the variant table, so inserting or moving a row there changes
  // them. The 12c family is row 1 and the 45 family is row 19; 41c is in no row and gives -1.
  EXPECT_EQ(variant_family_of_path("x/12c-improved.vcd"), 1);
  EXPECT_EQ(variant_family_of_path("x/45-early.vcd"), 19);
  EXPECT_EQ(variant_family_of_path("x/41c.vcd"), -1);
  EXPECT_STREQ(variant_display_name_of("16c-plus"), "16C+ (128-bit word size)");
  EXPECT_STREQ(variant_display_name_of("41c"), "41c");
  EXPECT_STREQ(variant_current_of_path("defs\\15c-192.vcd"), "15c-192");

  // The variant's own listing model is used only when both the file name and the skin model fit.
  // 15c-192 with skin 16c therefore falls back to the skin model, and a null skin model gives an
  // empty string.
  EXPECT_STREQ(variant_listing_model_of_path("d/15c-192.vcd", "15c"), "15c-192");
  EXPECT_STREQ(variant_listing_model_of_path("d/15c-ce.vcd", "15c"), "15c");
  EXPECT_STREQ(variant_listing_model_of_path("d/16c-extended.vcd", "16c"), "16c-extended");
  EXPECT_STREQ(variant_listing_model_of_path("d/15c-192.vcd", "16c"), "16c");
  EXPECT_STREQ(variant_listing_model_of_path("d/15c-192.vcd", nullptr), "");

  // ab/12c-x.vcd takes 12 characters plus the terminator and fits in 16 bytes;
  // abcdef/12c-improved.vcd needs 23 characters and is refused.
  char path[16];
  EXPECT_TRUE(variant_path_of("ab/12c.vcd", "12c-x", path, sizeof path));
  EXPECT_STREQ(path, "ab/12c-x.vcd");
  EXPECT_FALSE(variant_path_of("abcdef/12c.vcd", "12c-improved", path, sizeof path));
}

TEST(Variant, AvailableVariantsAreTheFilesThatExist) {
  temp_dir_t dir;
  std::string current = dir.file("15c.vcd");
  dir.file("15c-192.vcd");
  int indices[VARIANTS_PER_FAMILY];
  // The indices are columns of the family's table row. 15c-ce has no file here, so column 1 is
  // skipped and the result is columns 0 and 2.
  ASSERT_EQ(variant_available_of_path(current.c_str(), indices), 2);
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[1], 2);
  // Here the number counts available variants, not table columns: variant 1 is 15c-192, although
  // it stands in column 2. Numbers outside 0 to 1 give null.
  EXPECT_STREQ(variant_name_of_path(current.c_str(), 1), "15c-192");
  EXPECT_STREQ(variant_display_name_of_path(current.c_str(), 0), "15C (original, 64 registers)");
  EXPECT_EQ(variant_name_of_path(current.c_str(), 2), nullptr);
  EXPECT_EQ(variant_name_of_path(current.c_str(), -1), nullptr);

  char next[VARIANT_PATH_MAX];
  EXPECT_TRUE(variant_select_path(current.c_str(), "15c-192", next, sizeof next));
  EXPECT_EQ(std::string(next), dir.at("15c-192.vcd"));
  EXPECT_FALSE(variant_select_path(current.c_str(), "15c-ce", next, sizeof next));  // no file
  EXPECT_FALSE(variant_select_path(current.c_str(), "12c", next, sizeof next));     // another family

  std::string alone = dir.file("25c.vcd");
  // A family member with only its own file present still counts itself, while a name outside the
  // table has no variants at all, even though its file exists.
  EXPECT_EQ(variant_count_of_path(alone.c_str()), 1);
  EXPECT_EQ(variant_count_of_path(dir.file("41c.vcd").c_str()), 0);
}

TEST(Variant, StateFileNamesItsVariant) {
  temp_dir_t dir;
  std::string current = dir.file("12c.vcd");
  dir.file("12c-improved.vcd");
  // The root's start tag lies past the first 4096-byte chunk.
  std::string padding = "<!-- " + std::string(5000, 'x') + " -->";
  // The saved path has backslashes and names a folder that need not exist. Only its base name
  // counts, and the result must lie in the folder of the current definition.
  std::string improved = dir.file("a.vst", "<?xml version=\"1.0\"?>" + padding +
                                               "<state vcd=\"C:\\calcs\\12c-improved.vcd\"><calc/></state>");
  std::string same = dir.file("b.vst", "<state vcd=\"other/12c.vcd\"/>");
  std::string unavailable = dir.file("c.vst", "<state vcd=\"15c.vcd\"/>");
  std::string not_state = dir.file("d.vst", "<paper vcd=\"12c-improved.vcd\"/>");
  std::string no_vcd = dir.file("e.vst", "<state model=\"12c\"/>");
  std::string garbage = dir.file("f.vst", "not xml at all");
  char out[VARIANT_PATH_MAX];
  ASSERT_TRUE(variant_of_state_file_of_path(current.c_str(), improved.c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), dir.at("12c-improved.vcd"));
  // These cases give false in turn for the variant already in use, a key of another family, a
  // wrong root element, a missing attribute, text that is no XML and a file that can't be opened.
  for (const std::string& s : {same, unavailable, not_state, no_vcd, garbage, dir.at("missing.vst")}) {
    EXPECT_FALSE(variant_of_state_file_of_path(current.c_str(), s.c_str(), out, sizeof out)) << s;
  }
  // With no family for the current definition, even a state file that names an existing variant is
  // refused.
  std::string no_family = dir.file("41c.vcd");
  EXPECT_FALSE(variant_of_state_file_of_path(no_family.c_str(), improved.c_str(), out, sizeof out));
}

TEST(RomListing, FindFile) {
  temp_dir_t dir;
  std::string plain = dir.file("plain.obj");
  dir.file("named.lst");
  std::string other = (dir.path / "sub").string();
  fs::create_directories(other);
  std::ofstream(fs::path(other) / "deep.obj") << "x";

  // The found path is heap memory owned by the caller, so it is copied into a string and freed
  // here. A null result becomes (none), which keeps the comparisons below simple.
  auto found = [](const char* name, const char* ext, const std::string& search) {
    char* p = rom_find_file(name, ext, search.c_str());
    std::string s = p ? p : "(none)";
    free(p);
    return s;
  };
  // A name that already leads to a file is returned as it is, with no search path needed; the next
  // check needs the extension added first.
  EXPECT_EQ(found(plain.c_str(), ".obj", ""), plain);
  EXPECT_EQ(found(dir.at("named").c_str(), ".lst", ""), dir.at("named.lst"));
  // deep.obj lies only in the second folder, so a match proves that the missing first folder is
  // passed over. Both a colon and a semicolon separate folders.
  std::string search = "/nonexistent:" + other;
  EXPECT_EQ(found("deep", ".obj", search), other + "/deep.obj");
  EXPECT_EQ(found("deep.obj", ".obj", search), other + "/deep.obj");
  EXPECT_EQ(found("deep", ".obj", "/nonexistent;" + other), other + "/deep.obj");
  // A drive's colon does not split a directory.
  EXPECT_EQ(found("deep", ".obj", "C:/nonexistent:" + other), other + "/deep.obj");
  EXPECT_EQ(found("", ".obj", search), "(none)");
  testing::internal::CaptureStderr();
  EXPECT_EQ(found("absent", ".obj", search), "(none)");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't find .obj file 'absent'\n");
  // A name of ROM_PATH_MAX characters leaves no room for a terminator. Only the null result
  // matters here; the capture just keeps any message out of the test output.
  std::string too_long(ROM_PATH_MAX, 'a');
  testing::internal::CaptureStderr();
  EXPECT_EQ(found(too_long.c_str(), "", ""), "(none)");
  testing::internal::GetCapturedStderr();
}

namespace {

// The ROM lives in globals because the processor callbacks are plain functions and the test passes
// them no data of its own. Both listing tests share these arrays, so each must set the words it
// relies on.
rom_word_t listing_rom[2][16];
bool listing_present[2][16];

// Lines "B A W": bank mask, address and word in hexadecimal.
bool parse_test_line(const char* line, int* banks, int* address, rom_word_t* word) {
  unsigned b, a, w;
  // Text after the third number is ignored, so "1 9 9 again" still parses as 1, 9, 9. "comment
  // line" is rejected although c is a hexadecimal digit: only one number can be read before the o.
  if (sscanf(line, "%x %x %x", &b, &a, &w) != 3) return false;
  *banks = (int)b;
  *address = (int)a;
  *word = (rom_word_t)w;
  return true;
}
uint8_t two_banks(sim_t*) { return 2; }
int page_of_16(sim_t*) { return 16; }
bool read_test_rom(sim_t*, uint8_t bank, uint32_t address, rom_word_t* word) {
  // False means that there is no word here, which the check reports differently from a word with
  // another value.
  if (bank > 1 || address > 15 || !listing_present[bank][address]) return false;
  *word = listing_rom[bank][address];
  return true;
}

processor_ops_t listing_test_ops() {
  // The empty initializer sets the other callbacks to null, so a listing check that starts to use
  // another one needs it added here.
  processor_ops_t ops = {};
  ops.parse_listing_line = parse_test_line;
  ops.get_max_rom_bank = two_banks;
  ops.get_rom_page_size = page_of_16;
  ops.read_rom = read_test_rom;
  return ops;
}

}  // namespace

TEST(RomListing, CheckListing) {
  processor_ops_t ops = listing_test_ops();
  sim_t sim = {};
  sim.ops = &ops;
  for (int b = 0; b < 2; b++) {
    for (int a = 0; a < 16; a++) {
      // Each word holds its bank and address, so the same address differs between banks: address 3
      // holds 0x003 in bank 0 and 0x103 in bank 1. Only addresses 0 to 7 have a word.
      listing_rom[b][a] = (rom_word_t)(b * 0x100 + a);
      listing_present[b][a] = a < 8;
    }
  }
  temp_dir_t dir;
  std::string path = dir.file("t.lst",
                              "1 2 2   \n"         // matches bank 0
                              "comment line\n"     // not a listing line
                              "3 3 103\n"          // bank 0 differs (3), bank 1 matches
                              "4 3 0\n"            // bank 2 is past the family's banks
                              "1 9 9\n"            // no word at 9
                              "1 9 9 again\n" +    // again: the first line is the stored text
                                  std::string("1 1 1") + std::string(200, ' ') + "x");
  testing::internal::CaptureStderr();
  // Differences are reported on stderr but do not make the check fail; the result is true because
  // the listing could be opened and read.
  EXPECT_TRUE(sim_check_listing(&sim, path.c_str()));
  std::string err = testing::internal::GetCapturedStderr();
  // Addresses are printed in octal, so 9 appears as 11. The src text is what was stored for that
  // word before the current line, hence empty at the first report and "1 9 9" at the second.
  EXPECT_EQ(err,
            "listing line for which object code does not match object file, bank 0 address 3\n"
            "src: \n"
            "object file: 0003\n"
            "listing line for which there was no code in object file, bank 0 address 11\n"
            "src: \n"
            "listing line for which there was no code in object file, bank 0 address 11\n"
            "src: 1 9 9\n");
  // Lines are stored at bank times page size plus address, so bank 1 address 3 is entry 16 + 3 =
  // 19 and at least 20 entries are needed.
  ASSERT_GE(sim.listing_line_count, 20u);
  EXPECT_STREQ(sim.listing_lines[2], "1 2 2");
  EXPECT_STREQ(sim.listing_lines[3], "3 3 103");
  EXPECT_STREQ(sim.listing_lines[16 + 3], "3 3 103");
  EXPECT_STREQ(sim.listing_lines[9], "1 9 9 again");
  EXPECT_EQ(strlen(sim.listing_lines[1]), (size_t)LISTING_LINE_MAX - 74);  // trailing blanks of the 79 cut
  // The simulator is a plain local value, so the test frees its lines itself. Entries without a
  // line must be null, and a line kept for two banks must have two copies, or this loop would free
  // it twice.
  for (size_t i = 0; i < sim.listing_line_count; i++) free(sim.listing_lines[i]);
  free(sim.listing_lines);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(sim_check_listing(&sim, dir.at("none.lst").c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error opening listing file\n");
}

// The bound is 262144 words, or 0x40000. The last word kept is therefore 0x3ffff, printed in octal
// as 777777, and 0x40000 is the first one dropped. Address 0x7fffffff checks that a huge address
// is reported too instead of growing the array.
TEST(RomListing, LinesUpToTheBoundAreKeptAndTheNextIsReported) {
  processor_ops_t ops = listing_test_ops();
  sim_t sim = {};
  sim.ops = &ops;
  listing_present[0][0] = true;
  listing_rom[0][0] = 7;
  char last[32], past[32];
  snprintf(last, sizeof last, "1 %x 7", (unsigned)LISTING_LINES_MAX - 1);
  snprintf(past, sizeof past, "1 %x 7", (unsigned)LISTING_LINES_MAX);
  temp_dir_t dir;
  std::string path = dir.file("bound.lst", std::string("1 0 7\n") + last + "\n" + past + "\n" + "1 7fffffff 7\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(sim_check_listing(&sim, path.c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "listing line for which there was no code in object file, bank 0 address 777777\n"
            "src: \n"
            "listing line for which there was no code in object file, bank 0 address 1000000\n"
            "src: \n"
            "listing line not kept (word 262144 of at most 262144), bank 0 address 1000000\n"
            "listing line for which there was no code in object file, bank 0 address 17777777777\n"
            "src: \n"
            "listing line not kept (word 2147483647 of at most 262144), bank 0 address 17777777777\n");
  ASSERT_EQ(sim.listing_line_count, (size_t)LISTING_LINES_MAX);
  EXPECT_STREQ(sim_listing_line(&sim, 0), "1 0 7");
  EXPECT_STREQ(sim_listing_line(&sim, LISTING_LINES_MAX - 1), last);
  // Asking for the entry just past the end gives null, so callers need no range check of their
  // own.
  EXPECT_EQ(sim_listing_line(&sim, LISTING_LINES_MAX), nullptr);
  for (size_t i = 0; i < sim.listing_line_count; i++) free(sim.listing_lines[i]);
  free(sim.listing_lines);
}
