/*
 * Maps a record of facts to one word of bits without touching a calculator, so equal records give
 * equal words.
 */
#include "native/capability_word.h"

#include <cstring>

#include "core/sim/arch.h"

uint32_t capability_word(const capability_facts_t *f) {
  if (!f || !f->open) return 0;
  uint32_t w = 0;
  if (f->platform == PLATFORM_COCONUT) w |= CAP_HP41;
  // Model "65" gets the bit by name alone, even with no chip bound.
  if (f->card_reader_chip || (f->model && strcmp(f->model, "65") == 0)) w |= CAP_CARD_READER;
  if (f->printer_chip) w |= CAP_PRINTER;
  if (f->hpil_chip) w |= CAP_HPIL;
  if (f->infrared_chip) w |= CAP_INFRARED;
  if (f->printer_mode) w |= CAP_PRINTER_MODE;
  if (f->max_ram && !f->hp75) w |= CAP_RAM_VIEW;
  // Reads CAP_HP41 back from w, so it must stay below the platform test.
  if ((w & CAP_HP41) && f->card_module) w |= CAP_CARD_MODULE;
  if (f->listings) w |= CAP_LISTINGS;
  if (f->program_library) w |= CAP_PROGRAM_LIBRARY;
  if (f->program_memory) w |= CAP_PROGRAM_MEMORY;
  if (f->paper) w |= CAP_PAPER;
  if (f->paper_168) w |= CAP_PAPER_168;
  if (f->nut_ram_editor) w |= CAP_NUT_RAM_EDITOR;
  if (f->hp75) w |= CAP_HP75;
  if (f->large_screen) w |= CAP_LARGE_SCREEN;
  return w;
}
