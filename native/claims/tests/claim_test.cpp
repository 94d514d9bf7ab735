// Claims within one process: the hash, sharing by key, release, file keys
// and the keeper's texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "native/claims/claim.h"
#include "native/claims/keeper.h"

namespace {

std::string unique(const char* what) {
  static int n = 0;
  char text[128];
  snprintf(text, sizeof text, "claim-test-%s-%p-%d", what, (void*)&n, n++);
  return text;
}

TEST(Claims, Fnv1aHashAndLockName) {
  EXPECT_EQ(claim_hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(claim_hash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(claim_hash("foobar"), 0x85944171f73967e8ull);
  char name[64];
  claim_lock_name(0xaf63dc4c8601ec8cull, name, sizeof name);
  EXPECT_STREQ(name, "Local\\VantrelNative.Claim.af63dc4c8601ec8c.v1");
  claim_lock_name(1, name, sizeof name);
  EXPECT_STREQ(name, "Local\\VantrelNative.Claim.0000000000000001.v1");
}

TEST(Claims, SameKeySharesOneClaimUntilBothReleases) {
  const std::string key = unique("share");
  claim_t* a = claim_key(key.c_str());
  ASSERT_NE(a, nullptr);
  claim_t* b = claim_key(key.c_str());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->references, 2);
  claim_release(b);
  EXPECT_EQ(a->references, 1);
  claim_release(a);
  // Released: the next claim is a new record with one reference.
  claim_t* c = claim_key(key.c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->references, 1);
  claim_release(c);
  claim_release(nullptr);
}

TEST(Claims, NamesAndEmptyInputs) {
  EXPECT_EQ(claim_name(nullptr), nullptr);
  EXPECT_EQ(claim_name(""), nullptr);
  EXPECT_EQ(claim_file(nullptr), nullptr);
  EXPECT_EQ(claim_file(""), nullptr);
  const std::string name = unique("name");
  claim_t* a = claim_name(name.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->hash, claim_hash(("name:" + name).c_str()));
  claim_release(a);
}

TEST(Claims, FileKeysResolveTheFolderAndIgnoreCase) {
  char a[512], b[512], c[512], d[512];
  std::filesystem::create_directory("claim-test-sub");
  ASSERT_TRUE(claim_file_key("Disc.DAT", a, sizeof a));
  ASSERT_TRUE(claim_file_key("claim-test-sub/../disc.dat", b, sizeof b));
  EXPECT_STREQ(a, b);
#ifdef _WIN32
  // Windows folders ignore case and take either separator.
  ASSERT_TRUE(claim_file_key("./CLAIM-test-sub\\..\\DISC.dat", b, sizeof b));
  EXPECT_STREQ(a, b);
#endif
  EXPECT_EQ(std::string(a).rfind("file:", 0), 0u);
  EXPECT_EQ(std::string(a).substr(std::string(a).size() - 9), "\\disc.dat");
  // A leading separator: the folder is the root.
  ASSERT_TRUE(claim_file_key("/Z.LIF", c, sizeof c));
  ASSERT_TRUE(claim_file_key("/z.lif", d, sizeof d));
  EXPECT_STREQ(c, d);
  // A folder that does not exist is taken as it stands (or as its full path).
  ASSERT_TRUE(claim_file_key("no-such-folder-xyz/F", c, sizeof c));
  EXPECT_NE(std::string(c).find("no-such-folder-xyz\\f"), std::string::npos);
  // A folder longer than 4095 characters is refused.
  const std::string long_path = std::string(4096, 'a') + "/f";
  EXPECT_FALSE(claim_file_key(long_path.c_str(), c, sizeof c));
  const std::string longest = std::string(4095, 'a') + "/f";
  char big[8300];
  EXPECT_TRUE(claim_file_key(longest.c_str(), big, sizeof big));
}

TEST(Keeper, RefusedDeviceTexts) {
  const struct {
    unsigned mask;
    const char* text;
  } rows[] = {
      {0, ""},
      {KEEPER_REFUSED_DISC2, "HDRIVE2's disc image is in use by another window, so this HP-75 has no HDRIVE2."},
      {KEEPER_REFUSED_DISC1 | KEEPER_REFUSED_DOSLINK,
       "HDRIVE1's disc image and DOSLINK's output file are in use by another window, so this HP-75 has no "
       "HDRIVE1 and DOSLINK."},
      {KEEPER_REFUSED_DISC1 | KEEPER_REFUSED_DISC2 | KEEPER_REFUSED_DOSLINK,
       "HDRIVE1's disc image, HDRIVE2's disc image and DOSLINK's output file are in use by another window, so "
       "this HP-75 has no HDRIVE1, HDRIVE2 and DOSLINK."},
  };
  for (const auto& row : rows) {
    char text[KEEPER_TEXT_MAX];
    keeper_refused_text(row.mask, text, sizeof text);
    EXPECT_STREQ(text, row.text) << row.mask;
  }
}

TEST(Keeper, UnsafeModelTakesNoClaim) {
  keeper_t keeper = {};
  char text[KEEPER_TEXT_MAX];
  keeper_take(&keeper, "41 cx", KEEPER_REFUSED_DISC1, 100, text, sizeof text);
  EXPECT_EQ(keeper.claim, nullptr);
  EXPECT_FALSE(keeper.companion);
  EXPECT_STREQ(text, "");
  keeper_take(&keeper, "", 0, 100, text, sizeof text);
  EXPECT_EQ(keeper.claim, nullptr);
}

TEST(Keeper, TheKeeperOfAModelWithinTheProcess) {
  // Within one process the claim is shared, so a second take of the model
  // keeps it; a different model releases the first.
  keeper_t keeper = {};
  char text[KEEPER_TEXT_MAX];
  keeper_take(&keeper, "claimtest-75", KEEPER_REFUSED_DISC2, 100, text, sizeof text);
  ASSERT_NE(keeper.claim, nullptr);
  EXPECT_FALSE(keeper.companion);
  EXPECT_STREQ(text, "HDRIVE2's disc image is in use by another window, so this HP-75 has no HDRIVE2.");
  EXPECT_TRUE(keeper_try_again(&keeper));  // already the keeper
  keeper_drop(&keeper);
  EXPECT_EQ(keeper.claim, nullptr);
}

}  // namespace
