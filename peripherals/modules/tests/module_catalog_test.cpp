// The module catalog: lookups by file name and header, searching, and the
// information text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_catalog.h"

namespace {

// Builds a probe result without a file. Fields not set here stay zero, and text too long for its
// field is cut.
module_file_info_t probe_of(const char* file, const char* name, const char* title) {
  module_file_info_t r{};
  r.present = 1;
  snprintf(r.file_name, sizeof r.file_name, "%s", file);
  snprintf(r.name, sizeof r.name, "%s", name);
  snprintf(r.title, sizeof r.title, "%s", title);
  return r;
}

TEST(ModuleCatalog, RowsAndFixedCells) {
  EXPECT_STREQ(catalog_modules[0].file, "CARD-RDR.MOD");
  EXPECT_STREQ(catalog_modules[31].title, "HP Service Module (diagnostic ROM)");
  EXPECT_STREQ(catalog_modules[31].part_number, "");
  EXPECT_STREQ(catalog_modules[32].file, "MORTAR120.MOD");
  EXPECT_STREQ(catalog_modules[56].file, "");  // known by number only
  EXPECT_STREQ(catalog_modules[437].file, "ZENROM.MOD");
  // HP modules come first, so the row number alone tells them from the others. catalog_keys runs
  // parallel to catalog_modules, and an index found in one must be valid for the other.
  for (int row = 0; row < CATALOG_ROWS; row++) {
    EXPECT_EQ(catalog_modules[row].hp, row < CATALOG_HP_ROWS) << row;
    EXPECT_EQ(catalog_modules[row].available, 1) << row;
    EXPECT_STREQ(catalog_keys[row].file, catalog_modules[row].file) << row;
    EXPECT_STREQ(catalog_keys[row].part_number, catalog_modules[row].part_number) << row;
    // Rows without a file name cannot be looked up by file. For the rest the lookup must return
    // this same row, which also rules out duplicate names.
    if (catalog_modules[row].file[0]) {
      EXPECT_EQ(catalog_key_by_file(catalog_modules[row].file, strlen(catalog_modules[row].file)), row);
    }
  }
}

TEST(ModuleCatalog, Lookups) {
  // The part number in the header decides: it finds the row under a foreign file name and
  // overrules a file name that points to another row. A matching file name with an empty header
  // name is not enough.
  struct row_t {
    module_file_info_t r;
    int row;
  } rows[] = {
      {probe_of("card-rdr.mod", "82104A", "Card Reader"), 0},
      {probe_of("other.mod", "82104A", "Card Reader"), 0},
      {probe_of("CARD-RDR.MOD", "82143A", "Printer"), 2},  // another module's header
      {probe_of("CARD-RDR.MOD", "", "Card Reader"), -1},
      {probe_of("x.mod", "", ""), -1},  // empty cells never match an empty header
      {probe_of("x.mod", "NOPE", ""), -1},
      {module_file_info_t{}, -1},
  };
  for (const row_t& r : rows) EXPECT_EQ(catalog_index(&r.r), r.row) << r.r.file_name << " " << r.r.name;
  module_file_info_t hp = probe_of("", "82143A", "");
  EXPECT_TRUE(catalog_is_hp_module(&hp));
  EXPECT_EQ(catalog_key_find_file(""), nullptr);
  EXPECT_EQ(catalog_key_find_file(nullptr), nullptr);
  // The length limits what is read: seven characters of "MEM.MODX" are "MEM.MOD", row 1. Six are
  // only the start of a name, and a partial name does not match.
  EXPECT_EQ(catalog_key_by_file("MEM.MODX", 7), 1);
  EXPECT_EQ(catalog_key_by_file("MEM.MO", 6), -1);
  EXPECT_EQ(catalog_row_by_file("zenrom.mod"), &catalog_modules[437]);
}

TEST(ModuleCatalog, FoldedSearch) {
  // The literal is split because a hex escape takes every hex digit that follows, and the "c" of
  // "cke" would become part of it.
  EXPECT_TRUE(text_contains_folded("M\xC3\xBC" "cke", "mucke"));
  EXPECT_TRUE(text_contains_folded("Caf\xC3\xA9", "CAFE"));
  EXPECT_TRUE(text_contains_folded("abc", ""));
  EXPECT_FALSE(text_contains_folded("ab", "abc"));
  EXPECT_FALSE(text_contains_folded("", "a"));
  EXPECT_TRUE(catalog_row_visible(0, 0, "card"));
  EXPECT_TRUE(catalog_row_visible(0, 0, "wsts"));      // in the functions
  EXPECT_TRUE(catalog_row_visible(437, 0, "zenrom"));  // in the file name
  // The second argument filters by origin: 0 lets both kinds through, 1 hides row 437, which is
  // not HP, and 2 hides the HP row 0.
  EXPECT_FALSE(catalog_row_visible(0, 2, ""));
  EXPECT_TRUE(catalog_row_visible(0, 1, ""));
  EXPECT_FALSE(catalog_row_visible(437, 1, ""));
  // Row 438 stays hidden even with filter 0 and an empty search text.
  EXPECT_FALSE(catalog_row_visible(438, 0, ""));
  EXPECT_FALSE(catalog_row_visible(1, 0, "card"));
}

TEST(ModuleCatalog, InfoText) {
  // As with snprintf, a call without a buffer returns the full length; the string gets one more
  // byte for the NUL, which the later resize removes before comparing.
  int n = catalog_info_text(0, nullptr, 0);
  std::string text(n + 1, '\0');
  EXPECT_EQ(catalog_info_text(0, text.data(), text.size()), n);
  text.resize(n);
  EXPECT_EQ(text,
            "HP 82104A Card Reader (HP)\n"
            "Author: Hewlett-Packard\n"
            "Part number: 82104A\n"
            "MOD title: Card Reader, version G\n"
            "Size: 4K ROM\n"
            "\nReads and writes magnetic cards: programs, data and the calculator's status; also runs HP-67/97 card "
            "programs.\n"
            "\nOverlay: none\n"
            "Manual: HP 82104A Card Reader Owner's Handbook\n"
            "\nFunctions: XROM 30: CARD RDR 1G, MRG, RDTA, RDTAX, RSUB, VER, WALL, WDTA, WDTAX, WPRV, WSTS\n"
            "\nFile: CARD-RDR.MOD\n"
            "Source: \n  \n");
  char small[10];
  // Ten bytes hold nine characters and the NUL, yet the result is still the full length, so a
  // caller can detect the cut.
  EXPECT_EQ(catalog_info_text(0, small, sizeof small), n);
  EXPECT_STREQ(small, "HP 82104A");
  char other[200];
  // Row 56 has no file and no known manual, which brings out the fallback wording; both phrases
  // must fall within the first 199 characters.
  catalog_info_text(56, other, sizeof other);
  EXPECT_NE(strstr(other, " (third party)\n"), nullptr);
  EXPECT_NE(strstr(other, "Manual: none known\n"), nullptr);
}

}  // namespace
