// The settings record's bytes, its validation and the settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "native/settings.h"
#include "native/tests/native_test_files.h"

namespace {

// Records are compared as encoded bytes, which is the form the file has, so one comparison covers
// all stored fields.
std::vector<uint8_t> record_bytes(const settings_t& s) {
  std::vector<uint8_t> b(SETTINGS_RECORD_SIZE);
  settings_encode(&s, b.data());
  return b;
}

// Works on a copy and gives it a check that matches its present fields, whether these are valid or
// not.
settings_t with_check(settings_t s) {
  s.check = settings_check_value(&s);
  return s;
}

TEST(Settings, DefaultRecordBytes) {
  settings_t d = settings_defaults();
  EXPECT_EQ(d.check, 0x542C5415u);
  EXPECT_EQ(settings_check_value(&d), 0x542C5415u);
  EXPECT_TRUE(settings_valid(&d));
  // Numbers are stored lowest byte first: the check 0x542C5415 stands as 0x15, 0x54, 0x2C, 0x54
  // from byte 16 on.
  const std::vector<uint8_t> expected = {'S', 'W', 'L', 'V', 2, 0, 0, 0, 0x60, 0, 0, 0,
                                         0,   0,   0,   0,   0x15, 0x54, 0x2C, 0x54, 0, 0, 0, 0};
  EXPECT_EQ(record_bytes(d), expected);
  settings_t back;
  settings_decode(expected.data(), &back);
  // Decoding and encoding again must give the same 24 bytes, so no field is lost on the way.
  EXPECT_EQ(record_bytes(back), expected);
}

TEST(Settings, ValidationRefusals) {
  struct row_t {
    const char* what;
    // Makes one field wrong in a default record. The lambdas capture nothing, so they convert to
    // plain function pointers.
    void (*change)(settings_t*);
  };
  const row_t rows[] = {
      {"both resume bits", [](settings_t* s) { s->flags |= 0x300; }},
      {"bit 0x80", [](settings_t* s) { s->flags |= 0x80; }},
      {"bit 0x2000", [](settings_t* s) { s->flags |= 0x2000; }},
      {"dialect 4", [](settings_t* s) { s->dialect = 4; }},
      {"scaling 3", [](settings_t* s) { s->scaling = 3; }},
      {"version 1", [](settings_t* s) { s->version = 1; }},
      {"magic", [](settings_t* s) { s->magic ^= 1; }},
  };
  for (const row_t& r : rows) {
    settings_t s = settings_defaults();
    r.change(&s);
    // Here the record could be refused for its old check alone. The second test, after the check
    // is renewed, proves that the changed field itself is refused.
    EXPECT_FALSE(settings_valid(&s)) << r.what << " with the stale check";
    s = with_check(s);
    EXPECT_FALSE(settings_valid(&s)) << r.what << " with a matching check";
  }
  settings_t ok = settings_defaults();
  // The other side of the limits: the highest dialect and scaling accepted, with every valid flag
  // except one of the two resume choices, which exclude each other. After that a wrong check alone
  // is enough for a refusal.
  ok.flags = SETTINGS_VALID_FLAGS & ~SETTINGS_ALWAYS_NEW;
  ok.dialect = 3;
  ok.scaling = 2;
  ok = with_check(ok);
  EXPECT_TRUE(settings_valid(&ok));
  ok.check ^= 0x100;
  EXPECT_FALSE(settings_valid(&ok));
}

TEST(Settings, FileReadingAcceptsOnlyOneExactRecord) {
  test_folder_t dir("settings");
  std::string path = dir.path("settings-v1.bin");
  settings_t out = {};
  // A file that isn't there gets a result of its own, distinct from one that can't be used.
  EXPECT_EQ(settings_read_file(path.c_str(), &out), SETTINGS_FILE_MISSING);

  std::vector<uint8_t> good = record_bytes(settings_defaults());
  struct row_t {
    const char* what;
    std::vector<uint8_t> bytes;
    settings_read_t result;
  };
  // One byte too many and one too few show that the size must be exactly 24; a good record at the
  // start of a longer file is not accepted.
  std::vector<uint8_t> long_file = good, short_file = good, flipped = good;
  long_file.push_back(0);
  short_file.pop_back();
  flipped[9] ^= 0x01;  // flags 0x61: a valid bit, but the check no longer matches
  const row_t rows[] = {
      {"the default record", good, SETTINGS_FILE_GOOD},
      {"25 bytes", long_file, SETTINGS_FILE_BAD},
      {"23 bytes", short_file, SETTINGS_FILE_BAD},
      {"a flipped bit", flipped, SETTINGS_FILE_BAD},
      {"empty", {}, SETTINGS_FILE_BAD},
  };
  for (const row_t& r : rows) {
    ASSERT_TRUE(write_test_file(path, r.bytes)) << r.what;
    settings_t got = {};
    // A marker that no good record here contains. If it is still there after a refused read, the
    // reader didn't write to the caller's record.
    got.flags = 0xdead;
    EXPECT_EQ(settings_read_file(path.c_str(), &got), r.result) << r.what;
    if (r.result == SETTINGS_FILE_GOOD)
      EXPECT_EQ(record_bytes(got), good) << r.what;
    else
      EXPECT_EQ(got.flags, 0xdeadu) << r.what << ": the record is left alone";
    EXPECT_EQ(read_test_file(path), r.bytes) << r.what << ": the file is left alone";
  }
}

TEST(Settings, UnreadableFileWarningNamesTheFile) {
  char text[600];
  settings_unreadable_text("C:\\Users\\u\\AppData\\Roaming\\VantrelPlus\\settings-v1.bin", text, sizeof text);
  EXPECT_STREQ(text,
               "The saved settings could not be read. Defaults will be used; the file is preserved until you save "
               "Settings.\n\nSettings file: C:\\Users\\u\\AppData\\Roaming\\VantrelPlus\\settings-v1.bin");
}

TEST(Settings, WriteRefreshesTheCheckAndRefusesInvalidRecords) {
  test_folder_t dir("settings-write");
  std::string path = dir.path("settings-v1.bin");
  settings_t s = settings_defaults();
  s.flags |= SETTINGS_BLUE_PRINT;  // stale check: the writer computes a new one
  ASSERT_TRUE(settings_write(path.c_str(), &s));
  settings_t back;
  ASSERT_EQ(settings_read_file(path.c_str(), &back), SETTINGS_FILE_GOOD);
  // 0x60 are the default flags; the write kept them and added blue print.
  EXPECT_EQ(back.flags, 0x60u | SETTINGS_BLUE_PRINT);

  // Toggling the bit back gives the default file again, byte for byte.
  back.flags ^= SETTINGS_BLUE_PRINT;
  ASSERT_TRUE(settings_write(path.c_str(), &back));
  EXPECT_EQ(read_test_file(path), record_bytes(settings_defaults()));

  settings_t bad = settings_defaults();
  // Both resume choices together make the record invalid. The write has to be refused before the
  // file is touched, so the default record from the last good write must still be there.
  bad.flags |= SETTINGS_ALWAYS_RESUME | SETTINGS_ALWAYS_NEW;
  EXPECT_FALSE(settings_write(path.c_str(), &bad));
  EXPECT_EQ(read_test_file(path), record_bytes(settings_defaults()));
  // back is a valid record, so only the folder can be the cause: the writer doesn't create missing
  // folders.
  EXPECT_FALSE(settings_write(dir.path("missing-folder/settings-v1.bin").c_str(), &back));
}

TEST(Settings, DataFolderFromTheVariable) {
  test_folder_t dir("appdata");
  char out[SETTINGS_PATH_MAX];
  // The first call finds no VantrelPlus folder and makes it; the second finds it there and must
  // succeed too.
  ASSERT_TRUE(data_folder_from_value(dir.path("").c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), dir.path("") + "\\VantrelPlus");
  ASSERT_TRUE(data_folder_from_value(dir.path("").c_str(), out, sizeof out)) << "an existing folder is fine";

  EXPECT_FALSE(data_folder_from_value("", out, sizeof out));
  EXPECT_FALSE(data_folder_from_value(nullptr, out, sizeof out));
  // The backslash and the folder name add 12 characters, and 4084 + 12 = 4096 is one too many.
  std::string long_value(4084, 'x');  // the folder name would pass 4095 characters
  EXPECT_FALSE(data_folder_from_value(long_value.c_str(), out, sizeof out));
  // A refusal leaves an empty path, not the one from the earlier success.
  EXPECT_STREQ(out, "");
  // Only the last folder is made; its parent has to exist.
  EXPECT_FALSE(data_folder_from_value(dir.path("no/such/parent").c_str(), out, sizeof out));
}

}  // namespace

namespace {

// A writer's change becomes active only when the settings file took it.
TEST(Settings, ChangesBecomeActiveOnlyAfterASuccessfulWrite) {
  const char* old = getenv("APPDATA");
  // Copied at once, because the pointer from getenv may not outlive the changes to the environment
  // below.
  std::string saved = old ? old : "";
  settings_t before = settings_active;
  test_folder_t dir("commit");

  // Nothing creates this folder, so the data folder has no parent and the write must fail.
  set_test_appdata(dir.path("missing"));  // the data folder cannot be made there
  settings_active = settings_defaults();
  // Passing false sets the text preview flag and passing true, further down, clears it.
  settings_card_preview_saved(false);
  EXPECT_EQ(settings_active.flags & SETTINGS_CARD_PREVIEWS_TEXT, 0u) << "the write failed: nothing changed";

  set_test_appdata(dir.path(""));
  settings_card_preview_saved(false);
  EXPECT_NE(settings_active.flags & SETTINGS_CARD_PREVIEWS_TEXT, 0u);
  EXPECT_TRUE(settings_valid(&settings_active));
  settings_t stored;
  ASSERT_EQ(settings_read_file(dir.path("VantrelPlus/settings-v1.bin").c_str(), &stored), SETTINGS_FILE_GOOD);
  // The file and the active settings have to agree after a successful write.
  EXPECT_EQ(stored.flags, settings_active.flags);
  settings_card_preview_saved(true);
  ASSERT_EQ(settings_read_file(dir.path("VantrelPlus/settings-v1.bin").c_str(), &stored), SETTINGS_FILE_GOOD);
  // With the flag cleared again the file equals the default record in every byte, the check
  // included.
  EXPECT_EQ(record_bytes(stored), record_bytes(settings_defaults()));

  // The environment variable and the active settings are shared by the whole process, so both are
  // put back for the tests that follow.
  set_test_appdata(saved);
  settings_active = before;
}

}  // namespace
