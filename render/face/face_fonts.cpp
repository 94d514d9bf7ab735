// The face's fonts: slots, opening, validation and text widths.
#include <cstdio>
#include <vector>

#include "render/face/face_draw.h"
#include "render/face/face_raster.h"
#include "render/text/text_measure.h"

// Picks, opens and checks the fonts of a face and measures text in them. Opening, validation and
// measuring all look fonts up through one rule that falls back to slot 0, so they agree on which
// font a weight gets. Validation also checks that the texts have usable glyphs.
// face_raster_install passes validation, measuring and the annunciator ink boxes on as one service
// table.
font_ref_t face_font_slot(const face_t* face, int32_t slot) {
  if (slot < 1 || slot > 3 || face->font_data[slot] == nullptr) slot = 0;
  return font_ref_t{face->font_data[slot], size_t(face->font_size[slot])};
}

bool face_fonts_open(const face_t* face, face_fonts_t* fonts) {
  for (int32_t slot = 0; slot < FACE_FONT_SLOTS; slot++)
    if (!font_validate_and_init(&fonts->slot[slot], face_font_slot(face, slot))) return false;
  return true;
}

bool face_fonts_validate(const face_t* face, const char* path, char* text, size_t size) {
  (void)path;
  static const char* const names[] = {"regular", "bold", "medium", "book"};
  // Returns false so that a check can report and leave in one statement; a null or zero-sized
  // buffer just drops the message.
  auto fail = [&](const char* format, const char* arg) {
    if (text != nullptr && size != 0) snprintf(text, size, format, arg);
    return false;
  };
  std::vector<face_fonts_t> fonts(1);
  for (int32_t slot = 0; slot < FACE_FONT_SLOTS; slot++) {
    font_ref_t ref = face_font_slot(face, slot);
    bool seen = false;
    // Slots that fell back share slot 0's data pointer, so the table check runs once per distinct
    // font. With only a regular font, slots 1 to 3 skip it but are still opened.
    for (int32_t before = 0; before < slot; before++) seen = seen || face_font_slot(face, before).data == ref.data;
    font_record_t record;
    if (!seen && !font_tables_validate(&record, ref.data, ref.length))
      return fail("invalid font structure in %s weight", names[slot]);
    if (!font_validate_and_init(&fonts[0].slot[slot], ref))
      return fail("%s", "font file is not a usable TrueType font");
  }
  for (uint64_t i = 0; i < face->item_count; i++) {
    const face_item_t& it = face->items[i];
    if (it.kind != FACE_ITEM_TEXT || it.text == nullptr) continue;
    // A weight outside the slots is checked against slot 0, so -1 counts as regular.
    int32_t slot = it.weight >= 0 && it.weight < FACE_FONT_SLOTS ? it.weight : 0;
    if (!font_check_text_glyphs(&fonts[0].slot[slot], it.text, text, size)) return false;
  }
  for (int32_t a = 0; a < face->ann_count; a++)
    if (!font_check_text_glyphs(&fonts[0].slot[0], face->ann_text[a], text, size)) return false;
  return true;
}

double face_text_advance(const face_t* face, const char* text, double size) {
  double w = font_text_advance(face_font_slot(face, 0), text, size);
  return w < 0 ? 0 : w;
}

namespace {

bool validate_loaded(const face_t* face, char* text, size_t size) { return face_fonts_validate(face, "", text, size); }

const face_font_services_t kServices = {
    .validate = validate_loaded,
    .text_advance = face_text_advance,
    .annunciator_ink = face_annunciator_ink,
};

}  // namespace

void face_raster_install() { face_set_font_services(&kServices); }
