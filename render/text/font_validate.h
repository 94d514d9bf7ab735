// The font validator: checks every table and glyph of a TrueType or
// OpenType (CFF) font that the font engine will read later, so that the
// engine never reads outside the font's bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/text/font_bytes.h"

enum font_table_id_t : int {
  font_table_cmap,
  font_table_head,
  font_table_hhea,
  font_table_hmtx,
  font_table_maxp,
  font_table_loca,
  font_table_glyf,
  font_table_cff,
  font_table_kern,
  font_table_gpos,
  font_table_count,
};

struct font_table_t {
  uint32_t offset = 0;
  uint32_t length = 0;
  bool present = false;
};

struct font_record_t {
  const uint8_t* data = nullptr;
  size_t length = 0;
  uint32_t font_start = 0;  // offset of the font used (the first of a collection)
  font_table_t tables[font_table_count];
  uint32_t glyph_count = 0;
  uint32_t metric_count = 0;
  uint32_t units_per_em = 0;
  bool long_loca = false;

  font_span_t span(font_table_id_t id) const {
    return font_span_t{data + tables[id].offset, tables[id].length};
  }
};

// Checks the table directory and the fixed tables; fills the record.
bool font_tables_validate(font_record_t* record, const uint8_t* data, size_t length);

// Checks the glyph-level data of a record that passed font_tables_validate:
// cmap, kern, GPOS and every glyf glyph.
bool font_glyphs_validate(const font_record_t* record);

// The parts of both, one per table family.
bool font_cff_validate(font_span_t cff, uint32_t glyph_count);
bool font_cmap_validate(font_span_t cmap, uint32_t glyph_count);
bool font_kern_validate(font_span_t kern);
bool font_gpos_validate(font_span_t gpos);
bool font_glyf_validate(const font_record_t* record);

// The deepest composite nesting accepted and the most points a glyph may
// gather from its components.
inline constexpr int font_max_composite_depth = 16;
inline constexpr uint32_t font_max_composite_points = 0x40000;
