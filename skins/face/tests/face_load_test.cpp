/*
 * Checks which face texts load, which are refused and with what message. Most tests join a header,
 * or the complete base face, to a few directives, write the text through face_test_files and
 * compare the error, where an empty string means the face loaded. Errors have the form path, line,
 * message; the tests compare the line only where it matters. The rest covers font files, the
 * comparison of two faces, loading a face by a name relative to a KML, and the small lookups on a
 * loaded face.
 */
#include <gtest/gtest.h>

#include <string>

#include "skins/face/face.h"
#include "skins/face/tests/face_test_util.h"

namespace {

// A text that begins with a line holding only D gets that line replaced by a standard display,
// digits and key 1 with a cover, so the row shows only what it tests. The message is given without
// its line number.
struct load_case {
  const char* text;  // after the face 1 / size 400 300 header
  const char* message;  // "" when it loads
};

const char* kHeader = "face 1\nsize 400 300\nfont regular \"f.ttf\"\n";

TEST(face_load, file_limits) {
  face_test_files t;
  EXPECT_EQ(t.error_of(std::string(kHeader) + std::string(1048577 - strlen(kHeader), ' ')), "0: face file too large");
  std::string fits = std::string(face_test_base());
  // Exactly 1048576 bytes still loads, and the trailing spaces do no harm.
  fits += std::string(1048576 - fits.size(), ' ');
  EXPECT_EQ(t.error_of(fits), "");
  char error[256];
  EXPECT_EQ(face_load(t.files.path("missing.face").c_str(), error, sizeof error), nullptr);
  EXPECT_EQ(std::string(error), t.files.path("missing.face") + ":0: cannot open face");
  // With no path there is nothing to put before the line number, so the message starts with
  // "(null)".
  EXPECT_EQ(face_load(nullptr, error, sizeof error), nullptr);
  EXPECT_STREQ(error, "(null):0: no path");
  // A short buffer receives the start of the message; none receives nothing.
  char small[8];
  // Eight bytes hold the seven characters of "(null):" and the terminator, so a cut message is
  // still a proper string.
  EXPECT_EQ(face_load(nullptr, small, sizeof small), nullptr);
  EXPECT_STREQ(small, "(null):");
  // A caller that wants no message may pass a null buffer with size 0.
  EXPECT_EQ(face_load(nullptr, nullptr, 0), nullptr);
}

TEST(face_load, fonts_beside_the_face) {
  face_test_files t;
  t.files.write("short.ttf", "01234567890");
  EXPECT_EQ(t.error_of("face 1\nsize 400 300\nfont regular \"short.ttf\"\ndisplay 10 10 200 50 #000000 #ffffff\n"
                       "digits 2 20 20 20 30\nkey 1 10 100 40 30\n"),
            "6: cannot read font file");
  EXPECT_EQ(t.error_of("face 1\nsize 400 300\nfont regular \"none.ttf\"\ndisplay 10 10 200 50 #000000 #ffffff\n"
                       "digits 2 20 20 20 30\nkey 1 10 100 40 30\n"),
            "6: cannot read font file");
  std::string message;
  face_t* face = t.load(face_test_base(), &message);
  ASSERT_NE(face, nullptr) << message;
  EXPECT_EQ(face->font_size[0], 16u);
  // The relative name in the font directive is resolved against the folder of the face file.
  EXPECT_EQ(std::string(face->font_path[0]), t.files.path("f.ttf"));
  face_destroy(face);
}

// These rules relate directives to each other or to the face size, so many rows come in pairs that
// sit on either side of a limit. Touching an edge is allowed: a key at x = 390 may be 10 wide on
// the 400-unit face but not 10.5. Two digit cells of 95 from x = 20 end at 210, the display's
// right edge, while 95.5 gives 211 and fails.
TEST(face_load, whole_file_checks) {
  // The display spans 10 to 210 across, so a collapse from 250 misses it and one from 150 cuts
  // into it.
  const char* display = "display 10 10 200 50 #000000 #ffffff\n";
  // Artwork for a pressed key is checked 5 units higher, where it will be drawn. The line at y =
  // 97 with width 2 covers 96 to 98 when released and fits the cover that starts at 95; when
  // pressed it covers 91 to 93 and fails. A collapse of 40 from a crop of 100 leaves 60, below the
  // 64 needed. A switch label may touch the key's bottom edge at 130, even though it then lies
  // over the key's cover. Printhead artwork must start inside the cover's left edge: 241 passes
  // and 240 does not.
  const load_case cases[] = {
      {"display 10 10 200 50 #000000 #ffffff\nmatrix 40 10\n", ""},
      {"display 10 10 200 50 #000000 #ffffff\ndigits 2 20 20 20 30\n", "a face needs display, digits and at least one key"},
      {"digits 2 20 20 20 30\nkey 1 0 0 5 5\n", "a face needs display, digits and at least one key"},
      {"display 10 10 200 50 #000000 #ffffff\nmatrix 40 10\nannunciator 0 0 0 5 5 5 \"A\"\n",
       "the annunciators of a dot matrix face are numbered as a KML's are, from 1"},
      {"display 10 10 200 50 #000000 #ffffff\nmatrix 40 10\nannunciator 16 0 0 5 5 5 \"A\"\n", ""},
      {"D\nannunciator 16 0 0 5 5 5 \"A\"\n", "annunciator N X Y W H SIZE \"TEXT\": N is 0..63"},
      {"D\nannunciator 15 0 0 5 5 5 \"A\"\n", ""},
      {"D\nkey 2 390 10 10 5\n", ""},
      {"D\nkey 2 390 10 10.5 5\n", "key outside the face"},
      {"D\nkey 2 -1 10 10 5\n", "key outside the face"},
      {"D\nkey 2 0 0 10 5 cover 0 0 10 301\n", "key cover outside the face"},
      {"display 10 10 391 50 #000000 #ffffff\ndigits 2 20 20 20 30\nkey 1 0 100 5 5\n", "display outside the face"},
      {"display 10 10 200 50 #000000 #ffffff\ndigits 2 20 20 95.5 30\nkey 1 10 100 40 30\n", "digits outside the display"},
      {"display 10 10 200 50 #000000 #ffffff\ndigits 2 20 20 95 30\nkey 1 10 100 40 30\n", ""},
      {"display 10 10 200 50 #000000 #ffffff\ndigits 2 9 20 20 30\nkey 1 10 100 40 30\n", "digits outside the display"},
      {"D\ncompact 0 0 100 300\ncompact-collapse x 10 40\n",
       "compact-collapse must lie inside the crop and leave at least 64 pixels"},
      {"D\ncompact 0 0 400 300\ncompact-collapse x 250 40\n", ""},
      {"D\ncompact 0 0 400 300\ncompact-collapse x 150 40\n", "compact-collapse intersects the display"},
      {"D\ncompact 0 0 400 120\n", "a key lies outside the compact rectangle"},
      {"D\ncompact 0 0 400 135\n", ""},
      {"D\ncompact 0 0 400 300\ncompact-group g\nkey 2 300 200 5 5\ncompact-hide g\n", "compact-hide cannot hide a key"},
      {"D\ncompact 0 0 400 300\ncompact-group g\nannunciator 0 1 1 5 5 5 \"A\"\n",
       "digit-display annunciators follow the display's compact group"},
      {"D\npaper 300 200 100 101\n", "paper outside the face"},
      {"D\npaperbutton 399 0 2 2\n", "paperbutton outside the face"},
      {"D\nswitch 0 300 10 10 10 2 0\nswitchlabel 0 2 300 30 10 10\n", "switchlabel 0 2: no such position"},
      {"D\nswitchlabel 1 0 300 30 10 10\n", "switchlabel 1 0: no such switch"},
      {"D\nswitch 0 300 10 10 10 2 0\nswitchlabel 0 0 300 30 10 10\nswitchlabel 0 0 320 30 10 10\n",
       "switchlabel 0 0: duplicate"},
      {"D\nswitch 0 300 10 10 10 2 0\nswitchlabel 0 0 305 15 10 10\n", "switchlabel overlaps the switch"},
      {"D\nswitch 0 300 10 10 10 2 0\nswitchlabel 0 0 10 130 10 10\n", ""},
      {"D\nswitch 0 300 10 10 10 2 0\nswitchlabel 0 0 10 129 10 10\n", "switchlabel overlaps a key"},
      {"D\nswitch 0 300 10 10 10 2 0\nswitch 1 350 10 10 10 2 0\nswitchlabel 0 0 355 15 2 2\n",
       "switchlabel overlaps another switch"},
      {"D\nswitch 0 300 10 10 10 2 0\nswitchlabel 0 0 300 30 10 10\nswitchlabel 0 1 305 35 10 10\n",
       "switch labels overlap"},
      {"display 10 10 200 50 #000000 #ffffff 5 70\ndigits 2 20 20 20 30\nkey 1 10 100 40 30\n", ""},
      {"display 10 10 200 50 #000000 #ffffff 5 70\ndigits 2 20 20 20 30\nkey 1 10 100 40 30\n"
       "annunciator 0 1 1 5 5 5 \"A\"\n",
       "magnification bounds must contain the display and require no annunciators"},
      {"D\nwhen key 1 0 rect 5 95 50 40 fill #000000\n", ""},
      {"D\nwhen key 1 0 rect 5 95 50 41 fill #000000\n",
       "when key item of key 1 lies outside its cover (5 95 55 136 within 5 95 55 135)"},
      {"D\nwhen key 1 1 rect 5 100 50 35 fill #000000\n", ""},
      {"D\nwhen key 1 1 rect 5 96 50 35 fill #000000\n",
       "when key item of key 1 lies outside its cover (5 91 55 126 within 5 95 55 135)"},
      {"D\nwhen key 1 1 line 10 97 20 97 2 #000000\n",
       "when key item of key 1 lies outside its cover (9 91 21 93 within 5 95 55 135)"},
      {"D\nwhen key 1 0 line 10 97 20 97 2 #000000\nwhen key 1 1 path #000000 M 5 100 L 55 140\n", ""},
      {"D\npaper 200 100 100 50\nprinthead 250 160 240 155 20 10 40 158\n"
       "stretch-anchor 250 160\nrect 241 156 18 8 fill #000000\nprinthead end\n",
       ""},
      {"D\npaper 200 100 100 50\nprinthead 250 160 240 155 20 10 40 158\n"
       "stretch-anchor 250 160\nrect 240 156 18 8 fill #000000\nprinthead end\n",
       "printhead needs static shapes within the cover that share its stretch-anchor"},
      {"D\npaper 200 100 100 50\nprinthead 250 160 240 155 20 10 60 158\n"
       "stretch-anchor 250 160\nrect 241 156 18 8 fill #000000\nprinthead end\n",
       "printhead requires a closed group, a cover inside the face, and paper above the ink"},
      {"D\npaper 200 100 100 50\nprinthead 250 160 240 155 20 10 40 158\n", 
       "printhead requires a closed group, a cover inside the face, and paper above the ink"},
  };
  face_test_files t;
  for (const load_case& c : cases) {
    std::string body = c.text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test; a
    // D line further down is left alone.
    if (body.rfind("D\n", 0) == 0)
      body = std::string(display) + "digits 2 20 20 20 30\nkey 1 10 100 40 30 cover 5 95 50 40\n" + body.substr(2);
    std::string text = std::string(kHeader) + body;
    int lines = 0;
    for (char ch : text) lines += ch == '\n';
    std::string message = t.error_of(text);
    // An empty expected message means the face must load, so the whole result is compared and any
    // error is shown in the failure.
    if (*c.message == 0) {
      EXPECT_EQ(message, "") << c.text;
    } else {
      // Only the first ": " is cut off, the one after the line number. Some messages contain
      // another, such as "switchlabel 0 2: no such position", and must stay whole.
      size_t colon = message.find(": ");
      EXPECT_EQ(colon == std::string::npos ? message : message.substr(colon + 2), c.message) << c.text;
    }
  }
}

TEST(face_load, messages_carry_the_right_line) {
  face_test_files t;
  // Compact failures name the line of the group's action or of the collapse.
  EXPECT_EQ(t.error_of(std::string(face_test_base()) +
                       "compact 0 0 400 300\ncompact-group g\nkey 2 300 200 5 5\ncompact-hide g\nrect 0 0 1 1 fill "
                       "#000000\n"),
            "10: compact-hide cannot hide a key");
  EXPECT_EQ(t.error_of(std::string(face_test_base()) + "compact 0 0 100 300\ncompact-collapse x 10 40\n# end\n"),
            "8: compact-collapse must lie inside the crop and leave at least 64 pixels");
  EXPECT_EQ(t.error_of(std::string(face_test_base()) + "when key 1 0 rect 5 95 50 41 fill #000000\n# end\n"),
            "7: when key item of key 1 lies outside its cover (5 95 55 136 within 5 95 55 135)");
  // Blank lines at the end are accepted.
  EXPECT_EQ(t.error_of(std::string(face_test_base()) + "key 5 0 0 5 5\n\n\n"), "");
}

// The caller gives each face its own file name, since several are loaded from one test folder, and
// must destroy the result.
face_t* load_keys(face_test_files& t, const char* name, const char* keys, std::string* message) {
  std::string text = std::string(kHeader) + "display 10 10 200 50 #000000 #ffffff\ndigits 2 20 20 20 30\n" + keys;
  return t.load(text, message, name);
}

TEST(face_load, pair_check) {
  face_test_files t;
  std::string m;
  // The same three key codes as the next face, in another order and at other places.
  face_t* a = load_keys(t, "a.face", "key 1 0 100 5 5\nkey 2 10 100 5 5\nkey 3 20 100 5 5\n", &m);
  face_t* b = load_keys(t, "b.face", "key 3 0 100 5 5\nkey 2 10 100 5 5\nkey 1 20 100 5 5\n", &m);
  face_t* c = load_keys(t, "c.face", "key 1 0 100 5 5\nkey 2 10 100 5 5\nkey 4 20 100 5 5\n", &m);
  face_t* d = load_keys(t, "d.face", "key 1 0 100 5 5\nkey 2 10 100 5 5\nkey 3 20 100 5 5\nsegment a 0 0 1 1 2 2\n", &m);
  face_t* e = load_keys(t, "e.face",
                        "key 1 0 100 5 5\nkey 2 10 100 5 5\nkey 3 20 100 5 5\nswitch 0 300 10 10 10 2 0\n", &m);
  face_t* g = load_keys(t, "g.face",
                        "key 1 0 100 5 5\nkey 2 10 100 5 5\nkey 3 20 100 5 5\nswitch 0 300 10 10 10 2 1\n", &m);
  ASSERT_TRUE(a && b && c && d && e && g) << m;
  char error[128];
  // Only the set of codes has to agree, so 1 2 3 pairs with 3 2 1.
  EXPECT_TRUE(face_pair_check(a, b, error, sizeof error));
  // Each face differs from its partner in one respect, so each row reaches a different message:
  // key 4 for key 3, an added segment, an added switch, or a different last number on the switch
  // line.
  struct {
    const face_t* x;
    const face_t* y;
    const char* message;
  } cases[] = {
      {a, c, "the faces have different key codes"},
      {a, nullptr, "missing face"},
      {a, d, "the faces have different segments"},
      {a, e, "the faces have different numbers of switches"},
      {e, g, "the faces have different switches"},
  };
  for (const auto& k : cases) {
    EXPECT_FALSE(face_pair_check(k.x, k.y, error, sizeof error));
    EXPECT_STREQ(error, k.message);
  }
  // There is no fixture here, so the test releases all six faces itself.
  for (face_t* f : {a, b, c, d, e, g}) face_destroy(f);
}

TEST(face_load, beside_a_kml) {
  face_test_files t;
  t.files.write("s.face", face_test_base());
  // The KML is never written; its path serves only to locate the folder that holds the face.
  std::string kml = t.files.path("s.kml");
  char error[256];
  face_t* face = face_load_beside(kml.c_str(), "s.face", error, sizeof error);
  EXPECT_NE(face, nullptr) << error;
  face_destroy(face);
  // Either kind of slash, a drive colon or an empty name is refused. Checking the text matters,
  // because a face that was merely not found would return null as well.
  for (const char* bad : {"../s.face", "x/s.face", "x\\s.face", "c:s.face", ""}) {
    EXPECT_EQ(face_load_beside(kml.c_str(), bad, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "The face must be a plain file name beside the KML.");
  }
  EXPECT_EQ(face_load_beside(kml.c_str(), nullptr, error, sizeof error), nullptr);
}

TEST(face_load, queries) {
  face_test_files t;
  std::string m;
  face_t* face = t.load(std::string(kHeader) + "display 10 10 200 50 #000000 #ffffff\nmatrix 40 10\n"
                        "compact 0 0 400 300\nswitch 2 300 10 10 10 3 2\n", &m);
  ASSERT_NE(face, nullptr) << m;
  int32_t cols = 0, rows = 0;
  // Each output pointer may be null, so a caller can ask for just one of the two sizes.
  EXPECT_TRUE(face_get_matrix(face, &cols, nullptr));
  EXPECT_TRUE(face_get_matrix(face, nullptr, &rows));
  EXPECT_EQ(cols, 40);
  EXPECT_EQ(rows, 10);
  // The result is the position in the face's list, not the switch number: switch 2 is the only
  // one, so it is at 0. A number that is not present gives -1.
  EXPECT_EQ(face_switch_index(face, 2), 0);
  EXPECT_EQ(face_switch_index(face, 1), -1);
  EXPECT_EQ(face_key_index(face, 1), -1);
  face_set_compact(face, true);
  EXPECT_TRUE(face->compact_on);
  face_destroy(face);
  EXPECT_EQ(face_weight_index("book"), 3);
  // The lookup does not fold case, so a capitalised name is unknown and gives -1.
  EXPECT_EQ(face_weight_index("Bold"), -1);
}

}  // namespace
