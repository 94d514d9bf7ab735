// Private state of the CRC card reader chip and what the ACT asks of it.
#pragma once
#include <cstdint>

#include "core/cards/card_image.h"
#include "core/woodstock/woodstock_state.h"

enum {
  CRC_FLAGS = 12,
  CRC_FLAG_MOVING = 0,   // a card passes the head: card present and motor on
  CRC_FLAG_MOTOR = 9,
  CRC_FLAG_WAITING = 10,  // a card was inserted and has not passed yet
  CRC_FLAG_WRITE = 11,
  CRC_OPCODE_COUNT = 23,
  CRC_WRITE_REGISTER = 153,
  CRC_READ_REGISTER = 155,
};

struct crc_state_t {
  uint8_t flags[CRC_FLAGS];
  uint8_t levels[CRC_FLAGS];  // held by switch events
  // The card in the reader, none when empty. The chip owns it unless it is
  // card_copy (a card restored from a state file).
  card_image_t* card;
  int32_t position;  // next word of the card, 0 to 34
  uint8_t inserted;  // a card was present when the state was saved
  card_image_t card_copy;
  woodstock_op_fn saved_ops[CRC_OPCODE_COUNT];  // the ACT's handlers before the CRC came
};

// The handler of "crc sf n" and "crc fs?c n", which the ACT's burst runs
// itself while the reader holds no card.
extern const woodstock_op_fn crc_flag_handler;

// Frees the card the reader holds (the simulator is being shut down).
void crc_drop_card(chip_t* chip);
