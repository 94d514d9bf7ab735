// The Card Library's background check of an HP-65 card on an HP-41: a
// record shared between the window's thread and one worker. It starts with
// two references (the window's and the worker's); the worker runs the job
// only while the window still holds its reference, sets done and lets go;
// whichever side lets go last frees the job and the record. No lock.
#pragma once
#include <atomic>
#include <cstdint>

// What the record does with its job: run it (the result text it returns
// stays the job's) and free it.
struct card_preview_job_ops_t {
  const char* (*run)(void* job) = nullptr;
  void (*free)(void* job) = nullptr;
};

struct card_preview_job_t {
  std::atomic<int32_t> references{2};
  std::atomic<uint8_t> done{0};
  void* job = nullptr;  // none when the card's file could not be found
  const card_preview_job_ops_t* ops = nullptr;
  const char* result = nullptr;  // set by the worker before done
  const void* simulator = nullptr;
  int collection = -1;
  int card = -1;
};

// A record with two references for the job (owned from now on), none when
// out of memory (then the job is freed).
card_preview_job_t* card_preview_job_new(void* job, const card_preview_job_ops_t* ops, const void* simulator,
                                         int collection, int card);
// Drops one reference; the last one frees the job and the record.
void card_preview_job_unref(card_preview_job_t* context);
// One more reference for a holder that already has one.
void card_preview_job_ref(card_preview_job_t* context);
// The worker: runs the job unless the window has let go, sets done, drops
// the worker's reference.
void card_preview_job_run(card_preview_job_t* context);
// The worker has finished (the result may be read from now on).
bool card_preview_job_done(const card_preview_job_t* context);
// The result text after done; the text of a job that could not be prepared
// when there was no job.
const char* card_preview_job_result(const card_preview_job_t* context);
