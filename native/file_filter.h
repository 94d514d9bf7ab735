// The file dialogs' filters (pairs of a description and patterns) and the
// rule that picks a dialog's default extension from the first description.
#pragma once
#include <cstddef>

enum file_filter_id_t : int {
  FILTER_CALCULATOR_OR_CONFIG = 0,
  FILTER_SKIN,
  FILTER_STATE,
  FILTER_V41,
  FILTER_DM41_OPEN,
  FILTER_DM41_SAVE,
  FILTER_LISTINGS,
  FILTER_MODULE,
  FILTER_CARD_OPEN,
  FILTER_CARD_SAVE,
  FILTER_HP65_CARD_OPEN,
  FILTER_HP65_CARD_SAVE,
  FILTER_PAPER_IMAGE,
  FILTER_TEXT,
  FILTER_HP75_FILES,
  FILTER_MODULE_OR_ROM,
  FILTER_TRACE,
  FILTER_HP75_ROM,
  FILTER_LIF_IMAGES,
  FILTER_LIF_NEW,
  FILTER_ALL_FILES,
  FILTER_DATA_FILES,
  FILTER_OVERLAY,
  FILTER_HP41_PROGRAM_CARD,
  FILTER_DATA_TRACK,
  FILTER_PROGRAM_MEMORY_OPEN_HP41,
  FILTER_PROGRAM_MEMORY_OPEN,
  FILTER_PROGRAM_MEMORY_SAVE,
  FILTER_HP41_PROGRAMS,
  FILTER_COUNT
};

// The filter as the common dialog takes it: each description and pattern
// NUL-terminated, the list ended by an empty string. Returns the bytes
// written with the final NUL, 0 when it does not fit.
size_t file_filter_build(file_filter_id_t id, char *out, size_t cap);
// The first description of the filter.
const char *file_filter_description(file_filter_id_t id);
// The default extension for a first description: the last of vst, xml,
// pbm, raw, d41, lod, prog, txt, dat, png, vov whose "*.ext" it holds;
// "" when none.
const char *file_filter_default_extension(const char *description);
