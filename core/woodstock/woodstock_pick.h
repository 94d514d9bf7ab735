// Private state of the PICK chip.
#pragma once
#include <cstdint>

#include "core/woodstock/woodstock_state.h"

enum {
  PICK_KEYS = 7,         // entries of the key ring
  PICK_MAX_PLACES = 21,  // print places on the clyde platform, 20 elsewhere
  PICK_OPCODE_COUNT = 8,
};

struct pick_state_t {
  uint8_t key_count;
  uint8_t key_head;  // next key to read
  uint8_t key_tail;  // next free entry
  uint8_t keycode[PICK_KEYS];
  uint8_t print_left;  // free places at the left of the line
  uint8_t print_buffer[PICK_MAX_PLACES];
  uint16_t cr_timer;    // print-busy countdown in words
  uint16_t home_timer;  // carriage countdown in words; the line prints at 0
  int32_t line_size;
  const uint64_t* char_gen;  // "pick": 7 rows of 5 bits per character code
  woodstock_op_fn saved_ops[PICK_OPCODE_COUNT];  // the ACT's handlers before the PICK came
};

// The handlers of "pick print home?", "pick print cr?" and "pick key?",
// which the ACT's burst runs itself.
extern const woodstock_op_fn pick_test_handlers[3];
