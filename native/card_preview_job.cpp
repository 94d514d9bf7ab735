/*
 * Hands a job to a worker and its result back through one counted record. card_preview_job_run
 * gives up the worker's reference at its end, so the worker must not touch the record afterwards.
 * The result text belongs to the job and is valid only while a reference is held.
 */
#include "native/card_preview_job.h"

#include <new>

namespace {

const char* const NO_JOB = "\rThe card reader preview could not start.";

}  // namespace

card_preview_job_t* card_preview_job_new(void* job, const card_preview_job_ops_t* ops, const void* simulator,
                                         int collection, int card) {
  card_preview_job_t* context = new (std::nothrow) card_preview_job_t;
  if (!context) {
    if (job && ops && ops->free) ops->free(job);
    return nullptr;
  }
  context->job = job;
  context->ops = ops;
  context->simulator = simulator;
  context->collection = collection;
  context->card = card;
  return context;
}

void card_preview_job_ref(card_preview_job_t* context) {
  if (context) context->references.fetch_add(1, std::memory_order_relaxed);
}

void card_preview_job_unref(card_preview_job_t* context) {
  // fetch_sub returns the count before the drop: the first of two holders sees 2 and leaves, the
  // last sees 1 and frees.
  if (!context || context->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (context->job && context->ops && context->ops->free) context->ops->free(context->job);
  delete context;
}

void card_preview_job_run(card_preview_job_t* context) {
  if (context->references.load(std::memory_order_acquire) > 1) {
    if (context->job && context->ops && context->ops->run) context->result = context->ops->run(context->job);
  }
  // Comes after result is written; its release pairs with the acquire in card_preview_job_done, so
  // whoever sees done also sees the result.
  context->done.exchange(1, std::memory_order_acq_rel);
  card_preview_job_unref(context);
}

bool card_preview_job_done(const card_preview_job_t* context) {
  return context && context->done.load(std::memory_order_acquire) != 0;
}

const char* card_preview_job_result(const card_preview_job_t* context) {
  if (!card_preview_job_done(context)) return nullptr;
  if (!context->job) return NO_JOB;
  return context->result;
}
