// Opening a calculator from a KML skin: the definition that belongs to the
// skin, the checks of skin and definition, and the pictures of a shown skin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "instance/frame/frame_compose.h"
#include "instance/testsupport/counting_family.h"
#include "image/png/png_file.h"
#include "skins/kml_skin.h"

namespace fs = std::filesystem;

namespace {

// The calculators folder is used when the skin lies exactly one folder below "faceplates" or two
// below "faceplate-pacs" and the model id is usable. "41CX" and "12c_x" are not, while "nul-1" is.
// In the other cases the skin's own path is kept and its last extension becomes .vcd, so
// "25.skin.kml" gives "25.skin.vcd". A skin name without an extension gives no path.
TEST(CalcDefinitionPath, FromTheSkinPathAndModel) {
  // Several rows differ in one detail only. Device names such as "com0" and "lpt1" fall back to
  // the path beside the skin, but "com10" is no device name and is accepted. The row with mixed
  // separators shows that the one in front of "faceplates" is used for the rest of the path.
  struct row_t {
    const char* skin;
    const char* model;
    const char* expected;  // none: no path
  } rows[] = {
      {"/v/faceplates/41cx/41cx.kml", "41cx", "/v/calculators/41cx/41cx.vcd"},
      {"/v/faceplates/41cx/41cx.kml", "41CX", "/v/faceplates/41cx/41cx.vcd"},
      {"C:\\v\\faceplate-pacs\\pac\\blue\\15c.kml", "15c", "C:\\v\\calculators\\15c\\15c.vcd"},
      {"C:\\v/faceplates\\15c\\15c.kml", "15c", "C:\\v/calculators\\15c\\15c.vcd"},  // the root's own separator
      {"faceplates/25/other.kml", "25", "calculators/25/25.vcd"},
      {"/v/faceplates/a/b/c.kml", "c", "/v/faceplates/a/b/c.vcd"},    // two levels below faceplates
      {"/v/faceplate-pacs/p/c.kml", "c", "/v/faceplate-pacs/p/c.vcd"},  // one level below the pacs
      {"/v/myfaceplates/41c/41c.kml", "41c", "/v/myfaceplates/41c/41c.vcd"},
      {"/v/faceplates/12c/12c.kml", "12c_x", "/v/faceplates/12c/12c.vcd"},
      {"/v/skins/25.skin.kml", "25", "/v/skins/25.skin.vcd"},
      {"/v/faceplates/41c/noextension", "41c", nullptr},
      // A model id that Windows would open as a device never names the definition.
      {"/v/faceplates/con/x.kml", "con", "/v/faceplates/con/x.vcd"},
      {"/v/faceplates/a/x.kml", "nul", "/v/faceplates/a/x.vcd"},
      {"/v/faceplates/a/x.kml", "aux", "/v/faceplates/a/x.vcd"},
      {"/v/faceplates/a/x.kml", "prn", "/v/faceplates/a/x.vcd"},
      {"/v/faceplates/a/x.kml", "com1", "/v/faceplates/a/x.vcd"},
      {"/v/faceplates/a/x.kml", "lpt1", "/v/faceplates/a/x.vcd"},
      {"/v/faceplates/a/x.kml", "com0", "/v/faceplates/a/x.vcd"},
      {"/v/faceplates/a/x.kml", "lpt0", "/v/faceplates/a/x.vcd"},
      {"/v/faceplate-pacs/p/b/x.kml", "nul", "/v/faceplate-pacs/p/b/x.vcd"},
      {"/v/faceplates/a/x.kml", "com10", "/v/calculators/com10/com10.vcd"},
      {"/v/faceplates/a/x.kml", "nul-1", "/v/calculators/nul-1/nul-1.vcd"},
  };
  for (const row_t& r : rows) {
    char out[CALC_PATH_MAX];
    bool ok = calc_definition_path(r.skin, r.model, out, sizeof out);
    EXPECT_EQ(ok, r.expected != nullptr) << r.skin;
    // The buffer is compared only when a path was both returned and expected, as its content after
    // a refusal is not part of the test.
    if (ok && r.expected) {
      EXPECT_STREQ(out, r.expected) << r.skin;
    }
  }
}

// A folder tree of skins and definitions for one test.
struct skin_tree_t {
  // Holds the folder all paths of one test are relative to. It is removed with everything in it
  // when the test ends, so the tests share no files.
  fs::path root;
  counting_family_scope_t scope;
  skin_tree_t() {
    // The generator is static and seeded once, so trees made in the same process draw successive
    // numbers, and the random seed keeps parallel runs apart.
    static std::mt19937 rng{std::random_device{}()};
    root = fs::temp_directory_path() / ("vl_calc_skin_" + std::to_string(rng()));
    fs::create_directories(root);
  }
  ~skin_tree_t() { fs::remove_all(root); }
  // Makes the folders on the way and returns the full path. Binary mode keeps line ends and odd
  // bytes exactly as given. The stream is a temporary that closes at the end of its statement, so
  // the file is complete before a test opens it.
  std::string write(const std::string& rel, const std::string& text) {
    fs::path p = root / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // The base picture (60 x 40) and the segment picture of a bitmap skin.
  void pictures(const std::string& dir) {
    // One opaque white buffer serves both pictures: the base uses all 9600 bytes, the 8 by 8
    // segment picture only the first 256.
    std::vector<uint8_t> rgba(60 * 40 * 4, 0xFF);
    fs::create_directories(root / dir);
    EXPECT_EQ(png_encode_file((root / dir / "face.png").string().c_str(), rgba.data(), 60, 40, 6, 8), 0u);
    EXPECT_EQ(png_encode_file((root / dir / "seg.png").string().c_str(), rgba.data(), 8, 8, 6, 8), 0u);
  }
  // Writes a small definition at any place in the tree, so a test can put one beside the skin, in
  // the calculators folder or somewhere unrelated.
  std::string definition(const std::string& rel, const char* model) {
    uint32_t variant = std::string(model) == "25c" ? 0x08 : 0;  // CMOS RAM
    return write(rel, counting_definition("woodstock", "woodstock", model, 200000, 4, "", variant));
  }
};

// A skin with one display of 40 by 20 pixels and one segment image. The text takes six lines and
// extra starts on the seventh, which matters to tests that expect a line number in the message.
std::string skin_text(const char* model, const std::string& extra = "") {
  return std::string("global\n  title \"Test\" model \"") + model + "\" image \"face.png\"\nend\n" +
         "display size 40 20 offset 10 10 digits 2 offset 0 0 size 8 8 end\n"
         "  segments image \"seg.png\" offset 0 0 size 8 8 segment 'a' color 255 255 255 end end\n"
         "end\n" + extra;
}

// Two definitions exist and differ in their model, so the model read back from the machine shows
// which one was opened. None of the pictures named by the skin is written, and the hidden open
// must succeed all the same.
TEST(CalcOpenSkin, FaceplatesSkinUsesTheCalculatorsFolder) {
  skin_tree_t t;
  std::string def = t.definition("calculators/25/25.vcd", "25");
  t.definition("faceplates/25/25.vcd", "21");  // the one beside the skin is not used
  std::string skin = t.write("faceplates/25/25.kml",
                             skin_text("25", "switch 0 size 20 10 offset 30 60 default 1\n"
                                             "  position 0 image \"s0.png\" end position 1 image \"s1.png\" end\nend\n"));
  calc_t* calc = calc_open_hidden(skin.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  EXPECT_EQ(fs::path(calc->definition_path), fs::path(def));
  EXPECT_STREQ(calcdef_get_model(calc->sim->calcdef), "25");
  EXPECT_TRUE(sim_running(calc->sim));
  EXPECT_EQ(calc->hidden, 1);
  EXPECT_EQ(calc->render.frame, nullptr);  // a hidden instance loads no pictures
  // The skin gives this switch the default position 1, and opening has to pass it on to the
  // machine.
  EXPECT_EQ(calc->sim->switches[0], 1);
  EXPECT_EQ(calc->display_w, 40);
  EXPECT_STREQ(calc_open_error(), "");
  calc_free(calc);
}

// The text with every "{skin}" replaced by the skin's path and every "{dir}"
// by its folder (with its separator).
std::string filled(std::string text, const std::string& skin) {
  std::string dir = skin.substr(0, skin.find_last_of("/\\") + 1);
  for (const auto& [token, value] : {std::pair<std::string, std::string>{"{skin}", skin}, {"{dir}", dir}})
    for (size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), value);
  return text;
}

// Each row breaks one thing, and the rest is complete enough for the open to get that far. The
// display of 512 pixels passes the size check and fails only because it has no definition, while
// 513 is refused although a definition is there.
TEST(CalcOpenSkin, FailuresLeaveTheirSentence) {
  skin_tree_t t;
  const std::string generic = "Cannot load calculator. Select a prepared KML file with its VCD and image assets.";
  const std::string why = generic + "\n\n";
  struct row_t {
    const char* name;
    std::string skin;
    const char* definition_model;  // written beside the skin; none: no definition
    std::string expected;          // {skin}: the skin's path, {dir}: its folder
  } rows[] = {
      {"a 25c skin needs a 25c definition", skin_text("25c"), "25",
       "An HP-25C skin requires an HP-25C definition. Use the bundled 25c.vcd."},
      {"no model id", "global title \"x\" end display size 100 20 end\n", "25",
       why + "{skin}: the skin names no calculator model."},
      {"no display", skin_text("25").substr(0, skin_text("25").find("display")), "25",
       why + "{skin}: the skin's display size is missing or outside 1 to 512 pixels."},
      {"a display too large", "global model \"25\" end display size 513 20 end\n", "25",
       why + "{skin}: the skin's display size is missing or outside 1 to 512 pixels."},
      {"a display at the limit", "global model \"25\" end display size 512 1 end\n", nullptr,
       why + "The definition of model \"25\" is missing: it was looked for at {dir}s.vcd."},
      {"no definition", skin_text("25"), nullptr,
       why + "The definition of model \"25\" is missing: it was looked for at {dir}s.vcd."},
      {"a face skin whose face is missing", "global model \"15c\" face \"15c.face\" end display size 100 20 end\n",
       "15c", "Cannot load the adaptive face named by the skin."},
      {"a DM-style skin without a face", "global model \"15c\" dmstyle end display size 100 20 end\n", "15c",
       "DM Style requires a Voyager adaptive face."},
      {"not KML", "this is not a skin {", "25", why + "{skin}, line 1: unknown keyword."},
      {"a syntax error further down", skin_text("25") + "\nbutton 11 size 10 10 offset 0 0\n  bogus\nend\n", "25",
       why + "{skin}, line 9: unknown keyword."},
      {"junk bytes", std::string("\x89\x01\xfe\x00\x17junk", 10), "25", why + "{skin}, line 1: invalid character."},
  };
  int i = 0;
  for (const row_t& r : rows) {
    // A folder for each case keeps the definition of one row from being found by the next. These
    // folders are not below "faceplates", so the definition looked for is s.vcd beside s.kml.
    std::string dir = "case" + std::to_string(i++) + "/";
    std::string skin = t.write(dir + "s.kml", r.skin);
    if (r.definition_model) t.definition(dir + "s.vcd", r.definition_model);
    EXPECT_EQ(calc_open_hidden(skin.c_str()), nullptr) << r.name;
    // The whole message is compared, since the user reads it as it stands, including the path and
    // the line number.
    EXPECT_EQ(calc_open_error(), filled(r.expected, skin)) << r.name;
  }
  std::string missing = (t.root / "nowhere" / "s.kml").string();
  EXPECT_EQ(calc_open_hidden(missing.c_str()), nullptr);
  EXPECT_EQ(calc_open_error(), why + missing + ": the skin file is missing or cannot be opened.");
  // The padding alone is as large as the limit, so together with the skin text the file is over it
  // whatever the text's length. The spaces add no syntax error that could be reported instead.
  std::string big = t.write("big/s.kml", skin_text("25") + std::string(KML_MAX_FILE_SIZE, ' '));
  EXPECT_EQ(calc_open_hidden(big.c_str()), nullptr);
  EXPECT_EQ(calc_open_error(), why + big + ": the skin file is larger than 1048576 bytes.");
  // A path over the length limit gives the general sentence alone, without the path or a second
  // paragraph.
  std::string long_path(CALC_SKIN_PATH_MAX + 1, 'a');
  EXPECT_EQ(calc_open_hidden(long_path.c_str()), nullptr);
  EXPECT_EQ(calc_open_error(), generic);
  EXPECT_EQ(calc_open(nullptr), nullptr);
}

// A definition can be well formed and still give the processor nothing to run. That has to be
// refused on opening, with the definition's path in the message.
TEST(CalcOpenSkin, DefinitionWithoutRomWordsIsRefusedByName) {
  skin_tree_t t;
  std::string skin = t.write("e/25.kml", skin_text("25"));
  vcd_builder_t b;  // the processor and its character generator, no memory
  vcd_begin(&b, "woodstock", "woodstock", "25", 200000);
  vcd_chip(&b, "woodstock_act", "cpu");
  std::string bare = t.write("e/25.vcd", vcd_text(&b));
  EXPECT_EQ(calc_open_hidden(skin.c_str()), nullptr);
  EXPECT_EQ(calc_open_error(), "Cannot load calculator definition: " + bare +
                                   " holds no ROM words, so the calculator has no firmware to run.");
  // Overwrites the bare definition at the same path. The skin is unchanged, so the missing ROM
  // words were the only reason for the refusal.
  t.definition("e/25.vcd", "25");  // one ROM word is enough
  calc_t* calc = calc_open_hidden(skin.c_str());
  EXPECT_NE(calc, nullptr) << calc_open_error();
  calc_free(calc);
}

// Pictures are loaded for a shown skin, so these cases use calc_open(); a hidden open would not
// notice them. A valid definition is written each time to keep the error on the picture.
TEST(CalcOpenSkin, PictureFailuresNameThePicture) {
  skin_tree_t t;
  struct row_t {
    const char* name;
    const char* image;         // the skin's base picture
    const char* face_bytes;    // what face.png holds; none: the picture written by pictures()
    std::string expected;      // {dir}: the skin's folder
  } rows[] = {
      {"a missing picture", "gone.png", nullptr, "{dir}gone.png: the picture is missing."},
      {"a corrupt picture", "face.png", "\x89PNG\r\n\x1a\nnot really",
       "{dir}face.png: the picture is not a readable PNG file of at most 16 MiB and 4096 pixels a side."},
      {"a picture outside the folder", "../face.png", nullptr,
       "{skin}: the picture name \"../face.png\" is not a plain file name in the skin's folder."},
      {"a picture name with a drive", "C:face.png", nullptr,
       "{skin}: the picture name \"C:face.png\" is not a plain file name in the skin's folder."},
  };
  int i = 0;
  for (const row_t& r : rows) {
    std::string dir = std::string("p").append(std::to_string(i++));
    t.pictures(dir);
    // Must come after pictures(), which writes a good face.png that this replaces with a PNG
    // signature followed by text.
    if (r.face_bytes) t.write(dir + "/face.png", r.face_bytes);
    t.definition(dir + "/25.vcd", "25");
    std::string text = skin_text("25");
    size_t at = text.find("face.png");
    // Puts the row's picture name in place of "face.png"; the 8 is the length of that name.
    text = text.substr(0, at) + r.image + text.substr(at + 8);
    std::string skin = t.write(dir + "/25.kml", text);
    EXPECT_EQ(calc_open(skin.c_str()), nullptr) << r.name;
    EXPECT_EQ(calc_open_error(),
              "Cannot load calculator. Select a prepared KML file with its VCD and image assets.\n\n" +
                  filled(r.expected, skin))
        << r.name;
  }
}

// The match between 25 and 25c is checked in one direction: a plain 25 skin accepts a 25c
// definition, while the failure test above shows that a 25c skin refuses a plain one.
TEST(CalcOpenSkin, PlainSkinTakesA25cDefinitionAndTheFallback) {
  skin_tree_t t;
  std::string skin = t.write("a/25.kml", skin_text("25"));
  t.definition("a/25.vcd", "25c");
  calc_t* calc = calc_open_hidden(skin.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  calc_free(calc);

  std::string lonely = t.write("b/25.kml", skin_text("25"));
  std::string fallback = t.definition("c/other.vcd", "25");
  // The fallback definition is valid, so this failure shows that the call also needs the skin's
  // pictures.
  EXPECT_EQ(calc_open_model_only(lonely.c_str(), fallback.c_str()), nullptr);  // no pictures yet
  t.pictures("b");
  // The pictures are there now and only the definition is missing. With the same skin and a
  // fallback path the next call succeeds and records the fallback as the definition in use.
  EXPECT_EQ(calc_open_model(lonely.c_str(), nullptr), nullptr);  // no definition beside it
  calc = calc_open_model(lonely.c_str(), fallback.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  EXPECT_EQ(fs::path(calc->definition_path), fs::path(fallback));
  calc_free(calc);
}

// The covers expected here are the button's rectangle grown by one pixel on each side and cut to
// the 60 by 40 picture. The first button, at 0,5 with 10 by 10 pixels, would run from x = -1 to 11
// and keeps 11 columns, while its height stays 12.
TEST(CalcOpenSkin, ShownBitmapSkinGetsItsPixelsAndClassicCovers) {
  skin_tree_t t;
  t.pictures("k");
  t.definition("k/35.vcd", "35");
  std::string skin = t.write("k/35.kml", skin_text("35",
                                                   "button 11 size 10 10 offset 0 5 end\n"
                                                   "button 12 size 10 10 offset 50 30 end\n"
                                                   "button 13 size 10 10 offset 20 20 virtual end\n"));
  calc_t* calc = calc_open(skin.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  EXPECT_EQ(calc->hidden, 0);
  // The window takes its size from the base picture and not from the display, which is 40 by 20.
  EXPECT_EQ(backbuffer_width(calc), 60);
  EXPECT_EQ(backbuffer_height(calc), 40);
  EXPECT_NE(calc->render.frame, nullptr);
  const kml_button_t* b = calc->skin->buttons[0];
  EXPECT_EQ(b->cover_x, 0);  // clipped at the left
  EXPECT_EQ(b->cover_y, 4);
  EXPECT_EQ(b->cover_w, 11);
  EXPECT_EQ(b->cover_h, 12);
  // At 50,30 the grown rectangle spans x from 49 to 61 and y from 29 to 41. The picture ends at 60
  // and 40, so one column and one row are lost.
  b = calc->skin->buttons[1];
  EXPECT_EQ(b->cover_x, 49);
  EXPECT_EQ(b->cover_w, 11);  // clipped at the right
  EXPECT_EQ(b->cover_h, 11);  // and at the bottom
  EXPECT_EQ(calc->skin->buttons[2]->cover_w, 0);  // virtual: unchanged
  calc_free(calc);
}

}  // namespace

namespace {

// Pictures, definition and display size are all valid, but the display has no digits entry and so
// gives no cell size. The error therefore comes from the last stage, where the coverage of the
// segments is built.
TEST(CalcOpenSkin, ShownSkinWithoutADigitCellFailsOnTheDisplayCoverage) {
  skin_tree_t t;
  t.pictures("d");
  t.definition("d/25.vcd", "25");
  std::string skin = t.write("d/25.kml",
                             "global model \"25\" image \"face.png\" end\n"
                             "display size 40 20 offset 10 10 segments image \"seg.png\" end end\n");
  // This needs the shown open. The sentence names two possible causes, and here it is the segment
  // dimensions.
  EXPECT_EQ(calc_open(skin.c_str()), nullptr);
  EXPECT_STREQ(calc_open_error(),
               "Cannot build display coverage: invalid segment dimensions or insufficient memory.");
}

}  // namespace
