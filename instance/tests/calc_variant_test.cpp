// Switching a calculator between the firmware variants of its model family.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "instance/calc_variant.h"
#include "instance/testsupport/counting_family.h"
#include "skins/kml_skin.h"

namespace {

namespace fs = std::filesystem;

// A folder of definition files named for variant keys, removed afterwards.
struct variant_folder_t {
  fs::path dir;
  // The random number is drawn once per process and n grows with each folder, so neither parallel
  // runs nor several tests in one run share a folder.
  variant_folder_t() {
    static const unsigned run = std::random_device{}();
    static int n = 0;
    dir = fs::temp_directory_path() / ("vl_calc_variant_" + std::to_string(run) + "_" + std::to_string(n++));
    fs::create_directories(dir);
  }
  ~variant_folder_t() {
    // With an error code remove_all does not throw, which a destructor must not do. A folder that
    // cannot be removed is simply left.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The key becomes the file name, which is how a variant is found beside its siblings. The path
  // is returned even if the file could not be written, and the test then fails when it opens the
  // calculator.
  std::string write(const std::string& key, const std::string& text) const {
    std::string path = (dir / (key + ".vcd")).string();
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
    }
    return path;
  }
};

// Slide switch 0 in position 1 sets flag f1; position 0 clears it.
std::string definition_with_switch(double clock_hz) {
  return counting_definition("woodstock", "woodstock", "12c", clock_hz, 0,
                             "<keyboard><switch number=\"0\">"
                             "<switch_pos position=\"0\"><flag number=\"f1\" value=\"0\"/></switch_pos>"
                             "<switch_pos position=\"1\"><flag number=\"f1\" value=\"1\"/></switch_pos>"
                             "</switch></keyboard>");
}

// A skin of model "15c" with slide switch 0 defaulting to position 1.
kml_skin_t* skin_with_switch(const char* model) {
  // Built on the C heap because the instance takes the skin over: the tests call only calc_free.
  // Zeroed memory leaves the other switch slots null.
  kml_skin_t* skin = (kml_skin_t*)calloc(1, sizeof(kml_skin_t));
  skin->model = strdup(model);
  skin->switches[0] = (kml_switch_t*)calloc(1, sizeof(kml_switch_t));
  skin->switches[0]->default_position = 1;
  return skin;
}

TEST(CalcVariant, SelectRebuildsFromTheSiblingDefinitionAndSetsTheSwitches) {
  counting_family_scope_t scope;
  variant_folder_t folder;
  std::string original = folder.write("12c", definition_with_switch(200000));
  // Only the clock differs between the two files, so the instruction rate later shows which one
  // was built: 400000 / 56 is about 7143 per second, twice that of the original.
  std::string improved = folder.write("12c-improved", definition_with_switch(400000));
  calc_t* calc = calc_open_definition(original.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  calc->skin = skin_with_switch("12c");

  EXPECT_EQ(variant_family(calc), 1);
  ASSERT_EQ(variant_count(calc), 2);
  EXPECT_STREQ(variant_name(calc, 1), "12c-improved");
  EXPECT_STREQ(variant_display_name(calc, 1), "12C improved (CLx backspace, 15C-style number entry)");
  EXPECT_STREQ(variant_current(calc), "12c");

  EXPECT_FALSE(variant_select(calc, "12c-missing"));
  EXPECT_STREQ(calc->definition_path, original.c_str());

  sim_t* old = calc->sim;
  // Opening the calculator has already recorded events. Clearing them here makes entry 0 the first
  // event of the switch itself.
  counting_events.clear();
  ASSERT_TRUE(variant_select(calc, "12c-improved"));
  EXPECT_NE(calc->sim, old);
  EXPECT_STREQ(calc->definition_path, improved.c_str());
  EXPECT_STREQ(variant_current(calc), "12c-improved");
  EXPECT_EQ(instruction_rate(calc->sim), 400000.0 / 56);
  EXPECT_TRUE(sim_running(calc->sim));
  // The new machine was reset, then the skin's switch set flag f1 (number 1).
  ASSERT_GE(counting_events.size(), 2u);
  EXPECT_EQ(counting_events[0].event, EVENT_RESET);
  // The skin's default position 1 selects the definition's switch_pos 1, which gives f1 the value
  // 1. Set before the reset, the flag could be lost again.
  const counting_event_t flag = {0, EVENT_SET_FLAG, 1, 1};
  EXPECT_EQ(counting_events[1], flag);
  calc_free(calc);
}

TEST(CalcVariant, FailedRebuildKeepsTheRunningMachineAndPath) {
  counting_family_scope_t scope;
  variant_folder_t folder;
  std::string original = folder.write("16c", definition_with_switch(200000));
  // The file exists, so the variant is listed and the count below is 2, but its empty definition
  // builds no machine. The failure thus comes in the rebuild, not in the lookup as with
  // 12c-missing.
  folder.write("16c-plus", "<calcdef/>");
  calc_t* calc = calc_open_definition(original.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  sim_t* old = calc->sim;
  ASSERT_EQ(variant_count(calc), 2);
  EXPECT_FALSE(variant_select(calc, "16c-plus"));
  EXPECT_EQ(calc->sim, old);
  EXPECT_TRUE(sim_running(old));
  EXPECT_STREQ(calc->definition_path, original.c_str());
  calc_free(calc);
}

TEST(CalcVariant, ListingModelFollowsTheSkin) {
  counting_family_scope_t scope;
  variant_folder_t folder;
  const struct {
    const char* key;
    const char* skin_model;
    const char* listing;
  } cases[] = {{"15c-192", "15c", "15c-192"}, {"15c-ce", "15c", "15c"}, {"16c-extended", "16c", "16c-extended"},
               {"15c-192", "15c-ce", "15c-ce"}};
  for (const auto& c : cases) {
    // The definition text names model 12c in all rows, so the key can only come from the file
    // name.
    std::string path = folder.write(c.key, definition_with_switch(200000));
    calc_t* calc = calc_open_definition(path.c_str());
    ASSERT_NE(calc, nullptr) << calc_open_error();
    EXPECT_STREQ(variant_listing_model(calc), "") << c.key;  // no skin
    calc->skin = skin_with_switch(c.skin_model);
    EXPECT_STREQ(variant_listing_model(calc), c.listing) << c.key << " on " << c.skin_model;
    calc_free(calc);
  }
  // Without an instance the answers are an empty string, never null, then -1 for the family and a
  // refusal.
  EXPECT_STREQ(variant_listing_model(nullptr), "");
  EXPECT_EQ(variant_family(nullptr), -1);
  EXPECT_FALSE(variant_select(nullptr, "12c"));
}

}  // namespace
