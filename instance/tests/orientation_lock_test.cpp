// The orientation lock per model through the settings store: a fake store
// here, the registry under Windows.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "instance/calc.h"
#include "instance/face_skin/skin_state.h"
#include "instance/orientation_lock.h"
#include "instance/settings_store.h"
#include "instance/tests/face_skin_fixture.h"
#include "instance/testsupport/fake_settings_store.h"
#ifdef _WIN32
#include "instance/win32/settings_store_win32.h"
#endif

namespace {

// Checks how the stored letter for a model is read, saved, forgotten and applied to a calculator's
// face. The functions under test reach storage through whichever table is installed, so a test
// puts its own in place with a scope object before calling them. An entry is found by the lock's
// key together with the model name. Letters other than P and L count as no lock, and saving one
// removes the entry.
std::string& lock_at(fake_store_t& store, const char* model) { return store.at(orientation_lock_key, model); }

TEST(OrientationLock, ReadsOnlyLandscapeAndPortrait) {
  fake_store_t store;
  store_scope_t scope(&store.table);
  struct {
    const char* value;
    // The first letter decides for values of up to three characters, so "Pxx" reads as P. The four
    // characters of "Land" read as no lock although they begin with L. Case matters.
    char lock;
  } rows[] = {{"P", 'P'}, {"L", 'L'}, {"x", 0}, {"p", 0}, {"", 0}, {"Px", 'P'}, {"Pxx", 'P'}, {"Land", 0}};
  for (const auto& r : rows) {
    lock_at(store, "15c") = r.value;
    EXPECT_EQ(orientation_lock_read("15c"), r.lock) << r.value;
  }
  EXPECT_EQ(orientation_lock_read("16c"), 0) << "no value";
  EXPECT_EQ(orientation_lock_read(""), 0);
}

TEST(OrientationLock, SavesAndForgets) {
  fake_store_t store;
  store_scope_t scope(&store.table);
  ASSERT_TRUE(orientation_lock_save("15c", 'L'));
  EXPECT_EQ(lock_at(store, "15c"), "L");
  EXPECT_EQ(orientation_lock_read("15c"), 'L');
  for (int letter : {0, (int)'X'}) {
    // A fresh P is saved on each pass, so there is an entry for the next save to remove.
    ASSERT_TRUE(orientation_lock_save("15c", 'P'));
    ASSERT_TRUE(orientation_lock_save("15c", letter));
    // Looks in values directly, because lock_at makes an entry that is missing.
    EXPECT_EQ(store.values.count(std::string(orientation_lock_key) + "|15c"), 0u) << letter;
  }
  settings_store_install(nullptr);
  EXPECT_FALSE(orientation_lock_save("15c", 'L')) << "nowhere to keep it";
  EXPECT_EQ(orientation_lock_read("15c"), 0);
}

TEST(OrientationLock, SetStoresOnlyLetters) {
  calc_t* calc = calc_alloc();
  ASSERT_NE(calc, nullptr);
  struct {
    int letter;
    char stored;
  } rows[] = {{'L', 'L'}, {'P', 'P'}, {'X', 0}, {'l', 0}, {0, 0}};
  for (const auto& r : rows) {
    // Starting from L tells a cleared lock from one left unchanged: X after L must give 0, not L.
    set_orientation_lock(calc, 'L');
    set_orientation_lock(calc, r.letter);
    EXPECT_EQ(calc->orientation_lock, r.stored) << r.letter;
  }
  set_orientation_lock(nullptr, 'L');
  calc_free(calc);
}

TEST(OrientationLock, TheStoredLetterTurnsAFacePair) {
  fake_store_t store;
  store_scope_t scope(&store.table);
  const struct {
    const char* value;
    char lock, shown;
  } rows[] = {{"P", 'P', 'P'}, {"x", 0, 'L'}, {"L", 'L', 'L'}};
  for (const auto& r : rows) {
    pair_calc_t p;  // portrait 300 x 400, landscape 400 x 300, model "x"
    // At 400 x 300 the landscape face is the one shown without a lock, so only P changes the
    // outcome.
    ASSERT_TRUE(set_skin_size(p.calc, 400, 300));
    lock_at(store, "x") = r.value;
    orientation_lock_load(p.calc);
    EXPECT_EQ(p.calc->orientation_lock, r.lock) << r.value;
    EXPECT_EQ(skin_orientation(p.calc), r.shown) << r.value;
  }
}

#ifdef _WIN32
TEST(OrientationLock, RegistryRoundTrip) {
  store_scope_t scope(settings_store_registry());
  // A name no real model has, so a user's own lock is not overwritten; the save with 0 removes it
  // again.
  const char* model = "vl-test-orientation";
  ASSERT_TRUE(orientation_lock_save(model, 'P'));
  EXPECT_EQ(orientation_lock_read(model), 'P');
  ASSERT_TRUE(orientation_lock_save(model, 0));
  EXPECT_EQ(orientation_lock_read(model), 0);
  EXPECT_TRUE(orientation_lock_save(model, 0)) << "forgetting a missing value";
}
#endif

}  // namespace
