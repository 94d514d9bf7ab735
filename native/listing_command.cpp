/*
 * Runs the command in one pass: choose a file, parse it, ask about clearing, key it in, report.
 * The early returns all come before load_listing, so nothing is keyed in until the question is
 * answered Yes or No.
 */
#include "native/listing_command.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "programs/keyrun/listing_load.h"

const char* const listing_command_caption = "Load Program Listing";

namespace {

enum { PATH_MAX_BYTES = 4096, ERROR_MAX = 256 };

const char* const clear_question =
    "Clear program memory (CLEAR PRGM) before keying in the listing?\n\nYes: clear first.  No: key it in at the top "
    "of program memory.";

}  // namespace

void listing_command(const key_calc_t* calc, const listing_command_ops_t* ops) {
  char path[PATH_MAX_BYTES] = "";
  if (!ops->choose_file(ops->ctx, path, sizeof path)) return;
  auto listing = std::make_unique<program_listing_t>();
  char error[ERROR_MAX] = "";
  if (!load_listing_file(path, listing.get(), error, sizeof error)) {
    // The 32 characters of fixed text and an error of up to 255 fit, as 64 are added.
    char text[ERROR_MAX + 64];
    snprintf(text, sizeof text, "The listing could not be read.\n\n%s", error);
    ops->show(ops->ctx, text, true);
    return;
  }
  int answer = ops->ask(ops->ctx, clear_question);
  // Any answer but Yes and No counts as Cancel, even an unexpected value.
  if (answer != LISTING_ANSWER_YES && answer != LISTING_ANSWER_NO) return;
  load_options_t options{};
  options.clear_first = answer == LISTING_ANSWER_YES;
  auto result = std::make_unique<listing_result_t>();
  ops->wait_cursor(ops->ctx, true);
  uint32_t status = load_listing(calc, listing.get(), &options, result.get());
  ops->wait_cursor(ops->ctx, false);
  // Static storage keeps this large buffer off the stack, and each call overwrites the last
  // message. The 33 characters of heading and line breaks fit in the extra 64.
  static char text[LISTING_RESULT_MESSAGE + LISTING_READBACK_MAX + 64];
  if (status)
    snprintf(text, sizeof text, "%s\n\nRead back from the calculator:\n%s", result->message, result->readback);
  else
    snprintf(text, sizeof text, "%s", result->message);
  ops->show(ops->ctx, text, status != 0);
}
