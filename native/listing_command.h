// File > Load Program Listing: the file, its parse, the CLEAR PRGM question,
// the key-in and the message with the read-back text on failure. The window
// supplies the dialogs through the table.
#pragma once
#include <cstddef>

#include "programs/keyrun/key_calc.h"

enum listing_answer_t : int { LISTING_ANSWER_CANCEL = 0, LISTING_ANSWER_YES = 1, LISTING_ANSWER_NO = 2 };

struct listing_command_ops_t {
  void* ctx;
  // A listing file chosen in the open dialog ("Program listings (*.txt)").
  bool (*choose_file)(void* ctx, char* path, size_t size);
  // Yes, No or Cancel to the question, captioned "Load Program Listing".
  int (*ask)(void* ctx, const char* question);
  // A message captioned "Load Program Listing" with the error or information icon.
  void (*show)(void* ctx, const char* text, bool error);
  void (*wait_cursor)(void* ctx, bool on);
};

extern const char* const listing_command_caption;

void listing_command(const key_calc_t* calc, const listing_command_ops_t* ops);
