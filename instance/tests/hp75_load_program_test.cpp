// Load Program's refusals before it types anything into the HP-75.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "hpil/lif/hp75_files.h"
#include "hpil/lif/tests/lif_test_volume.h"
#include "instance/calc.h"
#include "instance/hp75_load_program.h"
#include "instance/testsupport/hp75_test_calc.h"

namespace {

// Hands hp75_load_programs work it must turn down, and checks both the -1 it returns and the exact
// message. The first two tests build their lists by hand with files_t, which holds one file in its
// own array; the last parses a small LIF volume, so that the load gets as far as making a loader
// image. Within a test the calculator is shared by the calls, so a link attached for one case has
// to be detached before a case that should fail for another reason.
struct files_t {
  hp75_file_t files[2] = {};
  hp75_file_list_t list = {};
  files_t(char letter, bool chosen) {
    snprintf(files[0].name, sizeof files[0].name, "WORK");
    files[0].letter = letter;
    files[0].chosen = chosen;
    // The list points into this same object, so a copy of a files_t would still refer to the
    // original's array. Nothing here is on the heap, and the list is not to be freed.
    list.files = files;
    list.count = 1;
    list.capacity = 2;
  }
};

TEST(Hp75LoadProgram, RefusesBeforeTyping) {
  hp75_test_calc_t t("hp75_load");
  ASSERT_TRUE(t.m);
  const char* link = "The HP-75's loop goes out to an HP-IL link (Virtual HP-IL or the PIL-Box): disconnect it, then load.";
  struct row_t {
    const char* what;
    bool calc, attached;
    char letter;
    bool chosen;
    const char* message;
  } rows[] = {
      {"no calculator", false, false, 'B', true, "Load Program is for the HP-75."},
      {"nothing chosen", true, false, 'B', false, "No file was chosen."},
      {"a link takes the loop", true, true, 'B', true, link},
  };
  for (const row_t& r : rows) {
    files_t f(r.letter, r.chosen);
    hpil_frame_callback_t link_fn = [](void*, hpil_frame_t) { return true; };
    // A null callback detaches, so a row without a link does not inherit one from the row before.
    hp75_port_attach(t.m, r.attached ? link_fn : nullptr, nullptr);
    char message[400] = "";
    EXPECT_EQ(hp75_load_programs(r.calc ? t.calc : nullptr, &f.list, nullptr, message, sizeof message), -1) << r.what;
    EXPECT_STREQ(message, r.message) << r.what;
  }
  hp75_port_attach(t.m, nullptr, nullptr);

  char message[400];
  EXPECT_EQ(hp75_load_programs(t.calc, nullptr, nullptr, message, sizeof message), -1);
  EXPECT_STREQ(message, "Load Program is for the HP-75.");
  // A selection that leaves the chosen file out chooses nothing.
  files_t f('B', true);
  // One byte per file in the list: the 0 leaves file 0 out although its own chosen flag is set.
  uint8_t none[1] = {0};
  EXPECT_EQ(hp75_load_programs(t.calc, &f.list, none, message, sizeof message), -1);
  EXPECT_STREQ(message, "No file was chosen.");
}

// A listing is typed, not copied over the loop: an attached link does not
// refuse it (this firmware never shows the prompt, so the HP-75 is busy).
TEST(Hp75LoadProgram, AListingIgnoresTheLink) {
  hp75_test_calc_t t("hp75_listing");
  ASSERT_TRUE(t.m);
  files_t f(0, true);
  char line[] = "10 PRINT 1";
  char* lines[] = {line};
  // The lines are borrowed from local arrays, which must outlive the load.
  f.files[0].lines = lines;
  f.files[0].line_count = 1;
  hp75_port_attach(t.m, [](void*, hpil_frame_t) { return true; }, nullptr);
  char message[400];
  EXPECT_EQ(hp75_load_programs(t.calc, &f.list, nullptr, message, sizeof message), -1);
  // Getting the busy message instead of the one about the link shows that the link was passed
  // over.
  EXPECT_STREQ(message, "The HP-75 is busy: stop it with ATTN, then load again.");
  hp75_port_attach(t.m, nullptr, nullptr);
}

}  // namespace

namespace {

// The loader's image is made in the temporary folder and goes again when
// the load fails after it was written.
TEST(Hp75LoadProgram, TheLoaderImageIsDeletedWhenTheLoadFails) {
  hp75_test_calc_t t("hp75_loader_image");
  ASSERT_TRUE(t.m);
  lif_test_volume_t v = lif_test_volume(64);
  // An 18-byte header, then 20 bytes of 0x55: 38 in all. Byte 2 holds that 20, and the
  // blank-padded name fills bytes 10 to 17.
  std::vector<uint8_t> basic(38, 0x55);
  memset(basic.data(), 0, 18);
  basic[0] = 'B';
  basic[2] = 20;
  memset(basic.data() + 10, ' ', 8);
  memcpy(basic.data() + 10, "GOOD", 4);
  lif_test_entry(v, 0, "GOOD", 0xE088, 4, 1);
  // The directory entry puts the file at sector 4, which is byte 4 * 256 = 1024.
  memcpy(v.at(4 * 256), basic.data(), basic.size());
  hp75_file_list_t list = {};
  char message[400];
  ASSERT_TRUE(hp75_parse_file(v.bytes.data(), v.bytes.size(), "two.lif", &list, message, sizeof message)) << message;
  ASSERT_EQ(list.count, 1);

  std::filesystem::path folder = t.dir / "temp";
  std::filesystem::create_directories(folder);
  const char* saved = getenv("TMPDIR");
  // Copied now, because changing the environment can invalidate the pointer from getenv.
  // Afterwards that pointer only tells whether the variable was set.
  std::string previous = saved ? saved : "";
  hp75_test_set_env("TMPDIR", folder.string().c_str());
  EXPECT_EQ(hp75_load_programs(t.calc, &list, nullptr, message, sizeof message), -1);
  EXPECT_STREQ(message, "The HP-75 is busy: stop it with ATTN, then load again.");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // The failed load also leaves no loader device on the loop.
  EXPECT_EQ(t.m->hpil_devices[HP75_LOOP_LOADER].ops, nullptr);
  hp75_test_set_env("TMPDIR", saved ? previous.c_str() : nullptr);
  hp75_file_list_free(&list);
}

}  // namespace
