#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "native/card_preview_job.h"

namespace {

// A job that counts its runs and frees, and blocks its worker until let go.
struct fake_job_t {
  std::atomic<int> runs{0};
  std::atomic<int>* frees = nullptr;
  std::atomic<bool> go{true};
  const char* text = "\nfake result";
};

const char* fake_run(void* job) {
  auto* j = static_cast<fake_job_t*>(job);
  while (!j->go.load()) std::this_thread::yield();
  j->runs++;
  return j->text;
}

void fake_free(void* job) {
  auto* j = static_cast<fake_job_t*>(job);
  (*j->frees)++;
  j->frees = nullptr;
}

const card_preview_job_ops_t fake_ops = {.run = fake_run, .free = fake_free};

}  // namespace

TEST(CardPreviewJob, WorkerRunsThenWindowReadsAndReleases) {
  std::atomic<int> frees{0};
  fake_job_t job;
  job.frees = &frees;
  card_preview_job_t* c = card_preview_job_new(&job, &fake_ops, &job, 2, 7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->references.load(), 2);
  EXPECT_EQ(c->collection, 2);
  EXPECT_EQ(c->card, 7);
  EXPECT_FALSE(card_preview_job_done(c));
  EXPECT_EQ(card_preview_job_result(c), nullptr);  // nothing before done
  card_preview_job_run(c);
  EXPECT_TRUE(card_preview_job_done(c));
  EXPECT_STREQ(card_preview_job_result(c), "\nfake result");
  EXPECT_EQ(job.runs.load(), 1);
  EXPECT_EQ(frees.load(), 0);  // the window still holds it
  card_preview_job_ref(c);     // Load card uses the result
  card_preview_job_unref(c);
  EXPECT_EQ(frees.load(), 0);
  card_preview_job_unref(c);  // released
  EXPECT_EQ(frees.load(), 1);
}

TEST(CardPreviewJob, ReleasedBeforeTheWorkerStartsSkipsTheJob) {
  std::atomic<int> frees{0};
  fake_job_t job;
  job.frees = &frees;
  card_preview_job_t* c = card_preview_job_new(&job, &fake_ops, nullptr, 0, 0);
  card_preview_job_unref(c);  // the window let go first
  EXPECT_EQ(frees.load(), 0);
  card_preview_job_run(c);  // the last holder: no run, frees everything
  EXPECT_EQ(job.runs.load(), 0);
  EXPECT_EQ(frees.load(), 1);
}

TEST(CardPreviewJob, NoJobGivesTheStartFailure) {
  card_preview_job_t* c = card_preview_job_new(nullptr, &fake_ops, nullptr, 0, 0);
  card_preview_job_run(c);
  EXPECT_STREQ(card_preview_job_result(c), "\rThe card reader preview could not start.");
  card_preview_job_unref(c);
}

// Many jobs, each with a real worker thread racing the window: the window
// either waits for done and reads the result or lets go at once. Every job
// is freed exactly once (ThreadSanitizer checks the rest).
TEST(CardPreviewJob, RacingWorkersFreeEveryJobOnce) {
  enum { JOBS = 200 };
  std::atomic<int> frees{0};
  std::vector<fake_job_t> jobs(JOBS);
  std::vector<std::thread> workers;
  for (int i = 0; i < JOBS; i++) {
    jobs[i].frees = &frees;
    jobs[i].go = i % 3 != 0;
    card_preview_job_t* c = card_preview_job_new(&jobs[i], &fake_ops, nullptr, 0, i);
    workers.emplace_back(card_preview_job_run, c);
    if (i % 2 == 0) {
      jobs[i].go = true;
      while (!card_preview_job_done(c)) std::this_thread::yield();
      EXPECT_STREQ(card_preview_job_result(c), "\nfake result");
    }
    card_preview_job_unref(c);
    jobs[i].go = true;
  }
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(frees.load(), JOBS);
  for (int i = 0; i < JOBS; i += 2) EXPECT_EQ(jobs[i].runs.load(), 1);
}
