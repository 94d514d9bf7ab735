// The process's library: read once, from the programs folder or the path a
// test names, and the calculator-facing answers without a calculator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "native/library/program_library_calc.h"
#include "native/library/program_library_store.h"
#include "programs/library/testsupport/library_folder.h"

namespace {

const std::string CATALOGUE =
    "<program-library version=\"1\"><book id=\"b\" title=\"B\"><program model=\"25\" "
    "title=\"T\" file=\"p\" sha256=\"" +
    std::string(64, '1') + "\"/></book></program-library>";

TEST(ProgramLibraryStore, ReadsOnceUntilToldAgain) {
  library_folder_t dir("store");
  std::string path = dir.write_catalogue(CATALOGUE);
  program_library_use_path(path.c_str());
  const program_library_t* first = program_library_load(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(program_library_current(), first);
  // A broken catalogue later changes nothing: the attempt was made.
  dir.write_catalogue("<program-library version=\"2\"/>");
  EXPECT_EQ(program_library_load(nullptr), first);
  program_library_use_path(path.c_str());
  EXPECT_EQ(program_library_load(nullptr), nullptr);
  EXPECT_EQ(program_library_current(), nullptr);

  // From the programs folder: a folder name over 4095 characters is refused.
  program_library_use_path(nullptr);
  EXPECT_EQ(program_library_load(std::string(4096, 'a').c_str()), nullptr);
  program_library_use_path(nullptr);
  EXPECT_EQ(program_library_load(""), nullptr);
  program_library_use_path(nullptr);
}

TEST(ProgramLibraryCalc, NothingSuitsWithoutACalculator) {
  program_library_ptr lib(program_library_parse_memory(CATALOGUE.data(), CATALOGUE.size(), "library.xml"));
  ASSERT_TRUE(lib);
  EXPECT_FALSE(program_suits_calculator(lib.get(), 0, nullptr));
  library_fit_t fit;
  EXPECT_FALSE(program_library_fit(lib.get(), 0, nullptr, &fit));
  EXPECT_EQ(fit.have, -1);
  char* json = program_library_json(lib.get(), nullptr, false);
  ASSERT_NE(json, nullptr);
  EXPECT_STREQ(json, "{\"model\":\"\",\"books\":[]}");
  free(json);
}

}  // namespace
