// The CRC: magnetic card reader of the HP-67 and HP-97. Flag instructions
// drive the motor and the mode; data register 155 reads the next card word
// into C and register 153 writes C to the card.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chips/register_bounds.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_crc.h"
#include "core/woodstock/woodstock_state.h"

// Models the card reader as a chip that hooks itself into the ACT's instruction and register
// dispatch. crc_create installs the hooks; from then on the program's flag instructions and
// register transfers run the handlers here, all sharing one crc_state_t. A transfer moves one
// 28-bit word and advances the position, and crc_update ejects the card once the track is used up.
// An inserted card belongs to the reader until it is ejected or dropped, and crc_detach must undo
// the hooks before the state is freed.
enum { CARD_WORD_MASK = 0x0FFFFFFF };

// The flag opcodes: nn00 for n = 1 to 15 and nn60 for n = 0 to 7.
static const int crc_opcodes[CRC_OPCODE_COUNT] = {
    00100, 00200, 00300, 00400, 00500, 00600, 00700, 01000, 01100, 01200, 01300, 01400,
    01500, 01600, 01700, 00060, 00160, 00260, 00360, 00460, 00560, 00660, 00760};

// Needs an installed CRC: crc_chip is dereferenced without a test.
static crc_state_t* crc_of(const woodstock_state_t* st) { return (crc_state_t*)st->crc_chip->data; }

// The card leaves the reader through the output callback; a card restored
// from a state file leaves as a fresh copy.
static void crc_eject(sim_t* sim, chip_t* chip, crc_state_t* cs) {
  card_image_t* card = cs->card;
  if (!card) return;
  // card_copy lies inside the chip state and is overwritten by later saves, so the receiver must
  // get separate memory. If the copy fails, no callback is made.
  if (card == &cs->card_copy) card = card_image_copy(card);
  // Emptied before the callback, so code that runs from it finds no card in the reader.
  cs->card = nullptr;
  cs->position = 0;
  if (card) sim_send_chip_output(sim, chip, card);
}

// Call after a change of motor, card or position: it derives MOVING from card and motor and ejects
// a card whose last word has passed.
static void crc_update(sim_t* sim, chip_t* chip, crc_state_t* cs) {
  cs->flags[CRC_FLAG_MOVING] = cs->card && cs->flags[CRC_FLAG_MOTOR];
  if (cs->card && cs->position >= CARD_TRACK_WORDS) {
    cs->flags[CRC_FLAG_WAITING] = 0;
    crc_eject(sim, chip, cs);
  }
}

// Unlike an eject, this makes no callback. card_copy is part of the state block and must not reach
// free.
void crc_drop_card(chip_t* chip) {
  crc_state_t* cs = chip ? (crc_state_t*)chip->data : nullptr;
  if (!cs) return;
  if (cs->card && cs->card != &cs->card_copy) free(cs->card);
  cs->card = nullptr;
}

// A card arrives. The reader refuses it while it holds one or its motor runs;
// the card then stays the caller's.
static int crc_insert(sim_t* sim, chip_t* chip, crc_state_t* cs, card_image_t* card) {
  if (!card) return -1;
  if (cs->card) {
    report_warning("crc: card already inserted\n");
    return -1;
  }
  if (cs->flags[CRC_FLAG_MOTOR]) {
    report_warning("crc: card inserted while motor running\n");
    return -1;
  }
  // Cleared on insertion so that it reports only writes refused during this pass.
  card->blocked = 0;
  cs->card = card;
  cs->position = 0;
  cs->flags[CRC_FLAG_WAITING] = 1;
  crc_update(sim, chip, cs);
  return 0;
}

// "crc sf n" and "crc fs?c n".
static void op_crc_flag(sim_t* sim, woodstock_state_t* st, int opcode) {
  crc_state_t* cs = crc_of(st);
  // Opcode 00260 is 176: 176 / 128 = 1, and bit 020 adds 8, giving flag 9, the motor. Bit 6 is
  // clear, so the flag is set; 00360 has it set and tests and clears the same flag.
  int n = opcode / 128 + ((opcode & 020) ? 8 : 0);
  if ((opcode >> 6) & 1) {
    // The answer goes to the ACT as pulse 4, which latches its flag 6. The test clears only the
    // flag, so a level held by a switch answers again next time.
    if (cs->flags[n] || cs->levels[n]) woodstock_pulse(sim, st->chip, 4);
    cs->flags[n] = 0;
  } else {
    cs->flags[n] = 1;
  }
  crc_update(sim, st->crc_chip, cs);
}

const woodstock_op_fn crc_flag_handler = op_crc_flag;

// The position test also keeps both word handlers inside the words array.
static bool card_passing(const crc_state_t* cs, bool writing) {
  return cs->card && cs->flags[CRC_FLAG_WRITE] == writing && cs->flags[CRC_FLAG_MOTOR] &&
         cs->position < CARD_TRACK_WORDS;
}

// Load of register 155: the next card word, twice, into C.
static void crc_read_word(sim_t* sim, woodstock_state_t* st, int) {
  crc_state_t* cs = crc_of(st);
  // C is cleared first, so a load with no card passing in read mode yields zero.
  reg_zero(st->c, 0, DIGIT_REG_DIGITS - 1);
  if (!card_passing(cs, false)) return;
  uint32_t w = cs->card->words[cs->position++];
  // Word 0x1234567 puts 7 in C[0] and C[7], and 1 in C[6] and C[13].
  for (int i = 0; i < 7; i++) st->c[i] = st->c[i + 7] = (uint8_t)((w >> (4 * i)) & 15);
  crc_update(sim, st->crc_chip, cs);
}

// Store of register 153: C[13..7] as the next card word.
static void crc_write_word(sim_t* sim, woodstock_state_t* st, int) {
  crc_state_t* cs = crc_of(st);
  if (!card_passing(cs, true)) return;
  uint32_t w = 0;
  // C[13] is the most significant digit; seven digits of four bits fill the 28-bit word.
  for (int i = DIGIT_REG_DIGITS - 1; i >= 7; i--) w = (w << 4) | st->c[i];
  if (cs->card->write_protect) {
    cs->card->blocked = 1;
  } else {
    cs->card->words[cs->position] = w;
    cs->card->dirty = 1;
  }
  // A protected card moves on as well, so the pass ends after the same number of writes.
  cs->position++;
  crc_update(sim, st->crc_chip, cs);
}

static void crc_detach(sim_t* sim, crc_state_t* cs) {
  woodstock_state_t* st = woodstock_state_of(sim);
  // A CRC that a newer one has replaced must not unhook its successor when it is removed later.
  if (!st || !st->crc_chip || st->crc_chip->data != cs) return;
  woodstock_unhook_ops(st, crc_opcodes, CRC_OPCODE_COUNT, cs->saved_ops);
  woodstock_release_register(st, CRC_WRITE_REGISTER);
  woodstock_release_register(st, CRC_READ_REGISTER);
  st->crc_chip = nullptr;
}

static int crc_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  crc_state_t* cs = (crc_state_t*)chip->data;
  if (!cs) return 0;
  switch (event) {
    case EVENT_RESET:
    case EVENT_WAKE:
      crc_eject(sim, chip, cs);
      cs->position = 0;
      memset(cs->flags, 0, sizeof cs->flags);
      break;
    // The register table describes the card through card_copy, so the live card is copied there
    // first, or zeros if there is none.
    case EVENT_SAVE_STARTING:
      cs->inserted = cs->card != nullptr;
      if (!cs->card)
        memset(&cs->card_copy, 0, sizeof cs->card_copy);
      else if (cs->card != &cs->card_copy)
        memcpy(&cs->card_copy, cs->card, sizeof cs->card_copy);
      break;
    case EVENT_RESTORE_COMPLETED:
      // The card held before the restore is freed, but not card_copy, which now holds the restored
      // contents.
      if (cs->card != &cs->card_copy) crc_drop_card(chip);
      cs->card = cs->inserted ? &cs->card_copy : nullptr;
      break;
    case EVENT_SET_FLAG:
      if (arg1 >= 0 && arg1 < CRC_FLAGS) cs->levels[arg1] = arg2 != 0;
      break;
    case EVENT_CARD_INSERTED:
      return crc_insert(sim, chip, cs, (card_image_t*)data);
    case EVENT_REMOVING:
      // Detaching reads saved_ops from the state, so it has to come before the free.
      crc_detach(sim, cs);
      crc_drop_card(chip);
      free(cs);
      chip->data = nullptr;
      break;
    default:
      break;
  }
  return 0;
}

#define CRC_VALUE(name, field, width, elements, radix, max)                                           \
  {name, width, elements, radix, offsetof(crc_state_t, field), sizeof(crc_state_t::field) / (elements), \
   nullptr, bounded_set, max}

static const register_descriptor_t crc_registers[] = {
    {"flags", CRC_FLAGS, 1, 2, offsetof(crc_state_t, flags), CRC_FLAGS, bits_get, bits_set, CRC_FLAGS},
    CRC_VALUE("position", position, 6, 1, 10, CARD_TRACK_WORDS),
    CRC_VALUE("inserted", inserted, 1, 1, 2, 1),
    {"write_protect", 1, 1, 2, offsetof(crc_state_t, card_copy.write_protect), 1, nullptr, bounded_set, 1},
    {"write_blocked", 1, 1, 2, offsetof(crc_state_t, card_copy.blocked), 1, nullptr, bounded_set, 1},
    {"dirty", 1, 1, 2, offsetof(crc_state_t, card_copy.dirty), 1, nullptr, bounded_set, 1},
    {"word", 28, CARD_TRACK_WORDS, 16, offsetof(crc_state_t, card_copy.words), sizeof(uint32_t), nullptr, bounded_set,
     CARD_WORD_MASK},
};

static const chip_descriptor_t crc_descriptor = {
    .name = "CRC",
    .kind = CHIP_KIND_CRC,
    .register_count = (int32_t)(sizeof crc_registers / sizeof crc_registers[0]),
    .registers = crc_registers,
    .event = crc_event};

chip_t* crc_create(sim_t* sim, plugged_module_t* module, int, int32_t, int32_t) {
  woodstock_state_t* st = woodstock_host(sim, "CRC");
  if (!st) return nullptr;
  crc_state_t* cs = (crc_state_t*)alloc_zeroed(sizeof(crc_state_t));
  chip_t* chip = install_chip_record(sim, module, &crc_descriptor, cs);
  // The old CRC gives its opcodes back first; otherwise saved_ops would record its handlers
  // instead of the ACT's own.
  if (st->crc_chip) crc_detach(sim, (crc_state_t*)st->crc_chip->data);
  st->crc_chip = chip;
  woodstock_op_fn handlers[CRC_OPCODE_COUNT];
  for (woodstock_op_fn& fn : handlers) fn = op_crc_flag;
  woodstock_hook_ops(st, crc_opcodes, CRC_OPCODE_COUNT, handlers, cs->saved_ops);
  woodstock_claim_register(st, CRC_WRITE_REGISTER, nullptr, crc_write_word);
  woodstock_claim_register(st, CRC_READ_REGISTER, crc_read_word, nullptr);
  return chip;
}
