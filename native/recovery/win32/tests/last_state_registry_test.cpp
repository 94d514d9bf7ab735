// The LastState values in the registry: what the store writes, and which
// stored values it takes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "native/recovery/win32/last_state_registry.h"

namespace {

// This is the real key of the current user, so the tests touch only the values of the model name
// vltest.
const wchar_t* const KEY = L"Software\\VantrelPlus\\LastState";

// Works on the key from both sides: through the store under test, and through a handle of its own
// that can plant values the store would not write.
struct LastStateRegistry : ::testing::Test {
  const last_state_store_t* store = last_state_registry();
  HKEY key = nullptr;
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Values left by an interrupted run are removed before the test as well as after it. Deleting
    // a missing value does no harm.
    TearDownValues();
  }
  void TearDownValues() {
    RegDeleteValueW(key, L"vltest");
    RegDeleteValueW(key, L"vltest.selected");
  }
  void TearDown() override {
    TearDownValues();
    RegCloseKey(key);
  }
  // Writes a value of any type and size, bypassing the store.
  void raw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, (const BYTE*)data, size), ERROR_SUCCESS);
  }
  // The buffer is used only when the read succeeded; on -1 the text is set empty.
  int read(std::string* text) {
    char buf[4096];
    int n = store->read_path(store->data, "vltest", buf, sizeof buf);
    *text = n >= 0 ? buf : "";
    return n;
  }
};

TEST_F(LastStateRegistry, WritesTheTextAndTheTime) {
  std::string text;
  EXPECT_EQ(read(&text), -1) << "missing";
  // The accented letter is two bytes in UTF-8 but one UTF-16 unit, so the path is 16 units and the
  // terminator makes 17, or 34 bytes.
  ASSERT_TRUE(store->write_path(store->data, "vltest", "C:\\states\\s\xC3\xA9.vst"));
  EXPECT_EQ(read(&text), 17 * 2) << "UTF-16 with its terminator";
  EXPECT_EQ(text, "C:\\states\\s\xC3\xA9.vst");
  uint64_t t = 0;
  EXPECT_FALSE(store->read_selected(store->data, "vltest", &t));
  ASSERT_TRUE(store->write_selected(store->data, "vltest", 0x01D9000011112222ull));
  ASSERT_TRUE(store->read_selected(store->data, "vltest", &t));
  EXPECT_EQ(t, 0x01D9000011112222ull);
  store->remove_selected(store->data, "vltest");
  EXPECT_FALSE(store->read_selected(store->data, "vltest", &t));
}

TEST_F(LastStateRegistry, ValuesOfAnotherKindOrSize) {
  std::string text;
  // Two bytes pass the minimum size, so this is a present but empty text: the count is 2, not the
  // -1 of a missing value.
  raw(L"vltest", REG_SZ, L"", 2);  // the terminator alone
  EXPECT_EQ(read(&text), 2);
  EXPECT_EQ(text, "");
  // Three bytes would be long enough, so it is the type alone that refuses this value.
  raw(L"vltest", REG_BINARY, "abc", 3);
  EXPECT_EQ(read(&text), -1);
  uint64_t t = 0;
  // Seven bytes have the right type but the wrong size; the DWORD below has neither right.
  const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
  raw(L"vltest.selected", REG_BINARY, seven, 7);
  EXPECT_FALSE(store->read_selected(store->data, "vltest", &t));
  DWORD dword = 5;
  raw(L"vltest.selected", REG_DWORD, &dword, 4);
  EXPECT_FALSE(store->read_selected(store->data, "vltest", &t));
  // The bytes are taken in memory order, lowest first, so the leading 1 ends up as the lowest byte
  // of the number.
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  raw(L"vltest.selected", REG_BINARY, eight, 8);
  ASSERT_TRUE(store->read_selected(store->data, "vltest", &t));
  EXPECT_EQ(t, 0x0807060504030201ull);
}

// The whole record through the store: the path is made full, the time set.
TEST_F(LastStateRegistry, SavedStateComesBackAsTheCandidate) {
  // Installing returns the store that was there before, which is put back at the end.
  const last_state_store_t* before = last_state_store_install(store);
  ASSERT_TRUE(last_state_save("vltest", "C:\\states\\one.vst"));
  char path[LAST_STATE_PATH_MAX];
  // Starts at 1 so that the 0 expected below must have been written by the call.
  uint64_t floor = 1;
  ASSERT_TRUE(last_state_candidate("vltest", nullptr, path, sizeof path, &floor));
  EXPECT_STREQ(path, "C:\\states\\one.vst");
  EXPECT_EQ(floor, 0u) << "no reset: its own last-write time counts";
  uint64_t reset = 0;
  ASSERT_TRUE(store->read_selected(store->data, "vltest", &reset));
  // A reset one step before the chosen time lets the candidate through, and the floor becomes the
  // chosen time itself. With the two times equal it is refused: the choice must be strictly later
  // than the reset.
  reset -= 1;
  EXPECT_TRUE(last_state_candidate("vltest", &reset, path, sizeof path, &floor));
  EXPECT_EQ(floor, reset + 1);
  reset += 1;
  EXPECT_FALSE(last_state_candidate("vltest", &reset, path, sizeof path, &floor)) << "not chosen after the reset";
  last_state_store_install(before);
}

}  // namespace
