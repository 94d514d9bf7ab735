// The built-in printer font, made from the printer glyph table at build time.
#include "peripherals/printer/printer_font.h"

extern const unsigned char vl_font_hpprinter[];
extern const size_t vl_font_hpprinter_size;

namespace {

enum font_state_t { FONT_UNTRIED, FONT_READY, FONT_FAILED };

// Guards `info`, which is filled by the first printer_font_load and handed out only while this is
// FONT_READY.
font_state_t state = FONT_UNTRIED;
font_info_t info;

}  // namespace

font_ref_t printer_font_bytes() { return {vl_font_hpprinter, vl_font_hpprinter_size}; }

bool printer_font_load() {
  if (state == FONT_UNTRIED) state = font_validate_and_init(&info, printer_font_bytes()) ? FONT_READY : FONT_FAILED;
  return state == FONT_READY;
}

const font_info_t* printer_font() { return printer_font_load() ? &info : nullptr; }

int printer_font_glyph(int code) {
  const font_info_t* font = printer_font();
  // Glyph 0 stands for an unusable font, a code of 0 or below, and a code that stb_truetype does
  // not find.
  return font && code > 0 ? stbtt_FindGlyphIndex(&font->tt, code) : 0;
}
