// Keyboard overlays on an HP-41 test machine shown from a small face: the
// overlays the index offers it, applying and removing them, the automatic
// overlay of a plugged module, the state file and the board's host keys.
#include "instance/overlay/overlay_select.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "instance/calc_keymap.h"
#include "instance/calc_state.h"
#include "instance/face_skin/face_install.h"
#include "instance/testsupport/hp41_display_calc.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/testsupport/mod_builder.h"
#include "render/face/face_raster.h"
#include "render/fonts/builtin_fonts.h"
#include "skins/overlay/overlay.h"
#include "skins/overlay/overlay_index.h"

namespace {

namespace fs = std::filesystem;

// A small face with keys 11, 12 and 13. Key 11 alone has a legend, "A", inside the key-legend tag,
// so counting that text shows whether an overlay has relabelled the key.
const char* kFace =
    "face 1\nsize 200 160\nfont regular \"f.ttf\"\nbackground #202020\n"
    "tag frame\nrect 0 0 200 160 fill #303030\ntag panel\nrect 4 14 192 142 fill #101010\ntag none\n"
    "display 10 16 180 30 #304030 #101810\ndigits 4 15 19 25 24\n"
    "key 11 10 60 30 20\nrect 10 60 30 20 fill #606060\n"
    "tag key-legend\ntext 25 70 8 #ffffff center \"A\"\ntag none\n"
    "key 12 50 60 30 20\nrect 50 60 30 20 fill #606060\n"
    "key 13 90 60 30 20\nrect 90 60 30 20 fill #606060\n";

// Relabels key 11 from "A" to "SIN"; tests that need to tell two overlays apart append another
// text line to this one.
const char* kOverlay = "overlay 1\nname \"Math\"\nfamily 41\nrelabel 11\ntext 11 0.5 0.5 4 #ffffff center \"SIN\"\n";

class OverlaySelect : public testing::Test {
 protected:
  // Builds the files from the bottom up: the font the face names, the face the KML names, then the
  // machine definition. The calculator must exist before the skin is loaded into it, and the skin
  // before the face is installed.
  void SetUp() override {
    face_raster_install();
    // The folder carries the test's name, so different tests don't share files; clearing it first
    // removes what an aborted run left behind.
    root_ = fs::temp_directory_path() /
            ("vl_overlay_select_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "skin");
    fs::create_directories(root_ / "overlays" / "41");
    const font_ref_t font = builtin_font_bytes(builtin_font_heros_regular);
    write("skin/f.ttf", std::string(reinterpret_cast<const char*>(font.data), font.length));
    write("skin/t.face", kFace);
    const std::string kml = write("skin/41cx.kml", "global model \"41cx\" face \"t.face\" end\n");
    const std::string definition = write("41cx.vcd", hp41_test_definition("41cx", 64));
    calc_ = calc_open_definition(definition.c_str());
    ASSERT_NE(calc_, nullptr);
    calc_->skin = kml_load(kml.c_str());
    ASSERT_NE(calc_->skin, nullptr);
    ASSERT_TRUE(face_install_from_kml(calc_, kml.c_str()));
  }
  void TearDown() override {
    calc_free(calc_);
    // The index lives outside the calculator, so freeing the calculator doesn't empty it and the
    // next test would still see these entries.
    overlay_index_clear();
    fs::remove_all(root_);
  }
  // Returns the full path so that a file can be written and passed on in one expression. Binary
  // mode keeps the line ends as given.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name, std::ios::binary) << text;
    return (root_ / name).string();
  }
  // An index of the overlays (file, models) of family 41, each a copy of
  // kOverlay, and one of the Voyager.
  void index(const std::vector<std::pair<std::string, std::string>>& overlays, const std::string& group = "") {
    // Entries are numbered in the order written here: the HP-41 overlays from 0, then the
    // Voyager's last. With three HP-41 overlays the Voyager's is entry 3.
    std::string xml = "<overlays version=\"2\"><family name=\"41\">";
    if (!group.empty()) xml += "<group name=\"" + group + "\">";
    for (const auto& [file, models] : overlays) {
      write("overlays/" + file, kOverlay);
      xml += "<overlay file=\"" + file + "\"" + (models.empty() ? "" : " models=\"" + models + "\"") + "/>";
    }
    if (!group.empty()) xml += "</group>";
    xml += "</family><family name=\"voyager\"><overlay file=\"v.vov\"/></family></overlays>";
    write("overlays/v.vov", "overlay 1\nname \"V\"\nfamily voyager\n");
    char msg[512];
    // A failed ASSERT leaves this helper alone; the test that called it runs on.
    ASSERT_TRUE(overlay_index_load(write("overlays/overlays.xml", xml).c_str(), msg, sizeof msg)) << msg;
  }
  int32_t drawn(const char* text) const {
    int32_t n = 0;
    const face_layout_t* L = calc_->faces.layout;
    // Counts the layout's text items equal to the given text, so 1 means drawn once and 0 not
    // drawn. The null check must come before the std::string is made.
    for (uint64_t i = 0; i < L->item_count; i++)
      n += L->items[i].kind == FACE_ITEM_TEXT && L->items[i].text && std::string(L->items[i].text) == text;
    return n;
  }
  fs::path root_;
  calc_t* calc_ = nullptr;
};

TEST_F(OverlaySelect, OffersTheOverlaysOfTheFamilyAndModel) {
  // The test machine is a 41cx. An empty model list suits it, a list containing its name suits it,
  // and a list with just 41cv doesn't.
  index({{"41/a.vov", ""}, {"41/b.vov", "41cx 41c"}, {"41/c.vov", "41cv"}});
  EXPECT_STREQ(overlay_window_family(calc_), "41");
  EXPECT_TRUE(overlay_usable(calc_, 0));
  EXPECT_TRUE(overlay_usable(calc_, 1));
  EXPECT_FALSE(overlay_usable(calc_, 2));  // another model
  EXPECT_FALSE(overlay_usable(calc_, 3));  // the Voyager's
  // One past the last entry: an index out of range is simply not usable.
  EXPECT_FALSE(overlay_usable(calc_, 4));
  EXPECT_FALSE(overlay_many_usable(calc_));
}

// Tests both sides of the limit. The first index holds four entries, but the Voyager's isn't
// usable here, so three count and that isn't many; the second has four usable ones.
TEST_F(OverlaySelect, FourUsableOverlaysAreMany) {
  index({{"41/a.vov", ""}, {"41/b.vov", ""}, {"41/c.vov", ""}}, "Pacs");
  EXPECT_FALSE(overlay_many_usable(calc_));
  EXPECT_TRUE(overlay_group_usable(calc_, 0));
  // Empties the index before the second one is loaded under the same group name.
  overlay_index_clear();
  index({{"41/a.vov", ""}, {"41/b.vov", ""}, {"41/c.vov", ""}, {"41/d.vov", ""}}, "Pacs");
  EXPECT_TRUE(overlay_many_usable(calc_));
}

TEST_F(OverlaySelect, AppliesAndRemovesAnIndexOverlay) {
  index({{"41/a.vov", ""}});
  char msg[512] = "";
  EXPECT_EQ(drawn("A"), 1);
  ASSERT_TRUE(overlay_apply_index(calc_, 0, msg, sizeof msg)) << msg;
  EXPECT_EQ(drawn("SIN"), 1);
  // The old legend must be gone as well as the new one drawn; otherwise both would overlap on the
  // key.
  EXPECT_EQ(drawn("A"), 0);
  EXPECT_EQ(overlay_menu_selection(calc_), 0);
  EXPECT_STREQ(overlay_state_name(calc_), "41/a");
  // An index overlay is saved by name, so it has no text to store.
  EXPECT_EQ(overlay_state_text(calc_), nullptr);
  ASSERT_TRUE(overlay_apply_index(calc_, -1, msg, sizeof msg));
  EXPECT_EQ(calc_->overlay, nullptr);
  EXPECT_EQ(drawn("A"), 1);
  EXPECT_EQ(overlay_menu_selection(calc_), -1);
  EXPECT_STREQ(overlay_state_name(calc_), "none");
  // With one HP-41 overlay, entry 1 exists but belongs to another family, and gets the same
  // message as an entry that doesn't exist.
  EXPECT_FALSE(overlay_apply_index(calc_, 1, msg, sizeof msg));  // the Voyager's
  EXPECT_STREQ(msg, "No such overlay.");
}

TEST_F(OverlaySelect, RefusesAnotherFamilyAndKeepsTheOverlay) {
  char msg[512] = "";
  const std::string own = kOverlay;
  ASSERT_TRUE(overlay_apply_text(calc_, own.data(), own.size(), msg, sizeof msg)) << msg;
  // Comparing the pointer later proves that the refused overlay neither replaced the one in place
  // nor caused it to be built again.
  const overlay_t* before = calc_->overlay;
  const std::string voyager = "overlay 1\nname \"V\"\nfamily voyager\n";
  // This text parses and is refused by the family check; the one further down already fails in the
  // parser because it has no family line.
  EXPECT_FALSE(overlay_apply_text(calc_, voyager.data(), voyager.size(), msg, sizeof msg));
  EXPECT_STREQ(msg, "This overlay is for the Voyager (HP-10C to HP-16C) keyboard, not this calculator's.");
  EXPECT_EQ(calc_->overlay, before);
  EXPECT_EQ(overlay_menu_selection(calc_), -2);
  EXPECT_EQ(overlay_state_name(calc_), nullptr);
  // The saved text must be the user's text byte for byte, not something rebuilt from the parsed
  // overlay.
  EXPECT_EQ(std::string(overlay_state_text(calc_)), own);
  const std::string bad = "overlay 1\nname \"x\"\n";
  EXPECT_FALSE(overlay_apply_text(calc_, bad.data(), bad.size(), msg, sizeof msg));
  EXPECT_STREQ(msg, "line 2: the overlay needs its keyboard: family 41, voyager or hp75");
}

TEST_F(OverlaySelect, AModulesOwnOverlayIsChosenAndFollowsTheModules) {
  mod_build_t m;
  m.title = "Test Pac";
  mod_build_page_t page;
  page.words = mod_pattern_words(5);
  m.pages.push_back(page);
  const std::vector<uint8_t> bytes = mod_build_bytes(m);
  const std::string mod = write("pac.mod", std::string(bytes.begin(), bytes.end()));
  // Same name as the module file and in the same folder, which is how the automatic choice finds
  // it. No index is loaded in this test.
  write("pac.vov", kOverlay);
  ASSERT_NE(module_load(calc_->sim, mod.c_str(), 1), nullptr);
  overlay_auto_select(calc_);
  ASSERT_NE(calc_->overlay, nullptr);
  EXPECT_TRUE(calc_->overlay_auto);
  EXPECT_EQ(drawn("SIN"), 1);
  EXPECT_EQ(overlay_state_name(calc_), nullptr);  // automatic: not stored
  EXPECT_EQ(overlay_state_text(calc_), nullptr);
  // Without its overlay file the automatic overlay goes.
  fs::remove(root_ / "pac.vov");
  // The module is still plugged in, so the missing file alone makes the automatic overlay go.
  overlay_auto_select(calc_);
  EXPECT_EQ(calc_->overlay, nullptr);
  EXPECT_FALSE(calc_->overlay_auto);
  // A user's overlay stays when the modules change.
  char msg[512];
  const std::string browse = std::string(kOverlay) + "text 12 0.5 0.5 4 #ffffff center \"COS\"\n";
  ASSERT_TRUE(overlay_apply_text(calc_, browse.data(), browse.size(), msg, sizeof msg)) << msg;
  // With the file back, an automatic overlay is available again, so the check that "COS" is still
  // drawn shows the user's overlay was kept.
  write("pac.vov", kOverlay);
  overlay_auto_select(calc_);
  EXPECT_EQ(drawn("COS"), 1);
  EXPECT_FALSE(calc_->overlay_auto);
}

// The three restores build on each other: each starts with the overlay the one before left in the
// window.
TEST_F(OverlaySelect, RestoresByTextThenNameThenNone) {
  index({{"41/a.vov", ""}});
  // "TXT" isn't in the index overlay, so it tells whether the text or the named entry was applied
  // when both are given.
  const std::string text = std::string(kOverlay) + "text 12 0.5 0.5 4 #ffffff center \"TXT\"\n";
  overlay_restore(calc_, "41/a", text.c_str());
  EXPECT_EQ(drawn("TXT"), 1);
  overlay_restore(calc_, "41/a", "overlay 2\n");  // the text no longer parses: the name
  EXPECT_EQ(drawn("TXT"), 0);
  EXPECT_EQ(overlay_menu_selection(calc_), 0);
  overlay_restore(calc_, "41/gone", nullptr);  // neither: none
  EXPECT_EQ(calc_->overlay, nullptr);
}

TEST_F(OverlaySelect, AStateFileKeepsTheOverlay) {
  index({{"41/a.vov", ""}});
  char msg[512];
  ASSERT_TRUE(overlay_apply_index(calc_, 0, msg, sizeof msg)) << msg;
  const std::string state = (root_ / "s.vst").string();
  ASSERT_TRUE(state_save(calc_, state.c_str()));
  // Removed between saving and loading, so that the overlay seen afterwards can only come from the
  // state file.
  ASSERT_TRUE(overlay_apply_index(calc_, -1, msg, sizeof msg));
  ASSERT_TRUE(state_load(calc_, state.c_str()));
  EXPECT_EQ(overlay_menu_selection(calc_), 0);
  EXPECT_EQ(drawn("SIN"), 1);
  // A text overlay travels as its text.
  const std::string text = std::string(kOverlay) + "text 13 0.5 0.5 4 #ffffff center \"TAN\"\n";
  ASSERT_TRUE(overlay_apply_text(calc_, text.data(), text.size(), msg, sizeof msg));
  ASSERT_TRUE(state_save(calc_, state.c_str()));
  ASSERT_TRUE(overlay_apply_index(calc_, -1, msg, sizeof msg));
  ASSERT_TRUE(state_load(calc_, state.c_str()));
  EXPECT_EQ(drawn("TAN"), 1);
  // Comes back as a text overlay, although the index still holds an entry it could have been
  // confused with.
  EXPECT_EQ(overlay_menu_selection(calc_), -2);
}

TEST_F(OverlaySelect, ABoardButtonsHostKeyPressesItsKey) {
  // The board is split into two halves: button 12 on the left with host key q, button 13 on the
  // right without one. Key 11 gets no button, which is the case overlay_hides_key looks for.
  const std::string board = "overlay 1\nname \"B\"\nfamily 41\nboard 100 50\n"
                            "button 12 board 0 0 50 50 key \"q\"\nbutton 13 board 50 0 50 50\n";
  char msg[512];
  ASSERT_TRUE(overlay_apply_text(calc_, board.data(), board.size(), msg, sizeof msg)) << msg;
  int32_t codes[8];
  int count = 0;
  ASSERT_TRUE(keymap_pc_key_codes(calc_, 'q', codes, &count));
  // Exactly one code: the board's host key leads to key 12 and to no second key.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(codes[0], 12);
  EXPECT_TRUE(overlay_hides_key(calc_, 11));  // no button: no area left
  EXPECT_FALSE(overlay_hides_key(calc_, 12));
  const int slot = kml_button_index(calc_->skin, 12);
  ASSERT_GE(slot, 0);
  // Key 12 keeps a width on the board, in contrast to the hidden key 11.
  EXPECT_GT(calc_->skin->buttons[slot]->size.w, 0);
}

}  // namespace
