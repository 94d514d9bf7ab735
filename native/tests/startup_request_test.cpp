// From the command line to what start-up opens: names through the skin
// catalog of a calculators root, skins, configurations and the messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "native/choose_calculator.h"
#include "native/startup_request.h"
#include "native/tests/native_test_files.h"
#include "skins/catalog/skin_catalog.h"

namespace fs = std::filesystem;

namespace {

// A program folder with faceplates/<folder>/sample.kml for the given folders
// and calculators/sample/sample.vcd, copied from the build's sample.
struct program_folder_t {
  // Members are initialized before the constructor body runs, so dir.root already exists when the
  // copies below need it.
  test_folder_t dir{"program"};
  // Copies go through the error_code overloads, so a failed one does not throw; it shows up later
  // as a failed expectation in the test that needs the file.
  explicit program_folder_t(const std::vector<std::string>& folders) {
    std::string built = test_path(test_build_dir(), "vantrel");
    std::error_code ec;
    fs::create_directories(dir.path("calculators/sample"), ec);
    fs::copy_file(test_path(built, "calculators/sample/sample.vcd"), dir.path("calculators/sample/sample.vcd"), ec);
    for (const std::string& f : folders) {
      // Each folder gets the same sample.kml and pictures, so the catalog's choice and order below
      // can come only from the folder names.
      fs::create_directories(dir.path("faceplates/" + f), ec);
      for (const char* name : {"sample.kml", "sample.png", "switch-off.png", "switch-on.png"})
        fs::copy_file(test_path(built, std::string("faceplates/sample/") + name), dir.path("faceplates/" + f + "/" + name),
                      ec);
    }
  }
  std::string folder() const { return dir.root; }
};

// Runs the parser and the resolver one after the other. The parse result is handed on, so a
// command line the parser refuses also ends as a request with its error text.
startup_request_t resolve(std::vector<const char*> args, const std::string& program) {
  // The parser expects the program's name at index 0, as in main: {"SAMPLE"} becomes two
  // arguments. The vector is taken by value because of this insertion.
  args.insert(args.begin(), "vantrel.exe");
  cmdline_t c;
  cmdline_parse_t parsed = cmdline_parse(&c, (int)args.size(), args.data());
  startup_request_t r;
  startup_request_resolve(&r, &c, parsed, program.c_str());
  return r;
}

// Error texts are the message, one blank line and the usage text. Tests compare the whole string,
// so a change in the spacing fails them too.
std::string with_usage(const std::string& text) { return text + "\n\n" + cmdline_usage_text; }

// Five folders give three entries: first the folder named like the model, then the versions
// downwards, v2 before v1.
TEST(StartupRequest, CatalogFolderRules) {
  program_folder_t p({"sample", "sample-v1", "sample-v2", "sample-portrait", "Sample.Bad"});
  choose_calculator_scan(p.folder().c_str());
  ASSERT_EQ(skin_catalog_count(), 3) << "sample-portrait is never the model sample; Sample.Bad is no safe name";
  EXPECT_EQ(skin_catalog_kind(skin_catalog_entry(0)), SKIN_KIND_OWN_FOLDER);
  EXPECT_NE(std::string(skin_catalog_entry(1)->kml_path).find("sample-v2"), std::string::npos)
      << "the higher version first";
  EXPECT_NE(std::string(skin_catalog_entry(2)->kml_path).find("sample-v1"), std::string::npos);
  EXPECT_STREQ(skin_catalog_entry(0)->title, "Vantrel+ Sample");
  // These compare pointers, so the lookup must return the catalog's own entry and not an equal
  // one. Case does not matter, neither for the model nor for the folder.
  EXPECT_EQ(skin_catalog_find("SAMPLE"), skin_catalog_entry(0));
  EXPECT_EQ(skin_catalog_find("sample-V1"), skin_catalog_entry(2)) << "by the folder's name";
  EXPECT_EQ(skin_catalog_find("nothing"), nullptr);
  char vcd[4096];
  ASSERT_TRUE(skin_catalog_definition_path("sample", vcd, sizeof vcd));
  // Both sides are normalized because the catalog may join its path with other separators than the
  // test does.
  EXPECT_EQ(fs::path(vcd).lexically_normal(), fs::path(p.dir.path("calculators/sample/sample.vcd")).lexically_normal());
}

// A pac is a folder under faceplate-pacs with a manifest and skin folders of its own. Its skins
// join the catalog after those from faceplates, which have an empty pac name.
TEST(StartupRequest, CatalogReadsThePacsBesideTheFaceplates) {
  program_folder_t p({"sample"});
  std::error_code ec;
  std::string built = test_path(test_build_dir(), "vantrel");
  fs::create_directories(p.dir.path("faceplate-pacs/photo/sample-photo"), ec);
  for (const char* name : {"sample.kml", "sample.png", "switch-off.png", "switch-on.png"})
    fs::copy_file(test_path(built, std::string("faceplates/sample/") + name),
                  p.dir.path(std::string("faceplate-pacs/photo/sample-photo/") + name), ec);
  // The id and the title given here come back as pac and pac_title of the entry.
  ASSERT_TRUE(write_test_text(p.dir.path("faceplate-pacs/photo/manifest.xml"),
                              "<faceplate-pac id=\"photo\" version=\"1\" title=\"Photo\"><face model=\"sample\"/>"
                              "</faceplate-pac>\n"));
  choose_calculator_scan(p.folder().c_str());
  ASSERT_EQ(skin_catalog_count(), 2);
  EXPECT_STREQ(skin_catalog_entry(0)->pac, "");
  EXPECT_STREQ(skin_catalog_entry(1)->pac, "photo");
  EXPECT_STREQ(skin_catalog_entry(1)->pac_title, "Photo");
  // The name to look up is not the folder's name, sample-photo, but the model, "-pac-" and the
  // pac's id.
  EXPECT_EQ(skin_catalog_find("sample-pac-photo"), skin_catalog_entry(1));
}

// The test makes no scan itself, so resolve() has to fill the catalog from the program folder it
// is given.
TEST(StartupRequest, Names) {
  program_folder_t p({"sample"});
  startup_request_t r = resolve({"SAMPLE"}, p.folder());
  EXPECT_STREQ(r.error, "");
  EXPECT_TRUE(r.entry_taken);
  EXPECT_STREQ(r.model, "sample");
  EXPECT_EQ(fs::path(r.document).lexically_normal(), fs::path(p.dir.path("faceplates/sample/sample.kml")).lexically_normal());

  // The /model form must take the same entry as the bare name, and /console is kept beside it.
  r = resolve({"/model", "sample", "/console"}, p.folder());
  EXPECT_TRUE(r.entry_taken);
  EXPECT_TRUE(r.console);

  // An unknown name leaves no document behind, so nothing can be opened by mistake along with the
  // error.
  r = resolve({"nosuch"}, p.folder());
  EXPECT_FALSE(r.entry_taken);
  EXPECT_STREQ(r.document, "");
  EXPECT_EQ(r.error, with_usage("No calculator is named nosuch. Use File > Choose Calculator to browse the "
                                "available calculators."));
  // A name with a space gets the short message, without the hint to the menu.
  r = resolve({"my calc"}, p.folder());
  EXPECT_EQ(r.error, with_usage("No calculator is named my calc."));
}

// The skin is there but the catalog cannot use it. The error must then name the skin and both
// places searched for the definition, in the order of the search.
TEST(StartupRequest, SkinWithoutItsDefinitionSaysWhereItWasLookedFor) {
  program_folder_t p({"sample"});
#ifdef _WIN32
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  std::error_code ec;
  fs::create_directories(p.dir.path("faceplates/mycalc"), ec);
  ASSERT_TRUE(write_test_text(p.dir.path("faceplates/mycalc/mycalc.kml"), "global model \"mycalc\" end\n"));
  startup_request_t r = resolve({"mycalc"}, p.folder());
  // Read only after resolve(), whose scan sets the root. The message quotes the catalog's spelling
  // of the path, which may differ from that of the test folder.
  std::string root = skin_catalog_root();  // .../faceplates, as the scan found it
  // Cuts the last folder name but keeps the separator before it, so "calculators" can be appended
  // directly.
  std::string top = root.substr(0, root.size() - std::string("faceplates").size());
  std::string kml = root + sep + "mycalc" + sep + "mycalc.kml";
  EXPECT_EQ(r.error, with_usage("No calculator is named mycalc. Use File > Choose Calculator to browse the available "
                                "calculators.\n\nThe skin " + kml + " was found, but not its definition: it was looked "
                                "for at " + top + "calculators" + sep + "mycalc" + sep + "mycalc.vcd and at " + root +
                                sep + "mycalc" + sep + "mycalc.vcd."));
  EXPECT_FALSE(r.entry_taken);

  // With its definition beside it, a skin that fails the check says why.
  ASSERT_TRUE(write_test_text(p.dir.path("faceplates/mycalc/mycalc.vcd"), "<calcdef/>"));
  // The definition now lies in the second of the two places, so the message changes from where it
  // looked to why the check refused it. The resolver must notice a file written since the first
  // call.
  r = resolve({"/model", "mycalc"}, p.folder());
  EXPECT_EQ(r.error, with_usage("No calculator is named mycalc. Use File > Choose Calculator to browse the available "
                                "calculators.\n\nThe skin " + kml + " was found, but it cannot be used: Invalid "
                                "display digit dimensions."));
}

TEST(StartupRequest, LongExplanationIsCutToTheErrorText) {
  // A program folder so deep that the three paths of the explanation exceed
  // the error text.
  test_folder_t dir{"program"};
  std::string deep = dir.root;
  // Four folders of 200 characters add over 800 to each path, so three paths pass 2400. A single
  // name stays below the 255 characters that common file systems allow.
  for (char c : {'a', 'b', 'c', 'd'}) deep = test_path(deep, std::string(200, c));
  std::error_code ec;
  fs::create_directories(test_path(deep, "faceplates/mycalc"), ec);
  if (ec || !write_test_text(test_path(deep, "faceplates/mycalc/mycalc.kml"), "global model \"mycalc\" end\n"))
    GTEST_SKIP() << "the file system takes no paths this long";
  startup_request_t r = resolve({"mycalc"}, deep);
  // The exact length proves both that the text fills the buffer and that the last byte is kept for
  // the terminator.
  EXPECT_EQ(strlen(r.error), (size_t)STARTUP_ERROR_MAX - 1) << "cut to the buffer, terminated";
  // rfind from position 0 can match only at the start, so this is a prefix test: the cut must take
  // the end of the text, not its beginning.
  EXPECT_EQ(std::string(r.error).rfind("No calculator is named mycalc. Use File > Choose Calculator", 0), 0u);
}

TEST(StartupRequest, ErrorsNameNothing) {
  program_folder_t p({"sample"});
  // A bare name and /model both count as a calculator, so the two together are one too many, even
  // though "sample" alone would resolve.
  startup_request_t r = resolve({"sample", "/model", "41cx"}, p.folder());
  EXPECT_EQ(r.error, with_usage("Supply one calculator or document only."));
  EXPECT_STREQ(r.document, "");
  EXPECT_FALSE(r.entry_taken);

  // With the program's name these are 17 arguments. The line is refused as a whole: console stays
  // off although every option asked for it.
  std::vector<const char*> many(16, "/console");
  r = resolve(many, p.folder());
  EXPECT_STREQ(r.error, cmdline_usage_text) << "the usage text alone";
  EXPECT_FALSE(r.console);

  // Here the line itself parses, so /console holds although the document is refused for its
  // extension.
  r = resolve({"/console", "notes.txt"}, p.folder());
  EXPECT_TRUE(r.console);
  EXPECT_EQ(r.error, with_usage("Open a calculator name, a .kml skin or a V41 .lod configuration."));
}

TEST(StartupRequest, SkinsAndConfigurations) {
  program_folder_t p({"sample"});
  std::string kml = p.dir.path("faceplates/sample/sample.kml");
  // On POSIX a relative path, since an absolute one would read as an option.
#ifdef _WIN32
  std::string relative = kml;
#else
  // Relative to the current folder, so the full path expected below comes out only if the resolver
  // completes it from there.
  std::string relative = fs::relative(kml).string();
#endif
  // A skin given by its path bypasses the catalog: no entry is taken, yet the model is known.
  startup_request_t r = resolve({relative.c_str()}, p.folder());
  EXPECT_STREQ(r.error, "");
  EXPECT_FALSE(r.entry_taken);
  EXPECT_STREQ(r.model, "sample") << "from the skin check";
  EXPECT_EQ(fs::path(r.document).lexically_normal(), fs::path(kml).lexically_normal()) << "made a full path";

  ASSERT_TRUE(write_test_text(p.dir.path("setup.lod"), "config\n"));
  r = resolve({"setup.lod"}, p.folder());
  EXPECT_EQ(fs::path(r.document).lexically_normal(), fs::path(p.dir.path("setup.lod")).lexically_normal())
      << "missing here, so the one beside the program";
  // The extension counts in capitals too, and a file that exists nowhere still becomes a full
  // path.
  r = resolve({"other.LOD"}, p.folder());
  EXPECT_EQ(fs::path(r.document).filename(), "other.LOD") << "neither here nor there: kept as given";
  EXPECT_TRUE(fs::path(r.document).is_absolute());
}

}  // namespace
