// The overlay index: entries, groups and titles from overlays.xml, and
// every refusal with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "skins/overlay/overlay_index.h"

namespace {

namespace fs = std::filesystem;

// Tests the overlay index by writing an overlays.xml into a temporary folder, loading it and
// comparing the entries, groups or refusal. Most tests go through load(), which cuts the file's
// path off the message so that expected reasons do not depend on the folder. The table of refusals
// runs through the same fixture as a parameterized test. The index functions take no handle and
// share one index, so TearDown clears it after each test.
class OverlayIndex : public testing::Test {
 protected:
  void SetUp() override {
    // A folder named after the running test keeps tests apart when they run at the same time.
    std::string name = std::string("vl_overlay_index_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test holds a slash, as in NameTheReason/doctype, which would
    // otherwise make a nested folder that TearDown removes only in part.
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / name;
    fs::create_directories(dir_ / "41" / "pacs");
    // The name line is indented on purpose: its title must be found all the same.
    write("41/pacs/math.vov", "overlay 1\n  name \"Math Pac\"\nfamily 41\n");
    write("41/pacs/untitled.vov", "overlay 1\nname \"\"\nname  x\n");
  }
  void TearDown() override {
    overlay_index_clear();
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded. Binary mode keeps the line ends as written.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  std::string path() const { return (dir_ / "overlays.xml").string(); }
  // Writes the index and loads it; the message when it fails, else "".
  std::string load(const std::string& xml) {
    write("overlays.xml", xml);
    // Starts non-empty so that a successful load has to clear the message, which the next check
    // compares with the result.
    char msg[512] = "x";
    const bool ok = overlay_index_load(path().c_str(), msg, sizeof msg);
    EXPECT_EQ(ok, msg[0] == 0) << msg;
    if (ok) return "";
    // A refused file must leave nothing behind, neither its own first entries nor those of an
    // earlier load.
    EXPECT_EQ(overlay_index_count(), 0);
    const std::string prefix = path() + ": ";
    EXPECT_EQ(std::string(msg).substr(0, prefix.size()), prefix);
    return std::string(msg).substr(prefix.size());
  }
  fs::path dir_;
};

std::string wrap(const std::string& body) { return "<?xml version=\"1.0\"?>\n<overlays version=\"2\">\n" + body + "</overlays>\n"; }

TEST_F(OverlayIndex, ReadsEntriesAndGroups) {
  ASSERT_EQ(load(wrap("<!-- shipped -->\n"
                      "<family name=\"41\">\n"
                      "  <overlay file=\"41\\pacs\\math.vov\" models=\"41c 41cx\"/>\n"
                      "  <group name=\"Pacs\"><overlay file=\"41/pacs/untitled.vov\" models=\"\"/></group>\n"
                      "</family>\n"
                      "<family name=\"voyager\"><group name=\"Pacs\"><overlay file=\"v/missing.vov\"/></group></family>\n")),
            "");
  ASSERT_EQ(overlay_index_count(), 3);
  const overlay_index_entry_t* math = overlay_index_entry(0);
  // The name is the file attribute with forward slashes and without its extension, although the
  // XML wrote backslashes.
  EXPECT_STREQ(math->name, "41/pacs/math");
  EXPECT_STREQ(math->title, "Math Pac");
  // Cuts off the file name only and keeps the separator before it.
  const std::string folder = path().substr(0, path().size() - strlen("overlays.xml"));
  EXPECT_EQ(std::string(math->path), folder + "41/pacs/math.vov");
  EXPECT_STREQ(math->models, "41c 41cx");
  EXPECT_EQ(math->group, nullptr);
  const overlay_index_entry_t* untitled = overlay_index_entry(1);
  EXPECT_STREQ(untitled->title, "untitled.vov");  // an empty name line and an unquoted one do not count
  // An empty models attribute reads the same as a missing one: null.
  EXPECT_EQ(untitled->models, nullptr);
  // An overlay file that does not exist does not fail the load; its title falls back to the file
  // name.
  EXPECT_STREQ(overlay_index_entry(2)->title, "missing.vov");
  EXPECT_STREQ(overlay_index_entry(2)->family, "voyager");
  // The two "Pacs" groups of different families are one.
  EXPECT_EQ(overlay_group_count(), 1);
  // Compares pointers, so both entries must refer to the same stored group, not just to equal
  // names.
  EXPECT_EQ(untitled->group, overlay_index_entry(2)->group);
  EXPECT_STREQ(overlay_group_name(0), "Pacs");
  // Past the end a group name is "", whereas an entry is null.
  EXPECT_STREQ(overlay_group_name(1), "");
  EXPECT_EQ(overlay_index_find("41/pacs/untitled"), 1);
  // The search wants the stored form of the name and does not convert backslashes.
  EXPECT_EQ(overlay_index_find("41\\pacs\\untitled"), -1);
  EXPECT_EQ(overlay_index_find(nullptr), -1);
  EXPECT_EQ(overlay_index_entry(3), nullptr);
}

// An empty result from load() means success here, so no entries is a valid index and not a
// refusal.
TEST_F(OverlayIndex, AnEmptyRootIsAnEmptyIndex) {
  EXPECT_EQ(load("<overlays version=\"2\"/>"), "");
  EXPECT_EQ(overlay_index_count(), 0);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The reason is the exact message without its path.
struct refusal_t {
  const char* name;
  std::string xml;
  std::string reason;
};

// Line numbers in the reasons follow from wrap() and the newlines in each body, so moving a
// newline changes the expected text. The last case shows that a/b.vov and a\b.vov are the same
// file, while the message keeps the spelling of the second.
const refusal_t refusals[] = {
    {"doctype", "<!DOCTYPE overlays [<!ELEMENT overlays ANY>]>\n<overlays version=\"2\"/>", "is not an overlay index"},
    {"not_xml", "overlays", "is not an overlay index"},
    {"other_root", "<index version=\"2\"/>", "is not an overlay index"},
    {"version", "<overlays version=\"1\"/>", "<overlays> needs version=\"2\""},
    {"family_name", wrap("<family name=\"hp97\"/>\n"), "the index holds family names 41, voyager or hp75 (line 3)"},
    {"root_text", wrap("<family name=\"41\"/><b/>\n"), "the index holds family names 41, voyager or hp75 (line 3)"},
    {"group_no_name", wrap("<family name=\"41\">\n<group/></family>\n"),
     "a <group> needs a name (line 4), and there can be 64"},
    {"group_content", wrap("<family name=\"41\"><group name=\"g\">\n<family/></group></family>\n"),
     "a <group> holds only <overlay> elements (line 4)"},
    {"family_content", wrap("<family name=\"41\">\n<item/></family>\n"),
     "unexpected content (line 4); a <family> holds <overlay> and <group> elements"},
    {"attribute", wrap("<family name=\"41\">\n<overlay file=\"a.vov\" title=\"x\"/></family>\n"),
     "an <overlay> has an unknown attribute \"title\" (line 4)"},
    {"dotdot", wrap("<family name=\"41\">\n<overlay file=\"../a.vov\"/></family>\n"),
     "an <overlay> needs file=\"NAME.vov\", a path inside the overlays folder (line 4)"},
    {"dot", wrap("<family name=\"41\">\n<overlay file=\"41/./a.vov\"/></family>\n"),
     "an <overlay> needs file=\"NAME.vov\", a path inside the overlays folder (line 4)"},
    {"empty_component", wrap("<family name=\"41\">\n<overlay file=\"41//a.vov\"/></family>\n"),
     "an <overlay> needs file=\"NAME.vov\", a path inside the overlays folder (line 4)"},
    {"colon", wrap("<family name=\"41\">\n<overlay file=\"c:a.vov\"/></family>\n"),
     "an <overlay> needs file=\"NAME.vov\", a path inside the overlays folder (line 4)"},
    {"only_extension", wrap("<family name=\"41\">\n<overlay file=\".vov\"/></family>\n"),
     "an <overlay> needs file=\"NAME.vov\", a path inside the overlays folder (line 4)"},
    {"absolute", wrap("<family name=\"41\">\n<overlay file=\"\\a.vov\"/></family>\n"),
     "an <overlay> needs file=\"NAME.vov\", a path inside the overlays folder (line 4)"},
    {"other_extension", wrap("<family name=\"41\">\n<overlay file=\"a.txt\"/></family>\n"),
     "an <overlay> needs file=\"NAME.vov\", a path inside the overlays folder (line 4)"},
    {"twice", wrap("<family name=\"41\"><overlay file=\"a/b.vov\"/>\n<overlay file=\"a\\b.vov\"/></family>\n"),
     "a\\b.vov is listed twice (line 4)"},
};

class OverlayIndexRefusals : public OverlayIndex, public testing::WithParamInterface<refusal_t> {};

// A file that loads gives "", which matches no reason in the table, so wrong acceptance fails too.
TEST_P(OverlayIndexRefusals, NameTheReason) { EXPECT_EQ(load(GetParam().xml), GetParam().reason); }

INSTANTIATE_TEST_SUITE_P(All, OverlayIndexRefusals, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<refusal_t>& i) { return std::string(i.param.name); });

TEST_F(OverlayIndex, HoldsAtMost512Entries) {
  // The closing tag is left off so that the same body serves for the full index and for one entry
  // more.
  std::string body = "<family name=\"41\">\n";
  for (int i = 0; i < OVERLAY_INDEX_MAX; i++) body += "<overlay file=\"o" + std::to_string(i) + ".vov\"/>\n";
  EXPECT_EQ(load(wrap(body + "</family>\n")), "");
  EXPECT_EQ(overlay_index_count(), OVERLAY_INDEX_MAX);
  EXPECT_EQ(load(wrap(body + "<overlay file=\"last.vov\"/></family>\n")), "more than 512 overlays");
}

TEST_F(OverlayIndex, HoldsAtMost64Groups) {
  std::string body = "<family name=\"41\">\n";
  for (int i = 0; i < OVERLAY_GROUP_MAX; i++) body += "<group name=\"g" + std::to_string(i) + "\"/>\n";
  EXPECT_EQ(load(wrap(body + "</family>\n")), "");
  EXPECT_EQ(overlay_group_count(), OVERLAY_GROUP_MAX);
  EXPECT_EQ(load(wrap(body + "<group name=\"more\"/></family>\n")),
            "a <group> needs a name (line 68), and there can be 64");
}

TEST_F(OverlayIndex, AMissingFileCannotBeRead) {
  char msg[512];
  // Calls the loader directly, since load() would create the file first.
  EXPECT_FALSE(overlay_index_load((dir_ / "none.xml").string().c_str(), msg, sizeof msg));
  EXPECT_EQ(std::string(msg), (dir_ / "none.xml").string() + ": cannot be read");
}

TEST(OverlayModels, MatchWholeWords) {
  // A null list fits any model, but a null model fits no list. The third check guards against a
  // plain substring search, which would find 41c in 41cx.
  EXPECT_TRUE(overlay_models_name(nullptr, "41c"));
  EXPECT_TRUE(overlay_models_name("41c 41cx", "41cx"));
  EXPECT_FALSE(overlay_models_name("41cx", "41c"));
  EXPECT_FALSE(overlay_models_name("41c", nullptr));
}

}  // namespace
