// Loading library programs into calculator windows: the HP-75 roads'
// refusals on a test HP-75, and the roads that refuse the HP-75.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "instance/testsupport/hp75_test_calc.h"
#include "native/library/library_load.h"
#include "programs/library/testsupport/library_folder.h"

namespace {

// Each catalogue entry breaks a different condition, so a row's message shows which check
// answered. The rows count the entries in the order they are added; a new entry in the middle
// would shift them.
TEST(LibraryLoadHp75, RefusalsBeforeTheLoader) {
  library_folder_t files("hp75-files");
  std::string listing = "name: AREA\n10 INPUT R\n20 DISP PI*R*R\n";
  std::string programs;
  // Writes the file and records the digest of those same bytes, so the entry agrees with its file
  // unless that is altered afterwards.
  auto add = [&](const std::string& attrs, const std::string& file, const std::string& bytes) {
    files.write(file, bytes);
    programs += "<program " + attrs + " file=\"" + file + "\" sha256=\"" + library_sha256_text(bytes) + "\"/>";
  };
  add("model=\"75c\" title=\"F\" format=\"hp75raw\" name=\"WORK\"", "f.bin", "not an HP-75 file");
  // The listing's own name line says AREA, the entry OTHER; row 1 expects this to be refused as
  // malformed.
  add("model=\"75c\" title=\"L\" format=\"hp75\" name=\"OTHER\"", "l.txt", listing);
  // The count-and-character constructor is needed for the zero byte: a plain literal would end
  // before it.
  add("model=\"75c\" title=\"N\" format=\"hp75\" name=\"AREA\"", "n.txt", listing + std::string(1, '\0'));
  add("model=\"41c\" title=\"R\" format=\"raw\"", "r.raw", "\xC0\x00\x0D");
  add("model=\"75c\" title=\"C\" format=\"hp75\" name=\"AREA\"", "c.txt", listing);
  std::string xml = "<program-library version=\"1\"><book id=\"b\" title=\"Book\">" + programs + "</book></program-library>";
  files.write("c.txt", listing + "30 END\n");  // changed after the catalogue was made
  program_library_ptr lib(program_library_parse(files.write_catalogue(xml).c_str()));
  ASSERT_TRUE(lib);

  hp75_test_calc_t t("library_load");
  ASSERT_TRUE(t.calc);
  struct row_t {
    int n;
    uint32_t status;
    const char* message;
  } rows[] = {
      {0, 5, "The program library's HP-75 file is malformed."},
      {1, 5, "The program library's HP-75 listing is malformed."},
      {2, 5, "The program library's listing is not text."},
      {3, 2, "Cannot translate HP-41 RAW code to HP-75C."},
      {4, 5, "The program library's listing does not match its manifest."},
  };
  auto result = std::make_unique<listing_result_t>();
  // One result serves all rows, so each call must also replace the message of the row before.
  for (const row_t& r : rows) {
    EXPECT_EQ(program_library_load_program(t.calc, lib.get(), r.n, false, result.get()), r.status) << r.n;
    EXPECT_STREQ(result->message, r.message) << r.n;
  }
  char out[256];
  // Entry 1 is an HP-75 listing: the preview returns false and still leaves its reason in the
  // buffer.
  EXPECT_FALSE(program_library_hp41_preview(t.calc, lib.get(), 1, out, sizeof out));
  EXPECT_STREQ(out, "The program library's listing could not be read.");
  // Without a calculator the HP-75 formats are refused as well.
  EXPECT_EQ(program_library_load_program(nullptr, lib.get(), 1, false, result.get()), 5u);
  EXPECT_STREQ(result->message, "This program is for the HP-75.");
}

}  // namespace
