// The fonts built into the program: the legend fonts of the markup (regular,
// fallback, variables) and the HP-41 keyboard fonts of overlays.
#pragma once
#include "render/text/font_engine.h"

enum builtin_font_t : int {
  builtin_font_legend,     // Vantrel Legend Bold (TeX Gyre Heros Bold and the card emblem)
  builtin_font_fallback,   // Vantrel Fallback Condensed Bold (DejaVu Sans Condensed Bold)
  builtin_font_variables,  // Vantrel Card Variables Bold Italic (CFF: E, H, x, y, z)
  builtin_font_heros_regular,
  builtin_font_heros_medium,
  builtin_font_heros_bold,
  builtin_font_count,
};

// The bytes of a built-in font.
font_ref_t builtin_font_bytes(builtin_font_t font);

// Initialises the three legend fonts once per process and remembers the
// outcome: true when all three are usable with positive cap heights.
bool fonts_load_builtin();

// A built-in font, initialised on first use; null when it is not usable.
const font_info_t* builtin_font_info(builtin_font_t font);

// The HP-41 keyboard font of a weight: 1 Bold, 2 Medium, any other Regular.
builtin_font_t builtin_keyboard_font(int weight);
