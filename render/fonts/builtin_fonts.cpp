/*
 * Hands out font data linked into the program and remembers, per font, whether it passed
 * validation. builtin_font_bytes maps a font to its bytes and touches no state. builtin_font_info
 * validates those bytes on the first request and answers later ones from the shared state, and
 * fonts_load_builtin asks it for the three legend fonts.
 */
#include "render/fonts/builtin_fonts.h"

#include <cstddef>

extern const unsigned char vl_font_vantrel_legend_bold[];
extern const size_t vl_font_vantrel_legend_bold_size;
extern const unsigned char vl_font_vantrel_fallback_condensed_bold[];
extern const size_t vl_font_vantrel_fallback_condensed_bold_size;
extern const unsigned char vl_font_vantrel_card_variables[];
extern const size_t vl_font_vantrel_card_variables_size;
extern const unsigned char vl_font_vantrel_heros_regular[];
extern const size_t vl_font_vantrel_heros_regular_size;
extern const unsigned char vl_font_vantrel_heros_medium[];
extern const size_t vl_font_vantrel_heros_medium_size;
extern const unsigned char vl_font_vantrel_heros_bold[];
extern const size_t vl_font_vantrel_heros_bold_size;

namespace {

// The unknown state must stay first: its value 0 is what the zeroed state array starts with.
enum : unsigned char { font_state_unknown, font_state_usable, font_state_unusable };

// Process-wide, set on first use on the UI thread.
struct builtin_font_state_t {
  font_info_t info[builtin_font_count];
  unsigned char state[builtin_font_count] = {};
};

builtin_font_state_t& builtin_state() {
  static builtin_font_state_t state;
  return state;
}

}  // namespace

font_ref_t builtin_font_bytes(builtin_font_t font) {
  switch (font) {
    case builtin_font_legend: return {vl_font_vantrel_legend_bold, vl_font_vantrel_legend_bold_size};
    case builtin_font_fallback:
      return {vl_font_vantrel_fallback_condensed_bold, vl_font_vantrel_fallback_condensed_bold_size};
    case builtin_font_variables: return {vl_font_vantrel_card_variables, vl_font_vantrel_card_variables_size};
    case builtin_font_heros_regular: return {vl_font_vantrel_heros_regular, vl_font_vantrel_heros_regular_size};
    case builtin_font_heros_medium: return {vl_font_vantrel_heros_medium, vl_font_vantrel_heros_medium_size};
    case builtin_font_heros_bold: return {vl_font_vantrel_heros_bold, vl_font_vantrel_heros_bold_size};
    // Any other value, builtin_font_count included, gives an empty reference.
    default: return {};
  }
}

const font_info_t* builtin_font_info(builtin_font_t font) {
  // The range test comes before the value is used as an index into the state arrays.
  if (font < 0 || font >= builtin_font_count) return nullptr;
  builtin_font_state_t& s = builtin_state();
  if (s.state[font] == font_state_unknown) {
    // A failure is stored too, so an unusable font is validated once and not at every request.
    s.state[font] = font_validate_and_init(&s.info[font], builtin_font_bytes(font)) ? font_state_usable
                                                                                    : font_state_unusable;
  }
  return s.state[font] == font_state_usable ? &s.info[font] : nullptr;
}

bool fonts_load_builtin() {
  // The static runs the checks once, and the first unusable font ends them. The heros fonts are
  // not part of the result.
  static const bool usable = builtin_font_info(builtin_font_legend) != nullptr &&
                             builtin_font_info(builtin_font_fallback) != nullptr &&
                             builtin_font_info(builtin_font_variables) != nullptr;
  return usable;
}

builtin_font_t builtin_keyboard_font(int weight) {
  if (weight == 1) return builtin_font_heros_bold;
  if (weight == 2) return builtin_font_heros_medium;
  return builtin_font_heros_regular;
}
