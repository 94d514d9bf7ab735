// Checking skins before they are offered: every refusal and the budget.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "skins/catalog/skin_catalog.h"
#include "skins/skin_image_name.h"
#include "skins/skin_validate.h"
#include "skins/tests/skin_files.h"

namespace {

// Shared by most skins here: 12 digit cells of 10 x 20, the size validate_text gives seg.png, on a
// 100 x 20 display. The byte sums and the atlas cases depend on these numbers.
const char display_block[] =
    "display size 100 20 offset 10 10 digits 12 offset 0 0 size 10 20 end\n"
    "  segments image \"seg.png\" end\n"
    "end\n";

// global_extra lands inside the global block, after the image, and rest follows the display as
// further top-level blocks. A test can thus add one faulty item to a skin that otherwise passes.
std::string bitmap_skin(const std::string& global_extra = "", const std::string& rest = "") {
  return "global model \"25\" image \"base.png\" " + global_extra + " end\n" + display_block + rest;
}

struct validated {
  bool ok;
  std::string text;
  skin_check_t check;
};

// Validates a skin text beside a 300 x 500 base picture and a 10 x 20
// segment picture.
validated validate_text(const skin_files& files, const std::string& kml) {
  // Both pictures are rewritten on each call, so a test can't swap in its own base.png through
  // this helper. Any other picture a skin names is missing unless the test wrote it.
  files.png_header("base.png", 300, 500);
  files.png_header("seg.png", 10, 20);
  std::string path = files.write("skin.kml", kml);
  validated v{};
  char text[512];
  // The buffer starts full and without a terminator, so an empty text after success shows that
  // skin_validate wrote one itself.
  memset(text, 'x', sizeof text);
  v.ok = skin_validate(path.c_str(), &v.check, text, sizeof text);
  v.text = text;
  return v;
}

// The expected total is 4221288 bytes, and the base picture is counted twice: 3604000 for checking
// it and 600000 for keeping it. Orientation comes from the canvas shape unless the skin names one,
// so 300 x 500 gives 2, the word "horizontal" gives 1, and a crop to 200 x 100 gives 1 as well.
TEST(SkinValidate, BitmapSkinFillsTheCheck) {
  skin_files files("bitmap_ok");
  validated v = validate_text(files, bitmap_skin());
  ASSERT_TRUE(v.ok) << v.text;
  EXPECT_EQ(v.text, "");
  EXPECT_STREQ(v.check.model, "25");
  EXPECT_FALSE(v.check.face_skin);
  EXPECT_EQ(v.check.width, 300);
  EXPECT_EQ(v.check.height, 500);
  EXPECT_EQ(v.check.orientation, 2);  // narrower than high
  // base: 300*500*24 + 500*8 + 300*500*4; segments: 10*20*24 + 20*8;
  // annunciators from the display: 100*20*4; digit cell: 200*4 + 200*17 + 128.
  EXPECT_EQ(v.check.decoded_bytes, 3604000u + 600000u + 4960u + 8000u + 800u + 3528u);

  v = validate_text(files, bitmap_skin("orientation \"horizontal\""));
  ASSERT_TRUE(v.ok) << v.text;
  EXPECT_EQ(v.check.orientation, 1);

  // A larger picture cropped to the background size reports that size.
  v = validate_text(files, bitmap_skin("hardware \"h\"", "background offset 0 0 size 200 100 end\n"));
  // The 300 x 500 picture exceeds 200 x 100 in both directions, and the skin has the hardware text
  // and zero offset that cropping requires.
  ASSERT_TRUE(v.ok) << v.text;
  EXPECT_EQ(v.check.width, 200);
  EXPECT_EQ(v.check.height, 100);
  EXPECT_EQ(v.check.orientation, 1);
}

// A scancode may hold map and ifpressed, with its else list, and nothing else these cases try. The
// message names the first offending command in reading order and the scancode that holds it, even
// if an earlier scancode was fine.
TEST(SkinValidate, CommandsOfScancodes) {
  skin_files files("commands");
  validated v = validate_text(files, bitmap_skin("", "scancode 12 map 10 20 ifpressed 3 map 1 2 else map 4 5 end end\n"));
  EXPECT_TRUE(v.ok) << v.text;
  struct command_case {
    const char* scancode;
    const char* message;
  };
  // The quoted key "F3" is reported by its number, 4099. In button 7 the onup hook is written
  // first, yet ondown is the one reported, so hooks are not taken in text order. Button -7 keeps
  // its sign in the message.
  const command_case cases[] = {
      {"scancode 12 map 1 2 ifpressed 3 press 12 end end", "Unsupported KML command 'press' in scancode 12."},
      {"scancode 9 ifpressed 3 map 1 2 else release 1 end end", "Unsupported KML command 'release' in scancode 9."},
      {"scancode \"F3\" ifpressed 1 ifpressed 2 map 1 1 else setflag 1 end end end",
       "Unsupported KML command 'setflag' in scancode 4099."},
      {"scancode 1 map 1 1 end scancode 2 resetflag 1 end", "Unsupported KML command 'resetflag' in scancode 2."},
      {"scancode 1 menuitem 1 end", "Unsupported KML command 'menuitem' in scancode 1."},
      {"scancode 1 ifflag 1 map 1 1 end end", "Unsupported KML command 'ifflag' in scancode 1."},
      // The then list comes before the else list, and both before what follows.
      {"scancode 5 ifpressed 1 press 1 else release 1 end menuitem 1 end",
       "Unsupported KML command 'press' in scancode 5."},
      {"scancode 5 ifpressed 1 map 1 1 else release 1 end menuitem 1 end",
       "Unsupported KML command 'release' in scancode 5."},
      {"button 7 size 1 1 onup map 1 1 end ondown map 1 1 end end", "Unsupported KML hook 'ondown' in button 7."},
      {"button 1 size 1 1 end button -7 size 1 1 onup map 1 1 end end", "Unsupported KML hook 'onup' in button -7."},
  };
  for (const command_case& c : cases) {
    // The faulty block goes after a complete, valid skin, so the pictures and the display can't
    // cause the refusal.
    v = validate_text(files, bitmap_skin("", std::string(c.scancode) + "\n"));
    EXPECT_FALSE(v.ok) << c.scancode;
    EXPECT_EQ(v.text, c.message) << c.scancode;
  }
}

// Each skin has to get past the checks that come before its own, since only one message is
// returned. Reordering the checks in skin_validate can therefore change which text a case sees.
TEST(SkinValidate, RefusedSkins) {
  struct refusal {
    std::string kml;
    const char* message;
  };
  // This has no display, so the cases using it bring their own faulty one.
  const std::string model_and_image = "global model \"25\" image \"base.png\" end\n";
  // Several cases sit just past a limit: a model of 64 characters, 257 in the matrix and a digit
  // cell 513 wide. The paper ends at 250 + 51 = 301 on a canvas 300 wide. The last alpha atlas
  // defines two segments of 10 x 20, which need a picture 10 x 40, but seg.png is 10 x 20.
  const refusal cases[] = {
      {"global model \"25\" title 5 end\n", "Invalid KML definition."},
      {"global image \"base.png\" end\n" + std::string(display_block), "Missing or oversized calculator model identifier."},
      {"global model \"\" image \"base.png\" end\n" + std::string(display_block),
       "Missing or oversized calculator model identifier."},
      {"global model \"" + std::string(64, 'm') + "\" image \"base.png\" end\n" + display_block,
       "Missing or oversized calculator model identifier."},
      {"global model \"41\" face \"../41.face\" end\n", "The face must be a plain file name beside the KML."},
      {model_and_image + "display matrix 10 257 size 100 20 end\n", "Invalid dot matrix display dimensions."},
      {model_and_image + "display size 100 20 end\n", "Invalid display digit dimensions."},
      {model_and_image + "display digits 1 size 513 10 end end\n", "Invalid display digit dimensions."},
      {"global model \"25\" end\n" + std::string(display_block), "Skin image must have a plain filename."},
      {bitmap_skin("", "paper offset 250 0 size 51 10 end\n"), "Paper rectangle is outside the skin canvas."},
      {bitmap_skin("overlay default image \"over.png\""), "A referenced skin image is missing."},
      {bitmap_skin("", "button 1 image \"sub/x.png\" end\n"), "Skin image paths and control characters are not allowed."},
      {bitmap_skin("", "button 1 image \".\" end\n"), "Skin image must have a plain filename."},
      {bitmap_skin("", "switch 0 position 1 image \"pos.png\" end end\n"), "A referenced skin image is missing."},
      {model_and_image + "display size 100 20 digits 1 size 10 20 end end\n", "Skin image must have a plain filename."},
      {model_and_image + "display digits 1 size 10 20 end segment 'a' rect offset 0 0 size 1 1 end end\n",
       "Invalid annunciator dimensions."},
      {model_and_image + "display size 100 20 digits 1 size 10 20 end segments image \"seg.png\" alpha end end\n",
       "Alpha segment atlas does not match the display geometry."},
      {model_and_image + "display size 100 20 digits 1 size 10 20 end\n segments image \"seg.png\" alpha size 10 20 "
                         "segment 'a' color 1 1 1 end segment 'b' color 1 1 1 end end end\n",
       "Alpha segment atlas does not match the display geometry."},
  };
  skin_files files("refused");
  for (const refusal& c : cases) {
    validated v = validate_text(files, c.kml);
    EXPECT_FALSE(v.ok) << c.kml;
    EXPECT_EQ(v.text, c.message) << c.kml;
  }
}

// These are the accepted neighbours of the refused displays. Two alpha frames of 10 x 10 stack to
// 10 x 20, exactly the size of seg.png; a third segment would need a picture 30 high.
TEST(SkinValidate, AlphaAtlasAndOwnSegmentsPass) {
  skin_files files("alpha_ok");
  // One frame per defined segment, stacked vertically.
  const std::string alpha =
      "global model \"25\" image \"base.png\" end\n"
      "display size 100 20 digits 1 size 10 10 end\n"
      " segments image \"seg.png\" alpha size 10 10 segment 'a' color 1 1 1 end segment 'g' color 1 1 1 end end end\n";
  validated v = validate_text(files, alpha);
  EXPECT_TRUE(v.ok) << v.text;
  // Segments that carry their own rectangles need no segment picture.
  v = validate_text(files,
                    "global model \"25\" image \"base.png\" end\n"
                    "display size 100 20 digits 1 size 10 10 end segment 'a' rect offset 0 0 size 2 2 end end\n");
  EXPECT_TRUE(v.ok) << v.text;
  // A dot-matrix display needs neither digit cells nor segments.
  v = validate_text(files, "global model \"25\" image \"base.png\" end display size 100 20 matrix 22 2 size 100 20 end\n");
  EXPECT_TRUE(v.ok) << v.text;
}

TEST(SkinValidate, PathAndPictureFiles) {
  char text[256];
  EXPECT_FALSE(skin_validate("", nullptr, text, sizeof text));
  EXPECT_STREQ(text, "Invalid KML path.");
  // The length alone refuses this path: it gets the message of an empty path, whereas a path of
  // normal length with no file behind it is reported as an invalid definition.
  std::string long_path(4001, 'a');
  EXPECT_FALSE(skin_validate(long_path.c_str(), nullptr, text, sizeof text));
  EXPECT_STREQ(text, "Invalid KML path.");
  EXPECT_FALSE(skin_validate("/nonexistent/skin.kml", nullptr, text, sizeof text));
  EXPECT_STREQ(text, "Invalid KML definition.");

  skin_files files("pictures");
  struct picture_case {
    std::string bytes;
    const char* message;
  };
  // The header is 33 bytes: 8 of signature, 4 of length, 4 of type, 13 of data and 4 of checksum.
  // Cutting it to 32 makes the file unreadable, while all 33 pass with no pixel data after them.
  std::string header = png_header_bytes(300, 500);
  std::string bad_signature = header;
  bad_signature[1] = 'Q';
  // A null message marks a picture that must pass. The two padded files have 8388608 and 8388609
  // bytes, either side of 8 MiB; zeros after the header don't matter, only the file's size does.
  const picture_case cases[] = {
      {header.substr(0, 32), "Skin image is unreadable or exceeds 8 MiB."},
      {header, nullptr},
      {bad_signature, "Invalid PNG header or image dimensions exceed 4096."},
      {png_header_bytes(4097, 10), "Invalid PNG header or image dimensions exceed 4096."},
      {png_header_bytes(10, 0), "Invalid PNG header or image dimensions exceed 4096."},
      // 4096 x 4096 passes the header check, but 4096*4096*24 + 4096*8 is over 64 MiB.
      {png_header_bytes(4096, 4096), "Skin exceeds the 64 MiB decoded-image budget."},
      {header + std::string(8388608 - header.size(), '\0'), nullptr},
      {header + std::string(8388609 - header.size(), '\0'), "Skin image is unreadable or exceeds 8 MiB."},
  };
  for (const picture_case& c : cases) {
    std::string path = files.write("skin.kml", bitmap_skin());
    // The base picture is written directly because validate_text would replace it with a good one.
    files.write("base.png", c.bytes);
    files.png_header("seg.png", 10, 20);
    bool ok = skin_validate(path.c_str(), nullptr, text, sizeof text);
    if (c.message == nullptr) {
      EXPECT_TRUE(ok) << text;
    } else {
      EXPECT_FALSE(ok) << c.message;
      EXPECT_STREQ(text, c.message);
    }
  }
}

TEST(SkinValidate, BudgetCountsEveryPicture) {
  skin_files files("budget");
  // 1024 x 1024 costs 24 MiB + 8 KiB to check and 4 MiB as the base
  // picture; two of them fit, the third passes 64 MiB.
  files.png_header("big.png", 1024, 1024);
  files.png_header("seg.png", 10, 20);
  std::string two = "global model \"25\" image \"big.png\" overlay default image \"big.png\" end\n" + std::string(display_block);
  std::string path = files.write("skin.kml", two);
  char text[256];
  skin_check_t check;
  ASSERT_TRUE(skin_validate(path.c_str(), &check, text, sizeof text)) << text;
  EXPECT_EQ(check.decoded_bytes, 2 * (1048576u * 24 + 8192u) + 1048576u * 4 + 4960u + 8000u + 800u + 3528u);
  path = files.write("skin.kml", two + "button 1 image \"big.png\" end\n");
  // The same record is passed again while it still holds the values of the successful run, so the
  // empty model below shows that a failure clears it.
  EXPECT_FALSE(skin_validate(path.c_str(), &check, text, sizeof text));
  EXPECT_STREQ(text, "Skin exceeds the 64 MiB decoded-image budget.");
  EXPECT_STREQ(check.model, "");  // a failed check leaves the record cleared

  // The context starts ten bytes short of the budget. Adding 10 reaches it exactly and is allowed;
  // one byte more is refused and leaves the total where it was.
  skin_validate_ctx_t ctx{"x.kml", SKIN_IMAGE_BUDGET - 10, 0, 0, text, sizeof text};
  EXPECT_TRUE(skin_budget_add(&ctx, 10));
  EXPECT_FALSE(skin_budget_add(&ctx, 1));
  EXPECT_EQ(ctx.total, SKIN_IMAGE_BUDGET);
}

TEST(SkinValidate, ErrorTextIsBounded) {
  skin_files files("bounded");
  files.png_header("base.png", 300, 500);
  std::string path = files.write("skin.kml", "global model \"25\" end\n");
  // Eight bytes hold the seven letters of "Invalid" and the terminator, so the longer message is
  // cut but still ends properly.
  char text[8];
  memset(text, '#', sizeof text);
  EXPECT_FALSE(skin_validate(path.c_str(), nullptr, text, sizeof text));
  EXPECT_STREQ(text, "Invalid");
  memset(text, '#', sizeof text);
  // A size of 0 means nothing may be written, not even a terminator, so the # stays; a null buffer
  // is accepted with that size.
  EXPECT_FALSE(skin_validate(path.c_str(), nullptr, text, 0));
  EXPECT_EQ(text[0], '#');
  EXPECT_FALSE(skin_validate(path.c_str(), nullptr, nullptr, 0));
}

// A device name is matched without regard to case, on the part before the first dot with trailing
// spaces dropped, so "prn.tar.gz" and "AUX .png" are refused. It must match whole: "console.png",
// "com10.png" and a bare "lpt" pass, but "lpt0" does not. Separators, colons and control
// characters give the PATH result instead.
TEST(SkinImageName, OnlyPlainNamesInsideTheSkinFolder) {
  struct name_case {
    const char* name;
    skin_image_name_t result;
  };
  const name_case cases[] = {
      {"face.png", SKIN_IMAGE_NAME_OK},
      {"15c back.PNG", SKIN_IMAGE_NAME_OK},
      {"..png", SKIN_IMAGE_NAME_OK},
      {"console.png", SKIN_IMAGE_NAME_OK},
      {"com10.png", SKIN_IMAGE_NAME_OK},
      {"lpt", SKIN_IMAGE_NAME_OK},
      {"com", SKIN_IMAGE_NAME_OK},
      {"clock.png", SKIN_IMAGE_NAME_OK},
      {"clock$$", SKIN_IMAGE_NAME_OK},
      {"lpt0", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"COM0.png", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"CLOCK$", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"clock$.png", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"", SKIN_IMAGE_NAME_NOT_PLAIN},
      {".", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"..", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"...", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"face.png.", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"face.png ", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"CON", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"con.png", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"Nul", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"prn.tar.gz", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"AUX .png", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"COM1", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"com9.png", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"LPT5.PNG", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"com\xc2\xb9.png", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"CONOUT$", SKIN_IMAGE_NAME_NOT_PLAIN},
      {"/etc/passwd", SKIN_IMAGE_NAME_PATH},
      {"\\\\server\\share\\x.png", SKIN_IMAGE_NAME_PATH},
      {"C:x.png", SKIN_IMAGE_NAME_PATH},
      {"c:\\windows\\x.png", SKIN_IMAGE_NAME_PATH},
      {"../x.png", SKIN_IMAGE_NAME_PATH},
      {"..\\x.png", SKIN_IMAGE_NAME_PATH},
      {"sub/x.png", SKIN_IMAGE_NAME_PATH},
      {"x.png:stream", SKIN_IMAGE_NAME_PATH},
      {"x\ty.png", SKIN_IMAGE_NAME_PATH},
      {"x\x7f.png", SKIN_IMAGE_NAME_PATH},
  };
  for (const name_case& c : cases) EXPECT_EQ(skin_image_name_check(c.name), c.result) << c.name;
  // 240 characters is the longest name accepted, and a null name gets the same result as an empty
  // one.
  EXPECT_EQ(skin_image_name_check(std::string(240, 'a').c_str()), SKIN_IMAGE_NAME_OK);
  EXPECT_EQ(skin_image_name_check(std::string(241, 'a').c_str()), SKIN_IMAGE_NAME_NOT_PLAIN);
  EXPECT_EQ(skin_image_name_check(nullptr), SKIN_IMAGE_NAME_NOT_PLAIN);
}

TEST(SkinValidate, ImagePathTooLong) {
  char text[256];
  // The folder of the KML path (not the file itself) is joined with the name.
  std::string dir(3900, 'd');
  // The path is set two lines below, once the string it points into exists; that string has to
  // outlive the calls.
  skin_validate_ctx_t ctx{nullptr, 0, 0, 0, text, sizeof text};
  std::string kml = dir + "/skin.kml";
  ctx.kml_path = kml.c_str();
  // The joined path has 3900 + 1 + 195 = 4096 characters and is refused. With 194 it has 4095,
  // passes the length check and fails only because no such file exists. Both names are under the
  // 240 limit, so the name check isn't what refuses them.
  EXPECT_FALSE(skin_check_image(&ctx, std::string(195, 'n').c_str(), nullptr));
  EXPECT_STREQ(text, "Skin image path is too long.");
  EXPECT_FALSE(skin_check_image(&ctx, std::string(194, 'n').c_str(), nullptr));
  EXPECT_STREQ(text, "A referenced skin image is missing.");
}

}  // namespace

// The definition path swaps the faceplates folder for its sibling calculators and uses the model
// as both folder and file name. That is why the model is what gets checked: "aux" is refused even
// though its KML path is harmless, while "com10" passes because only one digit after com makes a
// device name.
TEST(SkinCatalog, FaceplateDefinitionPathRefusesDeviceModelIds) {
  struct row_t {
    const char* kml;
    const char* model;
    const char* expected;  // none: no faceplate definition path
  } rows[] = {
      {"/v/faceplates/41c/41c.kml", "41c", "/v/calculators/41c/41c.vcd"},
      {"/v/faceplates/com10/com10.kml", "com10", "/v/calculators/com10/com10.vcd"},
      {"/v/faceplates/con/con.kml", "con", nullptr},
      {"/v/faceplates/nul/nul.kml", "nul", nullptr},
      {"/v/faceplates/a/a.kml", "aux", nullptr},
      {"/v/faceplates/a/a.kml", "prn", nullptr},
      {"/v/faceplates/a/a.kml", "com1", nullptr},
      {"/v/faceplates/a/a.kml", "lpt1", nullptr},
      {"/v/faceplates/a/a.kml", "com0", nullptr},
      {"/v/faceplate-pacs/p/b/a.kml", "lpt0", nullptr},
  };
  for (const row_t& r : rows) {
    char out[512];
    bool ok = faceplate_definition_path(r.kml, r.model, out, sizeof out);
    EXPECT_EQ(ok, r.expected != nullptr) << r.model;
    // The output is compared only when a path is expected; for a refused model the test relies on
    // the return value alone.
    if (r.expected) {
      EXPECT_STREQ(out, r.expected) << r.model;
    }
  }
}
