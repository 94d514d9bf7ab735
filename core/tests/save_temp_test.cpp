/*
 * Checks saving through a temporary file that is moved over its target, along with the small file
 * helpers beside it. Each test works in its own scratch folder and compares both the file contents
 * and the full list of names, so a leftover temporary shows up as an extra entry. The low-level
 * path is save_temp_open, writes to the stream, then save_temp_commit, which either moves the file
 * into place or discards it; save_file_atomic does all of this in one call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/util/platform_file.h"
#include "core/util/save_temp.h"

namespace fs = std::filesystem;

namespace {

struct SaveTemp : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time apart.
    dir = fs::temp_directory_path() /
          ("vl-save-test-" + std::to_string(platform_process_id()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so remains of an interrupted run are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) { return (dir / name).string(); }
  void write(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  std::string read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::vector<std::string> names() {
    std::vector<std::string> r;
    for (auto& e : fs::directory_iterator(dir)) r.push_back(e.path().filename().string());
    // Directory iteration has no defined order; sorting makes the list comparable.
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST_F(SaveTemp, AtomicSaveReplacesTheTarget) {
  std::string t = path("doc.bin");
  write(t, "old contents");
  EXPECT_TRUE(save_file_atomic(t.c_str(), "new", 3));
  EXPECT_EQ(read(t), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"doc.bin"});
  std::string empty = path("empty.bin");
  // A null buffer is accepted when the length is 0 and creates an empty file; with a length of 2,
  // below, it is refused and the target keeps its contents.
  EXPECT_TRUE(save_file_atomic(empty.c_str(), nullptr, 0));
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(fs::file_size(empty), 0u);
  EXPECT_FALSE(save_file_atomic("", "x", 1));
  EXPECT_FALSE(save_file_atomic(nullptr, "x", 1));
  EXPECT_FALSE(save_file_atomic(t.c_str(), nullptr, 2));
  EXPECT_EQ(read(t), "new");
}

TEST_F(SaveTemp, FailedCommitsLeaveTargetAndNoTemporary) {
  std::string t = path("doc.bin");
  write(t, "keep");
  save_temp_t s;
  ASSERT_TRUE(save_temp_open(&s, t.c_str()));
  fputs("replacement", s.stream);
  // Passing false discards the temporary even though the writes succeeded.
  EXPECT_FALSE(save_temp_commit(&s, t.c_str(), false));
  ASSERT_TRUE(save_temp_open(&s, t.c_str()));
  fputs("replacement", s.stream);
  // Set by hand to act as an earlier write error: the commit must then fail although the caller
  // asks for it with true.
  s.write_failed = 1;
  EXPECT_FALSE(save_temp_commit(&s, t.c_str(), true));
  // The move fails when the target is a directory.
  std::string d = path("folder");
  fs::create_directory(d);
  // Makes the folder non-empty, so no rename can replace it.
  fs::create_directory(d + "/inner");
  ASSERT_TRUE(save_temp_open(&s, d.c_str()));
  EXPECT_FALSE(save_temp_commit(&s, d.c_str(), true));
  EXPECT_EQ(read(t), "keep");
  EXPECT_EQ(names(), (std::vector<std::string>{"doc.bin", "folder"}));
  // A folder that does not exist: nothing to open.
  std::string missing = path("none/doc.bin");
  EXPECT_FALSE(save_temp_open(&s, missing.c_str()));
  EXPECT_FALSE(save_file_atomic(missing.c_str(), "x", 1));
}

TEST_F(SaveTemp, GivesUpAfter32TakenNames) {
  std::string t = path("doc.bin");
  save_temp_t s;
  ASSERT_TRUE(save_temp_open(&s, t.c_str()));
  std::string first = s.path;
  // Discards the temporary, so only its name, and with it the current counter value, is kept.
  save_temp_commit(&s, t.c_str(), false);
  // The counter is the number after the last '-'; the next 32 names are taken.
  size_t dash = first.rfind('-');
  unsigned n = (unsigned)std::stoul(first.substr(dash + 1));
  // If the first name ended in 5, this creates the names ending in 6 to 37, exactly the 32 that
  // the next open will try.
  for (unsigned i = 1; i <= 32; i++) write(first.substr(0, dash + 1) + std::to_string(n + i), "");
  EXPECT_FALSE(save_temp_open(&s, t.c_str()));
  // Only the 32 blocking files are there: the failed open added nothing.
  EXPECT_EQ(names().size(), 32u);
  EXPECT_FALSE(fs::exists(t));
  // The counter moved on: the next open works again.
  ASSERT_TRUE(save_temp_open(&s, t.c_str()));
  EXPECT_TRUE(save_temp_commit(&s, t.c_str(), true));
  EXPECT_TRUE(fs::exists(t));
}

TEST_F(SaveTemp, OverlongTemporaryNameFails) {
  // The file name alone is as long as SAVE_TEMP_PATH_MAX, so with the folder and the temporary
  // suffix added it cannot fit.
  std::string t = path(std::string(SAVE_TEMP_PATH_MAX, 'n').c_str());
  save_temp_t s;
  EXPECT_FALSE(save_temp_open(&s, t.c_str()));
}

TEST_F(SaveTemp, FileMatchesBuffer) {
  std::string f = path("f.bin");
  std::string bytes(20000, 'q');
  bytes[12345] = 'r';
  write(f, bytes);
  EXPECT_TRUE(file_matches_buffer(f.c_str(), bytes.data(), bytes.size()));
  EXPECT_FALSE(file_matches_buffer(f.c_str(), bytes.data(), bytes.size() - 1));  // file one byte longer
  std::string other = bytes;
  // Changes the very last byte, so the comparison has to run to the end of the file.
  other[19999] = 'x';
  EXPECT_FALSE(file_matches_buffer(f.c_str(), other.data(), other.size()));
  other = bytes + "z";
  EXPECT_FALSE(file_matches_buffer(f.c_str(), other.data(), other.size()));
  // A missing file does not count as equal to an empty buffer.
  EXPECT_FALSE(file_matches_buffer(path("none").c_str(), "", 0));
  EXPECT_TRUE(is_regular_file(f.c_str()));
  EXPECT_FALSE(is_directory(f.c_str()));
  EXPECT_TRUE(is_directory(dir.string().c_str()));
  EXPECT_TRUE(make_directory(path("sub").c_str()));
  EXPECT_FALSE(make_directory(path("sub").c_str()));
}

TEST_F(SaveTemp, MaterializeCreatesOnceAndNeverReplaces) {
  char* created[MATERIALIZE_CREATED_MAX];
  int count = 0;
  // Portable code joins with '\'; the POSIX side turns it into '/'.
  std::string d = dir.string(), sep = "\\";
  EXPECT_TRUE(materialize_file(d.c_str(), sep.c_str(), "a.txt", "abc", 3, created, &count));
  ASSERT_EQ(count, 1);
  // The list keeps the path as it was joined, backslash included, although the file itself is
  // found under the native path.
  EXPECT_EQ(std::string(created[0]), d + sep + "a.txt");
  EXPECT_EQ(read(path("a.txt")), "abc");
  // Already there with the same bytes: true, the list unchanged.
  EXPECT_TRUE(materialize_file(d.c_str(), sep.c_str(), "a.txt", "abc", 3, created, &count));
  EXPECT_EQ(count, 1);
  // Different bytes in an existing file: refused, the file untouched.
  EXPECT_FALSE(materialize_file(d.c_str(), sep.c_str(), "a.txt", "xyz", 3, created, &count));
  EXPECT_EQ(read(path("a.txt")), "abc");
  EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});
  // The recorded paths are heap strings that belong to the caller.
  for (int i = 0; i < count; i++) free(created[i]);
}

TEST_F(SaveTemp, MaterializeUndoesAFileItCannotList) {
  char* created[MATERIALIZE_CREATED_MAX] = {};
  // With no room to record the new file, the call must fail and remove it again, since the caller
  // could not clean up a file it was never told about.
  int count = MATERIALIZE_CREATED_MAX;  // the list is full
  std::string d = dir.string();
  EXPECT_FALSE(materialize_file(d.c_str(), "/", "b.txt", "b", 1, created, &count));
  EXPECT_EQ(count, MATERIALIZE_CREATED_MAX);
  EXPECT_TRUE(names().empty());
  std::string long_name(4200, 'x');
  // The list has room again, so this failure is due to the length of the name.
  count = 0;
  EXPECT_FALSE(materialize_file(d.c_str(), "/", long_name.c_str(), "b", 1, created, &count));
}

}  // namespace
