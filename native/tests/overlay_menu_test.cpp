// The Overlay submenu's plan for an HP-41: the usable overlays at the top
// or in their groups, the note, Browse, the checks and the commands.
#include "native/overlay_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "instance/testsupport/hp41_display_calc.h"
#include "skins/overlay/overlay_index.h"

namespace {

namespace fs = std::filesystem;

// Each test writes its own index with index(), then reads the plan for calc_ back through lines(),
// which turns entries into text that can be compared in one go. The overlay index is global, so
// TearDown clears it for the next test.
class OverlayMenu : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so tests of this fixture do not share an
    // overlays.xml.
    dir_ = fs::temp_directory_path() /
           ("vl_overlay_menu_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
    calc_ = hp41_display_calc();
    ASSERT_NE(calc_, nullptr);
  }
  void TearDown() override {
    calc_free(calc_);
    overlay_index_clear();
    fs::remove_all(dir_);
  }
  // `plain` overlays without a group, then `grouped` ones in group "Pacs",
  // then one of the Voyager.
  void index(int plain, int grouped) {
    std::string xml = "<overlays version=\"2\"><family name=\"41\">";
    for (int i = 0; i < plain; i++) xml += "<overlay file=\"p" + std::to_string(i) + ".vov\"/>";
    xml += "<group name=\"Pacs\">";
    for (int i = 0; i < grouped; i++) xml += "<overlay file=\"g" + std::to_string(i) + ".vov\"/>";
    xml += "</group></family><family name=\"voyager\"><overlay file=\"v.vov\"/></family></overlays>";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded below.
    std::ofstream(dir_ / "overlays.xml") << xml;
    char msg[512];
    ASSERT_TRUE(overlay_index_load((dir_ / "overlays.xml").string().c_str(), msg, sizeof msg)) << msg;
  }
  // The plan as lines: "item ID TEXT [x]", "---", "group TEXT", "end", "note TEXT".
  std::vector<std::string> lines(const char* note = "") {
    // One plan is reused by all calls; the texts are copied into strings, so earlier results stay
    // valid after the next call.
    static overlay_menu_t menu;
    overlay_menu_plan(calc_, note, &menu);
    std::vector<std::string> out;
    for (int32_t k = 0; k < menu.count; k++) {
      const overlay_menu_entry_t& e = menu.entries[k];
      // There is no default: an entry of another kind would add no line.
      switch (e.kind) {
        case OVERLAY_MENU_ITEM:
          out.push_back(std::to_string(e.id) + " " + e.text + (e.checked ? " x" : ""));
          break;
        case OVERLAY_MENU_SEPARATOR: out.push_back("---"); break;
        case OVERLAY_MENU_GROUP: out.push_back(std::string("group ") + e.text); break;
        case OVERLAY_MENU_GROUP_END: out.push_back("end"); break;
        case OVERLAY_MENU_NOTE: out.push_back(std::string("note ") + e.text); break;
      }
    }
    return out;
  }
  fs::path dir_;
  calc_t* calc_ = nullptr;
};

// One plain and two grouped overlays make three usable ones, so the group is dropped. The Voyager
// overlay in the index is not listed.
TEST_F(OverlayMenu, ThreeUsableStandAtTheTop) {
  index(1, 2);
  EXPECT_EQ(lines(), (std::vector<std::string>{"4000 &Default x", "4001 p0.vov", "4002 g0.vov", "4003 g1.vov", "---",
                                               "4999 &Browse..."}));
}

// A fourth usable overlay brings the group back. The ids still run on through it, 4001 to 4004,
// and the note stands before the separator.
TEST_F(OverlayMenu, FourUsableGoIntoTheirGroups) {
  index(1, 3);
  EXPECT_EQ(lines("No overlays"),
            (std::vector<std::string>{"4000 &Default x", "4001 p0.vov", "group Pacs", "4002 g0.vov", "4003 g1.vov",
                                      "4004 g2.vov", "end", "note No overlays", "---", "4999 &Browse..."}));
}

// The command for index entry n is 4001 + n, so 4002 gives entry 1. Default gives -1, Browse -2,
// and an id that stands for nothing -3.
TEST_F(OverlayMenu, ChecksTheSelectionAndMapsTheCommands) {
  index(2, 0);
  // The selection counts from 1, leaving 0 for Default, which is why 2 checks p1.vov.
  calc_->overlay_selection = 2;  // index entry 1
  EXPECT_EQ(lines()[2], "4002 p1.vov x");
  EXPECT_EQ(lines()[0], "4000 &Default");
  calc_->overlay_selection = -1;  // a text overlay: nothing checked
  for (const std::string& l : lines()) EXPECT_EQ(l.find(" x"), std::string::npos) << l;
  EXPECT_EQ(overlay_menu_command_entry(calc_, 4000), -1);
  EXPECT_EQ(overlay_menu_command_entry(calc_, 4002), 1);
  EXPECT_EQ(overlay_menu_command_entry(calc_, 4003), 2);   // the Voyager's entry: refused when applied
  EXPECT_EQ(overlay_menu_command_entry(calc_, 4004), -3);  // past the index
  EXPECT_EQ(overlay_menu_command_entry(calc_, 4999), -2);
  EXPECT_EQ(overlay_menu_command_entry(calc_, 5100), -3);  // no module suggests one
  EXPECT_EQ(overlay_menu_command_entry(calc_, 3999), -3);
}

TEST_F(OverlayMenu, RebuildsWhenTheUsableOverlaysChange) {
  index(2, 0);
  overlay_menu_key_t a, b;
  overlay_menu_key(calc_, &a);
  // One letter for each index entry in file order: two usable overlays, then the Voyager's, which
  // this calculator cannot use.
  EXPECT_STREQ(a.usable, "yyn");
  overlay_menu_key(calc_, &b);
  EXPECT_TRUE(overlay_menu_key_equal(a, b));
  // The old index is dropped before a longer one is loaded; the extra overlay must make the keys
  // differ.
  overlay_index_clear();
  index(3, 0);
  overlay_menu_key(calc_, &b);
  EXPECT_FALSE(overlay_menu_key_equal(a, b));
}

}  // namespace
