/*
 * Carries out the card buttons and reports through a card_action_t that each action clears first.
 * Refusals fill a box and leave done false; success sets done and, where memory may differ,
 * changed. The functions open no window themselves, so the caller has to show the box and the
 * status.
 */
#include "native/card_program_actions.h"

#include <cstdio>

#include "instance/hp41_card_reader.h"
#include "programs/hp41/hp41_memory.h"

namespace {

void clear(card_action_t* out) { *out = card_action_t{}; }

void box(card_action_t* out, int kind, const char* text) {
  out->box = kind;
  snprintf(out->box_text, sizeof out->box_text, "%s", text);
}

}  // namespace

bool card_actions_on_hp41(calc_t* calc) {
  hp41_calc_t view = hp41_calc_of(calc);
  return calc && hp41_is_calculator(&view);
}

void card_read_program(calc_t* calc, const char* path, card_action_t* out) {
  clear(out);
  hp41_calc_t view = hp41_calc_of(calc);
  hp41_raw_check_t check{};
  hp41_check_raw_file(&view, path, &check);
  // Status 2 is refused, while status 1 is still imported and gets a note at the end. Both this
  // test and the register count come before the import, so these refusals leave memory as it was.
  if (check.code.status == 2)
    return box(out, CARD_BOX_ERROR, "This file holds no HP-41 program. Only program cards can be read.");
  if (check.registers_needed > 0) {
    char text[CARD_ACTION_TEXT];
    snprintf(text, sizeof text, "Not enough program memory: %d more register(s) needed.", check.registers_needed);
    return box(out, CARD_BOX_ERROR, text);
  }
  if (!hp41_import_raw_file(&view, path)) return box(out, CARD_BOX_ERROR, "The program could not be added to memory.");
  out->done = true;
  out->changed = true;
  snprintf(out->status, sizeof out->status, "Program card read into program memory.");
  if (check.code.status == 1)
    box(out, CARD_BOX_INFO, "Read a program written by another calculator or tool; its jump offsets were normalized.");
}

size_t card_write_program_count(calc_t* calc) {
  hp41_calc_t view = hp41_calc_of(calc);
  return hp41_list_programs(&view, nullptr, 0);
}

void card_write_program(calc_t* calc, const char* path, card_action_t* out) {
  clear(out);
  hp41_calc_t view = hp41_calc_of(calc);
  // Writes the program at index 0. Memory is only read, so changed stays false.
  if (!hp41_export_program(&view, path, 0)) return box(out, CARD_BOX_ERROR, "The card dump could not be written.");
  out->done = true;
  snprintf(out->status, sizeof out->status, "Program written to a card dump.");
}

void card_data_track(calc_t* calc, const char* path, bool record, card_action_t* out) {
  clear(out);
  // The status line gets the message in both cases; a failure also copies it into the box.
  out->done = hp41_data_track(calc, path, record, out->status, sizeof out->status);
  out->changed = out->done;
  if (!out->done) box(out, CARD_BOX_ERROR, out->status);
}
