#include "render/text/font_engine.h"

namespace {

// The offset inside cmap of the subtable the engine will use: the last
// Unicode one, else the last symbol one; 0 for none.
uint32_t font_cmap_subtable(const font_record_t& record, bool* unicode) {
  const font_span_t cmap = record.span(font_table_cmap);
  uint32_t found_unicode = 0, found_symbol = 0;
  for (uint32_t i = 0, n = cmap.u16(2); i < n; ++i) {
    const uint32_t platform = cmap.u16(4 + 8 * i), encoding = cmap.u16(6 + 8 * i);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) found_unicode = cmap.u32(8 + 8 * i);
    if (platform == 3 && encoding == 0) found_symbol = cmap.u32(8 + 8 * i);
  }
  *unicode = found_unicode != 0;
  return found_unicode != 0 ? found_unicode : found_symbol;
}

}  // namespace

bool font_validate_and_init(font_info_t* info, const uint8_t* data, size_t length) {
  *info = font_info_t{};
  if (!font_tables_validate(&info->record, data, length) || !font_glyphs_validate(&info->record)) return false;
  const font_record_t& record = info->record;
  unsigned char* bytes = const_cast<unsigned char*>(data);  // the engine only reads
  bool unicode = false;
  const uint32_t subtable = font_cmap_subtable(record, &unicode);
  if (!stbtt_InitFont(&info->tt, bytes, int(record.font_start))) {
    if (unicode || subtable == 0) return false;
    // No Unicode subtable: the engine stopped after everything but the
    // cmap choice; finish with the symbol subtable.
    info->tt.index_map = int(record.tables[font_table_cmap].offset + subtable);
    info->tt.indexToLocFormat = record.long_loca ? 1 : 0;
  }
  if (!record.tables[font_table_glyf].present) {
    info->tt.cff.size = int(record.tables[font_table_cff].length);  // keep CFF reads inside the table
  }
  info->units_per_em = record.units_per_em;
  int glyph = stbtt_FindGlyphIndex(&info->tt, 'H');
  if (glyph == 0 && !unicode) glyph = stbtt_FindGlyphIndex(&info->tt, 0xF000 + 'H');
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (glyph == 0 || !stbtt_GetGlyphBox(&info->tt, glyph, &x0, &y0, &x1, &y1) || y1 <= 0) return false;
  info->cap_height = float(y1);
  return true;
}
