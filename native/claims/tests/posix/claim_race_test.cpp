// Claims between processes: of two processes racing for one key exactly one
// holds it; a companion becomes the keeper within 5 s after the keeper ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "native/claims/claim.h"
#include "native/claims/claim_lock.h"
#include "native/claims/keeper.h"

namespace {

uint64_t now_ms() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string unique(const char* what) { return std::string("race-") + what + "-" + std::to_string(getpid()); }

TEST(ClaimRace, ExactlyOneOfTwoProcessesHoldsTheKey) {
  const std::string key = unique("key");
  int answers[2];
  ASSERT_EQ(pipe(answers), 0);
  int go[2][2];
  pid_t children[2];
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(pipe(go[i]), 0);
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      char byte;
      if (read(go[i][0], &byte, 1) != 1) _exit(2);
      claim_t* claim = claim_key(key.c_str());
      const char answer = claim ? 'H' : 'R';
      if (write(answers[1], &answer, 1) != 1) _exit(2);
      // Hold the claim until the parent has both answers.
      if (read(go[i][0], &byte, 1) != 1) _exit(2);
      _exit(0);
    }
  }
  for (int i = 0; i < 2; i++) ASSERT_EQ(write(go[i][1], "s", 1), 1);
  int held = 0, refused = 0;
  for (int i = 0; i < 2; i++) {
    char answer = 0;
    ASSERT_EQ(read(answers[0], &answer, 1), 1);
    held += answer == 'H';
    refused += answer == 'R';
  }
  EXPECT_EQ(held, 1);
  EXPECT_EQ(refused, 1);
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(write(go[i][1], "e", 1), 1);
    int status = 0;
    waitpid(children[i], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(go[i][0]);
    close(go[i][1]);
  }
  // Both ended: the key is free again.
  claim_t* claim = claim_key(key.c_str());
  EXPECT_NE(claim, nullptr);
  claim_release(claim);
  close(answers[0]);
  close(answers[1]);
}

TEST(ClaimRace, CompanionBecomesKeeperAfterTheKeeperEnds) {
  const std::string model = unique("m");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    keeper_t keeper = {};
    char text[KEEPER_TEXT_MAX];
    keeper_take(&keeper, model.c_str(), 0, now_ms(), text, sizeof text);
    const char answer = keeper.claim ? 'K' : 'C';
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    _exit(0);  // the lock goes with the process
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'K');
  keeper_t keeper = {};
  char text[KEEPER_TEXT_MAX];
  const uint64_t start = now_ms();
  keeper_take(&keeper, model.c_str(), 0, start, text, sizeof text);
  EXPECT_TRUE(keeper.companion);
  EXPECT_EQ(keeper.claim, nullptr);
  EXPECT_NE(std::string(text).find(" is also open in another window, which keeps its autosave and paper."),
            std::string::npos);
  // While the keeper runs a retry fails; within 5 s after it ends one holds.
  EXPECT_FALSE(keeper_try_again(&keeper));
  EXPECT_TRUE(keeper.companion);
  int status = 0;
  waitpid(child, &status, 0);
  bool kept = false;
  while (!kept && now_ms() - start < KEEPER_RETRY_MS) {
    kept = keeper_try_again(&keeper);
    if (!kept) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(kept);
  EXPECT_FALSE(keeper.companion);
  EXPECT_NE(keeper.claim, nullptr);
  keeper_drop(&keeper);
  close(ready[0]);
  close(ready[1]);
}

TEST(ClaimRace, ALockThatCannotBeMadeRefusesTheClaim) {
  // A lock folder that does not exist: the lock cannot be created, and the
  // claim is refused rather than held within the process alone.
  const char* saved = getenv("VL_CLAIM_DIR");
  const std::string old = saved ? saved : "";
  setenv("VL_CLAIM_DIR", "/nonexistent-vantrel-claims/x", 1);
  claim_lock_t* lock = nullptr;
  EXPECT_EQ(claim_lock_create("Local\\VantrelNative.Claim.test.v1", &lock), CLAIM_LOCK_FAILED);
  EXPECT_EQ(lock, nullptr);
  EXPECT_EQ(claim_key(unique("nolock").c_str()), nullptr);
  if (saved) setenv("VL_CLAIM_DIR", old.c_str(), 1);
  else unsetenv("VL_CLAIM_DIR");
}

}  // namespace
