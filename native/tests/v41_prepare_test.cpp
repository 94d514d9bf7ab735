// Where a V41 configuration looks for its prepared HP-41 skins, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/v41_prepare.h"

namespace {

// Six places with two folders each give twelve paths. An even k is the -adaptive folder, the next
// odd k the plain one, so k = 4 and 5 are both the relative faceplates.
TEST(V41Prepare, SkinCandidatesInOrder) {
  std::vector<std::string> got;
  char path[256];
  // The false after the last candidate ends the loop, so a surplus candidate would show in the
  // comparison.
  for (int k = 0; v41_skin_candidate("C:\\vl", "41cx", k, path, sizeof path); k++) got.push_back(path);
  const std::vector<std::string> want = {
      "C:\\vl\\faceplates\\41cx-adaptive\\41cx.kml",      "C:\\vl\\faceplates\\41cx\\41cx.kml",
      "C:\\vl\\all-calculators\\41cx-adaptive\\41cx.kml", "C:\\vl\\all-calculators\\41cx\\41cx.kml",
      "faceplates\\41cx-adaptive\\41cx.kml",              "faceplates\\41cx\\41cx.kml",
      "all-calculators\\41cx-adaptive\\41cx.kml",         "all-calculators\\41cx\\41cx.kml",
      "build\\all-calculators\\41cx-adaptive\\41cx.kml",  "build\\all-calculators\\41cx\\41cx.kml",
      "build\\calculators\\41cx-adaptive\\41cx.kml",      "build\\calculators\\41cx\\41cx.kml",
  };
  EXPECT_EQ(got, want);
  // A folder of 300 characters cannot fit the 256 bytes of path: the candidate is refused, not
  // cut.
  EXPECT_FALSE(v41_skin_candidate(std::string(300, 'x').c_str(), "41c", 0, path, sizeof path));
}

// Neither an empty configuration path nor one that does not exist may yield a calculator.
TEST(V41Prepare, NothingFoundGivesNoCalculator) {
  char skin[64] = "", why[64] = "";
  EXPECT_EQ(v41_config_prepare("/nonexistent-vl", "", skin, sizeof skin, why, sizeof why), nullptr);
  EXPECT_EQ(v41_config_prepare("/nonexistent-vl", "/nonexistent-vl/x.lod", skin, sizeof skin, why, sizeof why), nullptr);
}

}  // namespace
