/*
 * Turns raw font bytes into a record of table positions and basic counts, then checks the data
 * those tables hold. The first stage finds the font inside a file or collection, reads its
 * directory and compares the fixed tables with the counts they declare. The second stage works
 * only from that record, so it must follow a successful first stage. The record is reset on entry
 * and filled along the way, so after a failure it may be partly filled.
 */
#include <cstring>
#include <initializer_list>

#include "render/text/font_validate.h"

namespace {

// The order must match font_table_id_t, because one index serves both this list and
// record->tables. The fifth byte holds the closing NUL; only four are compared.
constexpr char font_table_tags[font_table_count][5] = {"cmap", "head", "hhea", "hmtx", "maxp",
                                                       "loca", "glyf", "CFF ", "kern", "GPOS"};

bool font_tag_is_outline_font(uint32_t tag) {
  return tag == 0x00010000u || tag == 0x74727565u /* true */ || tag == 0x74797031u /* typ1 */ ||
         tag == 0x4F54544Fu /* OTTO */ || tag == 0x31000000u /* "1", 0, 0, 0 */;
}

// The offset of the font inside a collection, or of the file itself.
bool font_locate_start(const uint8_t* data, size_t length, uint32_t* start) {
  *start = 0;
  // Reads four bytes before looking at length, which relies on the caller having refused anything
  // under 12 bytes.
  if (std::memcmp(data, "ttcf", 4) != 0) return true;
  if (length < 16) return false;
  const uint32_t version = font_u32(data + 4);
  if (version != 0x00010000u && version != 0x00020000u) return false;
  const uint32_t fonts = font_u32(data + 8);
  if (fonts == 0 || !font_range_ok(12, uint64_t(fonts) * 4, length)) return false;
  *start = font_u32(data + 12);
  return *start < length;
}

}  // namespace

bool font_tables_validate(font_record_t* record, const uint8_t* data, size_t length) {
  *record = font_record_t{};
  // The upper limit keeps every accepted offset below 2^30, so it also fits a signed 32-bit int.
  if (data == nullptr || length < 12 || length > 0x3FFFFFFF) return false;
  record->data = data;
  record->length = length;
  uint32_t start = 0;
  if (!font_locate_start(data, length, &start)) return false;
  if (!font_range_ok(start, 12, length)) return false;
  if (!font_tag_is_outline_font(font_u32(data + start))) return false;
  const uint32_t table_count = font_u16(data + start + 4);
  if (table_count == 0 || !font_range_ok(uint64_t(start) + 12, uint64_t(table_count) * 16, length)) return false;
  record->font_start = start;

  for (uint32_t i = 0; i < table_count; ++i) {
    const uint8_t* entry = data + start + 12 + 16 * i;
    const uint32_t offset = font_u32(entry + 8);
    const uint32_t size = font_u32(entry + 12);
    // Offsets count from the start of the file, even for a font inside a collection. Every entry
    // must be in range, including tables that are not used here.
    if (offset < 1 || offset >= length || !font_range_ok(offset, size, length)) return false;
    for (int t = 0; t < font_table_count; ++t) {
      // When a tag occurs twice, the first entry wins.
      if (!record->tables[t].present && std::memcmp(entry, font_table_tags[t], 4) == 0) {
        record->tables[t] = font_table_t{offset, size, true};
      }
    }
  }

  const font_table_t* t = record->tables;
  for (int need : {font_table_cmap, font_table_head, font_table_hhea, font_table_hmtx, font_table_maxp}) {
    if (!t[need].present) return false;
  }
  // These minimums cover the fields read below: the head field at 50 ends at 52, the hhea field at
  // 34 ends at 36, and the maxp field at 4 ends at 6.
  if (t[font_table_cmap].length < 4 || t[font_table_head].length < 54 || t[font_table_hhea].length < 36 ||
      t[font_table_maxp].length < 6) {
    return false;
  }
  if (t[font_table_kern].present && t[font_table_kern].length < 4) return false;

  const font_span_t head = record->span(font_table_head);
  const font_span_t hhea = record->span(font_table_hhea);
  const font_span_t maxp = record->span(font_table_maxp);
  const font_span_t cmap = record->span(font_table_cmap);
  record->glyph_count = maxp.u16(4);
  record->units_per_em = head.u16(18);
  const uint32_t loca_format = head.u16(50);
  record->metric_count = hhea.u16(34);
  if (record->glyph_count == 0) return false;
  if (record->units_per_em < 16 || record->units_per_em > 16384) return false;
  if (loca_format > 1) return false;
  record->long_loca = loca_format == 1;
  // Keeping metric_count within glyph_count also stops the subtraction in hmtx_needed from
  // wrapping.
  if (record->metric_count == 0 || record->metric_count > record->glyph_count) return false;
  if (uint64_t(cmap.size) < 4 + 8 * uint64_t(cmap.u16(2))) return false;
  // Full metrics take 4 bytes, the remaining glyphs 2 each: 100 glyphs with 40 metrics need 160 +
  // 120 = 280 bytes.
  const uint64_t hmtx_needed =
      4 * uint64_t(record->metric_count) + 2 * uint64_t(record->glyph_count - record->metric_count);
  if (t[font_table_hmtx].length < hmtx_needed) return false;

  if (t[font_table_glyf].present) {
    const uint64_t entry = record->long_loca ? 4 : 2;
    // loca has one entry more than there are glyphs, marking the end of the last one: 100 glyphs
    // need 202 bytes in the short form.
    return t[font_table_loca].present && t[font_table_loca].length >= (uint64_t(record->glyph_count) + 1) * entry;
  }
  return t[font_table_cff].present && font_cff_validate(record->span(font_table_cff), record->glyph_count);
}

// kern and GPOS are optional and pass when absent. A font without glyf had its CFF outlines
// checked in the first stage.
bool font_glyphs_validate(const font_record_t* record) {
  if (!font_cmap_validate(record->span(font_table_cmap), record->glyph_count)) return false;
  if (record->tables[font_table_kern].present && !font_kern_validate(record->span(font_table_kern))) return false;
  if (record->tables[font_table_gpos].present && !font_gpos_validate(record->span(font_table_gpos))) return false;
  return !record->tables[font_table_glyf].present || font_glyf_validate(record);
}
