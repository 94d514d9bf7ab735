// The skin catalog over a fixture program folder: model folders, faceplate
// pacs, variants.txt, the order, the lookups and the Select-skin menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "skins/catalog/definition_peek.h"
#include "skins/catalog/pac_scan.h"
#include "skins/catalog/skin_catalog.h"
#include "skins/catalog/skin_menu.h"
#include "skins/tests/skin_files.h"

namespace fs = std::filesystem;

namespace {

// Platform and arch differ here, so the "Voyager" expected in the entries must come from the
// platform attribute.
const char calcdef_text[] = "<?xml version=\"1.0\"?>\n<calcdef platform=\"voyager\" arch=\"nut\"/>\n";

// The model id is fixed to 15c, so these skins fail the check for another id, even "15C". The
// title goes in unescaped and must hold no quote.
std::string kml_text(const std::string& title) {
  return "global model \"15c\" title \"" + title +
         "\" image \"base.png\" end\n"
         "display size 100 20 offset 10 10 digits 12 offset 0 0 size 10 20 end\n"
         "  segments image \"seg.png\" end\n"
         "end\n";
}

// The id is a parameter so that a test can make it disagree with the pac's folder. The title is
// fixed and comes back as the entry's pac_title.
std::string manifest(const std::string& id, const std::string& version, const std::string& faces) {
  return "<?xml version=\"1.0\"?>\n<faceplate-pac id=\"" + id + "\" version=\"" + version +
         "\" title=\"Photo\">" + faces + "</faceplate-pac>\n";
}

// "light" is expected to get variant index 2 although it stands third, so the refused "Bad" uses
// up no number.
const char photo_faces[] =
    "<face model=\"15c\"><variant id=\"dark\"/><variant id=\"Bad\"/><variant id=\"light\"/></face>"
    "<face model=\"Nope\"/>";

// A program folder: calculators/15c/15c.vcd, faceplates/<folder>/15c.kml for
// each folder and faceplate-pacs/<pac>/15c-<pac>/15c[-variant].kml.
struct program_t {
  skin_files files;
  explicit program_t(const std::string& name) : files(name) {}
  std::string path(const std::string& rel) const { return files.path(rel); }
  // Parent folders are made first, so a test can name a nested path that does not exist yet.
  void write(const std::string& rel, const std::string& data) const {
    fs::create_directories(fs::path(path(rel)).parent_path());
    files.write(rel, data);
  }
  // The KML names its images without a folder, so both must lie beside it. The 300 by 500 base
  // picture is what makes these skins vertical in the menu texts.
  void skin(const std::string& dir, const std::string& file, const std::string& title) const {
    write(dir + "/" + file, kml_text(title));
    files.png_header(dir + "/base.png", 300, 500);
    files.png_header(dir + "/seg.png", 10, 20);
  }
  // Each title ends in its folder name, which lets the menu test tell the entries apart.
  void folders(const std::vector<std::string>& names) const {
    write("calculators/15c/15c.vcd", calcdef_text);
    for (const std::string& f : names) skin("faceplates/" + f, "15c.kml", "HP-15C " + f);
  }
  // The KML files stay the same whatever the manifest says, so a test can drop a variant from the
  // manifest while its file remains.
  void photo_pac(const std::string& manifest_text) const {
    write("faceplate-pacs/photo/manifest.xml", manifest_text);
    for (const char* file : {"15c.kml", "15c-dark.kml", "15c-light.kml"})
      skin("faceplate-pacs/photo/15c-photo", file, std::string("Photo ") + file);
  }
  // The scan the shell runs: model folders, pacs, variants.txt.
  void scan(const std::vector<std::string>& names) const {
    // Clearing comes first so that a second scan in one test does not add to the entries of the
    // first. The root must be set before the models are added, since they are looked up below it.
    skin_catalog_clear();
    skin_catalog_set_root(path("faceplates").c_str());
    for (const std::string& f : names) skin_catalog_add_model(f.c_str(), "15c");
    skin_catalog_sort();
    pac_scan_folder(path("faceplate-pacs").c_str());
    skin_catalog_load_variants();
    // Pac entries and the positions from variants.txt arrive after the first sort, so the order
    // has to be settled again.
    skin_catalog_sort();
  }
};

// Each entry's folder and file, as "folder/file".
std::vector<std::string> order() {
  // Leaves out the path above the folder, so the expected lists do not depend on where the fixture
  // lies.
  std::vector<std::string> out;
  for (int i = 0; i < skin_catalog_count(); i++) {
    fs::path p(skin_catalog_entry(i)->kml_path);
    out.push_back(p.parent_path().filename().string() + "/" + p.filename().string());
  }
  return out;
}

// A checked item gets a leading "*" and a separator becomes "-". Command ids do not show here and
// need their own checks.
std::vector<std::string> menu_texts(const skin_menu_t& m) {
  std::vector<std::string> out;
  for (int i = 0; i < m.count; i++)
    out.push_back(m.items[i].separator ? "-" : std::string(m.items[i].checked ? "*" : "") + m.items[i].text);
  return out;
}

// Not in catalog order: the expected adaptive, 15c, v2, v1 must come from sorting, not from the
// order of insertion.
const std::vector<std::string> model_folders = {"15c-v1", "15c", "15c-v2", "15c-adaptive"};

TEST(SkinCatalog, OrderKindsPacsAndLookups) {
  program_t p("catalog_order");
  p.folders(model_folders);
  p.photo_pac(manifest("photo", "1", photo_faces));
  p.write("faceplate-pacs/old/manifest.xml", manifest("old", "2", "<face model=\"15c\"/>"));
  // The folder is called "other" but the manifest says "wrong"; a pac whose id differs from its
  // folder name is refused.
  p.write("faceplate-pacs/other/manifest.xml", manifest("wrong", "1", "<face model=\"15c\"/>"));
  p.write("faceplate-pacs/dtd/manifest.xml",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE faceplate-pac>\n<faceplate-pac id=\"dtd\" version=\"1\">"
          "<face model=\"15c\"/></faceplate-pac>\n");
  // The refused pacs get complete skin files, so a missing file cannot be the reason that they are
  // absent from the catalog.
  for (const char* pac : {"old", "other", "dtd"}) p.skin(std::string("faceplate-pacs/") + pac + "/15c-" + pac, "15c.kml", pac);
  p.scan(model_folders);

  EXPECT_EQ(order(), (std::vector<std::string>{"15c-adaptive/15c.kml", "15c/15c.kml", "15c-v2/15c.kml",
                                                "15c-v1/15c.kml", "15c-photo/15c.kml", "15c-photo/15c-dark.kml",
                                                "15c-photo/15c-light.kml"}))
      << "version 2, a foreign id and a declaration are refused; the invalid variant id is left out";
  ASSERT_EQ(skin_catalog_count(), 7);
  // Index 3 is left out; it is another numbered folder like index 2. Variant index 0 marks an
  // entry without a variant, and the pac's variants count from 1.
  struct {
    int index;
    int kind;
    const char* pac;
    const char* variant;
    int variant_index;
  } rows[] = {{0, SKIN_KIND_ADAPTIVE, "", "", 0}, {1, SKIN_KIND_OWN_FOLDER, "", "", 0}, {2, SKIN_KIND_OTHER, "", "", 0},
              {4, SKIN_KIND_OTHER, "photo", "", 0}, {5, SKIN_KIND_OTHER, "photo", "dark", 1},
              {6, SKIN_KIND_OTHER, "photo", "light", 2}};
  for (const auto& r : rows) {
    const skin_catalog_entry_t* e = skin_catalog_entry(r.index);
    EXPECT_EQ(skin_catalog_kind(e), r.kind) << r.index;
    EXPECT_STREQ(e->pac, r.pac) << r.index;
    EXPECT_STREQ(e->variant, r.variant) << r.index;
    EXPECT_EQ(e->variant_index, r.variant_index) << r.index;
    EXPECT_STREQ(e->platform, "Voyager") << r.index;
  }
  EXPECT_STREQ(skin_catalog_entry(4)->pac_title, "Photo");
  // Pac entries carry a stamp above 0, while entries from model folders keep 0.
  EXPECT_GT(skin_catalog_entry(4)->stamp, 0);
  EXPECT_EQ(skin_catalog_entry(0)->stamp, 0);

  // "15C" gives the first entry of the model, the adaptive one. "15c-photo" is a folder shared by
  // three entries, and the one without a variant is found. The names with "-pac-" are built from
  // model, pac and variant.
  struct {
    const char* name;
    int index;  // -1 none
  } finds[] = {{"15C", 0},          {"15c-pac-photo-dark", 5}, {"15C-PAC-PHOTO", 4}, {"15c-adaptive", 0},
               {"15c-v1", 3},       {"15c-photo", 4},          {"15c-pac-photo-Bad", -1}, {"", -1},
               {"15c-pac-old", -1}, {"16c", -1}};
  // Compares addresses, so a lookup must return the catalog's own entry and not an equal copy.
  for (const auto& f : finds)
    EXPECT_EQ(skin_catalog_find(f.name), f.index < 0 ? nullptr : skin_catalog_entry(f.index)) << f.name;

  // Unchanged pacs add nothing on a second scan.
  pac_scan_folder(p.path("faceplate-pacs").c_str());
  EXPECT_EQ(skin_catalog_count(), 7);
}

TEST(SkinCatalog, ChangedPacIsReadAgain) {
  program_t p("catalog_rescan");
  p.folders({"15c"});
  p.photo_pac(manifest("photo", "1", photo_faces));
  p.scan({"15c"});
  ASSERT_EQ(skin_catalog_count(), 4);
  // Index 1 is the base skin of the pac, because the own folder sorts ahead of it.
  int64_t stamp = skin_catalog_entry(1)->stamp;

  // The light variant leaves the manifest; the edit must show in the stamp.
  std::string m = p.path("faceplate-pacs/photo/manifest.xml");
  p.write("faceplate-pacs/photo/manifest.xml",
          manifest("photo", "1", "<face model=\"15c\"><variant id=\"dark\"/></face>"));
  // A rewrite soon after the first write can leave the same file time on a coarse clock, so the
  // time is moved on by five seconds.
  fs::last_write_time(m, fs::last_write_time(m) + std::chrono::seconds(5));
  EXPECT_GT(pac_folder_stamp(p.path("faceplate-pacs/photo").c_str()), stamp);
  pac_scan_folder(p.path("faceplate-pacs").c_str());
  // The light entry is gone although 15c-light.kml is still on disk: the manifest decides. No sort
  // is called here, so the pac scan itself must leave the catalog in order.
  EXPECT_EQ(order(), (std::vector<std::string>{"15c/15c.kml", "15c-photo/15c.kml", "15c-photo/15c-dark.kml"}));
  EXPECT_GT(skin_catalog_entry(1)->stamp, stamp);

  // A file in the face folder counts as well; a hidden one does not.
  std::string light = p.path("faceplate-pacs/photo/15c-photo/15c-light.kml");
  int64_t before = pac_folder_stamp(p.path("faceplate-pacs/photo").c_str());
  p.write("faceplate-pacs/photo/.hidden", "x");
  // At 50 seconds past the manifest, this file would be the newest in the pac, so an unchanged
  // stamp shows that it was skipped.
  fs::last_write_time(p.path("faceplate-pacs/photo/.hidden"), fs::last_write_time(m) + std::chrono::seconds(50));
  EXPECT_EQ(pac_folder_stamp(p.path("faceplate-pacs/photo").c_str()), before);
  // The time is set relative to the manifest, which already lies ahead of the other files.
  fs::last_write_time(light, fs::last_write_time(m) + std::chrono::seconds(20));
  EXPECT_GT(pac_folder_stamp(p.path("faceplate-pacs/photo").c_str()), before);
  // A missing folder gives 0 instead of an error value.
  EXPECT_EQ(pac_folder_stamp(p.path("missing").c_str()), 0);
}

TEST(SkinCatalog, VariantsFileOrdersTheModelFolders) {
  program_t p("catalog_variants");
  p.folders(model_folders);
  p.scan(model_folders);
  EXPECT_EQ(order()[2], "15c-v2/15c.kml") << "without the file the higher version comes first";

  // A folder's place in its line becomes its order: v1 gets 1 and v2 gets 2, which overrules the
  // rule that the higher version comes first. The 16c line is well formed but matches no entry
  // here.
  p.write("faceplates/variants.txt",
          "15c v1 v2\n"
          "15c\n"                 // a model alone is ignored
          "bad.name v2 v1\n"      // so is an invalid model
          "16c v2 v1\n");
  p.scan(model_folders);
  EXPECT_EQ(order(), (std::vector<std::string>{"15c-adaptive/15c.kml", "15c/15c.kml", "15c-v1/15c.kml",
                                                "15c-v2/15c.kml"}));
  // These entries have no pac, so they are found by folder name.
  EXPECT_EQ(skin_catalog_find_pac("15c-v1")->variant_order, 1);
  EXPECT_EQ(skin_catalog_find_pac("15c-v2")->variant_order, 2);
  // The own folder is not listed in the file and keeps order 0, yet it still sorts ahead of v1.
  EXPECT_EQ(skin_catalog_find_pac("15c")->variant_order, 0);
}

TEST(SkinCatalog, EqualEntriesKeepOneOrderWhateverTheInsertion) {
  // v01 and v1 carry the same version number: the path settles them.
  program_t p("catalog_ties");
  p.folders({"15c-v1", "15c-v01"});
  // Runs both insertion orders, since a sort that left ties alone would pass with one of them and
  // fail with the other.
  for (const auto& names : {std::vector<std::string>{"15c-v1", "15c-v01"}, std::vector<std::string>{"15c-v01", "15c-v1"}}) {
    p.scan(names);
    // The paths first differ at "0" against "1" after the "v", and "0" is the lower character.
    EXPECT_EQ(order(), (std::vector<std::string>{"15c-v01/15c.kml", "15c-v1/15c.kml"}));
    // The comparison reports a tie; the path is brought in by the sort, not by
    // skin_catalog_compare.
    EXPECT_EQ(skin_catalog_compare(skin_catalog_entry(0), skin_catalog_entry(1)), 0);
  }
}

TEST(SkinCatalog, FullCatalogRefusesThe257th) {
  program_t p("catalog_full");
  p.folders({"15c"});
  skin_catalog_clear();
  std::string kml = p.path("faceplates/15c/15c.kml"), vcd = p.path("calculators/15c/15c.vcd");
  // Adding the same skin 256 times works because the catalog does not reject duplicates.
  for (int i = 0; i < SKIN_CATALOG_MAX; i++) ASSERT_TRUE(skin_catalog_add("15c", kml.c_str(), vcd.c_str())) << i;
  // Holding 256 entries does not count as full yet. The flag turns true once an addition has been
  // refused for lack of room.
  EXPECT_FALSE(skin_catalog_full());
  EXPECT_FALSE(skin_catalog_add("15c", kml.c_str(), vcd.c_str()));
  EXPECT_TRUE(skin_catalog_full());
  EXPECT_EQ(skin_catalog_count(), SKIN_CATALOG_MAX);
  skin_catalog_clear();
  // The catalog was cleared just before, so this refusal comes from the model id and not from a
  // lack of room.
  EXPECT_FALSE(skin_catalog_add("15C", kml.c_str(), vcd.c_str())) << "the model id must match with its case";
}

TEST(SkinCatalog, VersionNumbers) {
  // A digit that would lift the value past 999,999,999 is dropped. For v1000000000 the value
  // stands at 100,000,000 before the last zero, which is ignored; eleven nines stop after the
  // ninth.
  struct {
    const char* text;
    long long value;
  } rows[] = {{"v1", 1},   {"v0", 0},           {"v", -1},          {"", -1},
              {"V1", -1},  {"v1a", -1},         {"x1", -1},         {"v999999999", 999999999},
              {"v01", 1},  {"v1000000000", 100000000}, {"v99999999999", 999999999}};
  for (const auto& r : rows) EXPECT_EQ(skin_version_number(r.text, strlen(r.text)), r.value) << r.text;
}

TEST(SkinCatalog, DefinitionPlatformPeek) {
  skin_files files("catalog_peek");
  // Pushes the root element past 9000 bytes, so reading a short piece from the start of the file
  // would miss it.
  std::string long_comment = std::string("<!--").append(9000, 'c') + "-->";
  // With the closing zero, 63 characters just fill the 64-byte buffer. A name of 64 gives an empty
  // result instead of a shortened one.
  std::string name63(63, 'p'), name64(64, 'p');
  // The first letter of the result is a capital. For the 63-character row, append(name63, 1)
  // copies from position 1 on, so "P" and 62 more letters make 63. A document type declaration
  // gives an empty result, even when it declares nothing.
  struct {
    const char* label;
    std::string text;
    std::string platform;
  } rows[] = {
      {"platform", "<calcdef platform=\"voyager\" arch=\"nut\"/>", "Voyager"},
      {"arch when platform is empty", "<calcdef platform=\"\" arch=\"nut\"/>", "Nut"},
      {"arch alone", "<calcdef arch=\"woodstock\"><chip/></calcdef>", "Woodstock"},
      {"neither", "<calcdef model=\"15c\"/>", ""},
      {"another root", "<skin platform=\"voyager\"/>", ""},
      {"root after 9000 bytes", "<?xml version=\"1.0\"?>" + long_comment + "<calcdef platform=\"spice\"/>", "Spice"},
      {"63 characters", "<calcdef platform=\"" + name63 + "\"/>", std::string("P").append(name63, 1)},
      {"64 characters", "<calcdef platform=\"" + name64 + "\"/>", ""},
      {"declaration", "<?xml version=\"1.0\"?><!DOCTYPE calcdef [<!ENTITY e \"nut\">]><calcdef arch=\"&e;\"/>", ""},
      {"empty declaration", "<!DOCTYPE calcdef><calcdef platform=\"voyager\"/>", ""},
      {"not XML", "plain text", ""},
  };
  for (const auto& r : rows) {
    std::string path = files.write("def.vcd", r.text);
    char out[64];
    // Leaves no zero byte in the buffer, so the function has to write the terminator itself.
    memset(out, 'x', sizeof out);
    definition_platform_peek(path.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), r.platform) << r.label;
  }
  // Starts as "x" to show that a missing file clears the buffer.
  char out[64] = "x";
  definition_platform_peek(files.path("missing.vcd").c_str(), out, sizeof out);
  EXPECT_STREQ(out, "");
}

TEST(SkinCatalog, PathStripLast) {
  // Either separator counts, whichever comes last: "a/b\c" is cut at the backslash. "/c" becomes
  // empty because the leading slash is removed as well.
  struct {
    const char* in;
    const char* out;
  } rows[] = {{"a/b/c.kml", "a/b"}, {"a\\b\\c.kml", "a\\b"}, {"a/b\\c", "a/b"}, {"c.kml", ""}, {"/c", ""}, {"", ""}};
  for (const auto& r : rows) {
    char buf[64];
    // The function cuts the path in place, so the literal is copied into a writable buffer.
    strcpy(buf, r.in);
    path_strip_last(buf);
    EXPECT_STREQ(buf, r.out) << r.in;
  }
}

TEST(SkinCatalog, FindModelSkinAvoidsAnOrientation) {
  program_t p("catalog_find_model");
  p.folders({"15c", "15c-portrait"});
  // 15c-landscape is a wide picture; 15c and 15c-portrait are narrow.
  p.write("faceplates/15c-landscape/15c.kml", kml_text("wide"));
  // Written by hand because the skin helper would make a 300 by 500 picture; 500 by 300 makes this
  // skin horizontal.
  p.files.png_header("faceplates/15c-landscape/base.png", 500, 300);
  p.files.png_header("faceplates/15c-landscape/seg.png", 10, 20);
  std::string root = p.path("faceplates");
  // Avoiding 1 accepts the vertical 15c at once. Avoiding 2 passes over it and reaches the
  // landscape folder. With 0 nothing is avoided and the folder without a suffix wins.
  struct {
    int avoid;
    const char* folder;  // "": none
  } rows[] = {{1, "15c"}, {2, "15c-landscape"}, {0, "15c"}};
  for (const auto& r : rows) {
    char out[4096];
    bool found = skin_find_model_skin(root.c_str(), "15c", r.avoid, out, sizeof out);
    EXPECT_EQ(found, r.folder[0] != 0) << r.avoid;
    if (found) {
      EXPECT_EQ(fs::path(out).parent_path().filename().string(), r.folder) << r.avoid;
    }
  }
  // Starts as "x" so that the check below proves the buffer is emptied on failure.
  char out[4096] = "x";
  EXPECT_FALSE(skin_find_model_skin(root.c_str(), "16c", 0, out, sizeof out));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(skin_find_model_skin(root.c_str(), "../15c", 0, out, sizeof out)) << "no safe name";
  // What remains is 15c and 15c-portrait, both narrow, so avoiding vertical skins finds nothing.
  fs::remove_all(p.path("faceplates/15c-landscape"));
  EXPECT_FALSE(skin_find_model_skin(root.c_str(), "15c", 2, out, sizeof out)) << "only vertical skins left";
}

TEST(SkinMenu, SelectAndVariantsMenus) {
  program_t p("catalog_menu");
  p.folders(model_folders);
  p.photo_pac(manifest("photo", "1", photo_faces));
  p.scan(model_folders);
  ASSERT_EQ(skin_catalog_count(), 7);
  // Static because the menu takes about 100 KB: 260 items with 384 bytes of text each. Old items
  // stay in it between fills, so only those below count are valid.
  static skin_menu_t menu;

  // Index 1 is the own folder, while the default is the adaptive entry at 0. "Default" is still
  // checked below, because the current skin belongs to no pac.
  std::string own = skin_catalog_entry(1)->kml_path;
  skin_menu_current_t current{"15c", own.c_str()};
  skin_menu_fill(&menu, SKIN_MENU_SELECT, &current);
  // The default's three are v2, v1 and the default itself; the own folder is not counted. The
  // pac's three are dark, light and its base skin.
  EXPECT_EQ(menu_texts(menu), (std::vector<std::string>{"*Default (Bitmap, Vertical, 3 Variants)",
                                                        "Photo (Bitmap, Vertical, 3 Variants)", "-", "Browse..."}));
  EXPECT_EQ(menu.items[0].command, SKIN_MENU_DEFAULT_COMMAND);
  EXPECT_EQ(menu.items[1].command, SKIN_MENU_ENTRY_COMMAND + 4);
  EXPECT_EQ(menu.items[3].command, SKIN_MENU_BROWSE_COMMAND);

  // Nothing is checked in this menu, since the skin on show is the own folder, which is not
  // listed.
  skin_menu_fill(&menu, SKIN_MENU_VARIANTS, &current);
  EXPECT_EQ(menu_texts(menu), (std::vector<std::string>{"HP-15C 15c-adaptive", "HP-15C 15c-v2", "HP-15C 15c-v1"}))
      << "the default entry and the other folders; the own folder is of kind 1";

  std::string dark = skin_catalog_entry(5)->kml_path;
  current.kml_path = dark.c_str();
  EXPECT_STREQ(skin_catalog_current_pac(&current), "photo");
  skin_menu_fill(&menu, SKIN_MENU_SELECT, &current);
  EXPECT_EQ(menu_texts(menu), (std::vector<std::string>{"Default (Bitmap, Vertical, 3 Variants)",
                                                        "*Photo (Bitmap, Vertical, 3 Variants)", "-", "Browse..."}));
  skin_menu_fill(&menu, SKIN_MENU_VARIANTS, &current);
  // The catalog's default entry drops out because it has no pac. "Default" here is the pac's base
  // skin.
  EXPECT_EQ(menu_texts(menu), (std::vector<std::string>{"Default", "*Photo 15c-dark.kml", "Photo 15c-light.kml"}));
  EXPECT_EQ(menu.items[1].command, SKIN_MENU_ENTRY_COMMAND + 5);

  // Without a current skin the menu stays empty.
  current.model = "";
  // Even the browse item is missing without a current model, and the count of the earlier fill is
  // reset to 0.
  skin_menu_fill(&menu, SKIN_MENU_SELECT, &current);
  EXPECT_EQ(menu.count, 0);
}

TEST(SkinMenu, FaceSkinTexts) {
  program_t p("catalog_menu_face");
  p.folders({"15c-adaptive", "15c-v1"});
  p.scan({"15c-adaptive", "15c-v1"});
  ASSERT_EQ(skin_catalog_count(), 2);
  // The flags are set by hand, since the fixture's plain skins do not have them.
  skin_catalog_entry_t* adaptive = skin_catalog_entry_mut(0);
  adaptive->face_skin = true;
  adaptive->paired_faces = true;
  std::string path = adaptive->kml_path;
  skin_menu_current_t current{"15c", path.c_str()};
  static skin_menu_t menu;
  skin_menu_fill(&menu, SKIN_MENU_SELECT, &current);
  // The v1 folder and the default make two variants. Paired faces take the place of an orientation
  // in the text.
  EXPECT_EQ(menu_texts(menu),
            (std::vector<std::string>{"*Default (Adaptive, Follows Rotation, 2 Variants)", "-", "Browse..."}));

  // With the pairing off, the orientation decides the text, and 1 reads as "Horizontal".
  adaptive->paired_faces = false;
  adaptive->orientation = 1;
  // The model becomes "x5c", so the entry no longer matches; with no variants the count is left
  // out of the text altogether.
  skin_catalog_entry_mut(1)->model[0] = 'x';  // no variants left for the model
  skin_menu_fill(&menu, SKIN_MENU_SELECT, &current);
  EXPECT_EQ(menu_texts(menu), (std::vector<std::string>{"*Default (Adaptive, Horizontal)", "-", "Browse..."}));
}

}  // namespace
