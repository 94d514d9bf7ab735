// The CFF check: every INDEX and DICT that the font engine reads must lie
// inside the CFF table.
#include "render/text/font_validate.h"

namespace {

// All positions count from the start of the table, not of the INDEX. An empty INDEX sets only
// count and end.
struct cff_index_t {
  uint32_t count = 0;
  uint32_t offset_size = 0;
  uint32_t offsets_at = 0;  // first offset entry
  uint32_t data_at = 0;     // byte before the first object (offsets count from 1)
  uint32_t end = 0;         // first byte after the INDEX
};

// Joins offset_size bytes, high byte first. i may equal count, as an INDEX has one entry more than
// objects. No bounds are tested here: cff_index_parse has checked the offset array before the
// first call.
uint32_t cff_offset(font_span_t t, const cff_index_t& idx, uint32_t i) {
  uint32_t v = 0;
  for (uint32_t k = 0; k < idx.offset_size; ++k) v = v << 8 | t.u8(idx.offsets_at + i * idx.offset_size + k);
  return v;
}

// Parses the INDEX at pos; every object must lie inside the table.
bool cff_index_parse(font_span_t t, uint32_t pos, cff_index_t* idx) {
  *idx = cff_index_t{};
  if (!t.has(pos, 2)) return false;
  idx->count = t.u16(pos);
  if (idx->count == 0) {
    idx->end = pos + 2;
    return true;
  }
  if (!t.has(pos, 3)) return false;
  idx->offset_size = t.u8(pos + 2);
  if (idx->offset_size < 1 || idx->offset_size > 4) return false;
  idx->offsets_at = pos + 3;
  const uint64_t table_bytes = (uint64_t(idx->count) + 1) * idx->offset_size;
  if (!t.has(idx->offsets_at, table_bytes)) return false;
  // With pos 10, two objects and 1-byte offsets 1, 4, 6: offsets_at is 13, the array takes 3
  // bytes, data_at is 15, the objects start at 16 and 19, and end is 21.
  idx->data_at = uint32_t(idx->offsets_at + table_bytes - 1);
  uint32_t previous = 1;
  for (uint32_t i = 0; i <= idx->count; ++i) {
    const uint32_t off = cff_offset(t, *idx, i);
    // Offsets start at 1 and never fall; equal neighbours are an empty object. cff_index_object
    // relies on this for b - a.
    if (off < previous || (i == 0 && off != 1)) return false;
    if (!t.has(uint64_t(idx->data_at) + off, 0)) return false;
    previous = off;
  }
  idx->end = idx->data_at + previous;
  return true;
}

// Object i of a parsed INDEX as a span of the table.
font_span_t cff_index_object(font_span_t t, const cff_index_t& idx, uint32_t i, uint32_t* at) {
  const uint32_t a = cff_offset(t, idx, i), b = cff_offset(t, idx, i + 1);
  *at = idx.data_at + a;
  return font_span_t{t.data + *at, b - a};
}

// The integer operands of one DICT operator (op, or 0x100 | op for the
// escaped ones). Returns false for a malformed DICT or an operand of the
// operator that is not an integer; a missing operator leaves found false.
bool cff_dict_ints(font_span_t d, uint32_t key, int32_t* out, int count, bool* found) {
  *found = false;
  uint32_t pos = 0;
  int32_t values[48];
  bool is_int[48];
  int n = 0;
  // Operands come before their operator, so they pile up in values until a byte of 0 to 21
  // arrives.
  while (pos < d.size) {
    const uint32_t b0 = d.u8(pos);
    if (b0 <= 21) {
      uint32_t op = b0;
      ++pos;
      if (b0 == 12) {
        if (pos >= d.size) return false;
        // 12 then 36 gives 0x124.
        op = 0x100 | d.u8(pos++);
      }
      if (op == key) {
        if (n < count) return false;
        for (int i = 0; i < count; ++i) {
          if (!is_int[i]) return false;
          out[i] = values[i];
        }
        *found = true;
        return true;
      }
      n = 0;
      continue;
    }
    int32_t v = 0;
    bool integer = true;
    if (b0 >= 32 && b0 <= 246) {
      v = int32_t(b0) - 139;
      pos += 1;
    } else if (b0 >= 247 && b0 <= 250) {
      if (!d.has(pos, 2)) return false;
      // Two bytes cover 108 (247, 0) to 1131 (250, 255); the next case mirrors this for -108 to
      // -1131.
      v = (int32_t(b0) - 247) * 256 + int32_t(d.u8(pos + 1)) + 108;
      pos += 2;
    } else if (b0 >= 251 && b0 <= 254) {
      if (!d.has(pos, 2)) return false;
      v = -(int32_t(b0) - 251) * 256 - int32_t(d.u8(pos + 1)) - 108;
      pos += 2;
    } else if (b0 == 28) {
      if (!d.has(pos, 3)) return false;
      v = d.s16(pos + 1);
      pos += 3;
    } else if (b0 == 29) {
      if (!d.has(pos, 5)) return false;
      v = int32_t(d.u32(pos + 1));
      pos += 5;
    } else if (b0 == 30) {
      // A real number packs two nibbles per byte and ends at a nibble of 0xF. Its value is
      // dropped, and it fails the DICT only if the wanted operator uses it.
      integer = false;
      ++pos;
      for (;;) {
        if (pos >= d.size) return false;
        const uint32_t nibbles = d.u8(pos++);
        if ((nibbles & 0x0F) == 0x0F || (nibbles >> 4) == 0x0F) break;
      }
    } else {
      return false;  // reserved byte
    }
    if (n == 48) return false;
    values[n] = v;
    is_int[n] = integer;
    ++n;
  }
  return true;
}

// A Private DICT (size, offset) of a font DICT and its Subrs INDEX.
bool cff_private_ok(font_span_t t, font_span_t dict) {
  int32_t loc[2] = {0, 0};
  bool found = false;
  if (!cff_dict_ints(dict, 18, loc, 2, &found)) return false;
  if (!found || loc[0] == 0 || loc[1] == 0) return true;
  if (loc[0] < 0 || loc[1] < 0 || !t.has(uint32_t(loc[1]), uint32_t(loc[0]))) return false;
  const font_span_t priv{t.data + loc[1], uint32_t(loc[0])};
  int32_t subrs = 0;
  if (!cff_dict_ints(priv, 19, &subrs, 1, &found)) return false;
  if (!found || subrs == 0) return true;
  if (subrs < 0) return false;
  cff_index_t idx;
  // Subrs counts from the start of the Private DICT: a DICT at 500 and an operand of 40 put the
  // INDEX at 540.
  return cff_index_parse(t, uint32_t(loc[1]) + uint32_t(subrs), &idx);
}

// The caller has tested that at lies inside the table. Each font DICT number must be below
// dict_count, since it picks an entry of the font DICT INDEX.
bool cff_fdselect_ok(font_span_t t, uint32_t at, uint32_t glyph_count, uint32_t dict_count) {
  const uint32_t format = t.u8(at);
  if (format == 0) {
    if (!t.has(uint64_t(at) + 1, glyph_count)) return false;
    for (uint32_t g = 0; g < glyph_count; ++g) {
      if (t.u8(at + 1 + g) >= dict_count) return false;
    }
    return true;
  }
  if (format == 3) {
    if (!t.has(uint64_t(at) + 1, 2)) return false;
    const uint32_t ranges = t.u16(at + 1);
    // Each range is 3 bytes, a first glyph and a DICT number, and a 2-byte end glyph follows the
    // last.
    if (!t.has(uint64_t(at) + 3, uint64_t(ranges) * 3 + 2)) return false;
    for (uint32_t r = 0; r < ranges; ++r) {
      if (t.u8(at + 3 + 3 * r + 2) >= dict_count) return false;
    }
  }
  return true;
}

}  // namespace

bool font_cff_validate(font_span_t t, uint32_t glyph_count) {
  if (t.size < 4) return false;
  const uint32_t header_size = t.u8(2);
  cff_index_t names, top, strings, globals;
  // The four INDEXes follow each other with no directory, so each one is found only from the end
  // of the one before.
  if (!cff_index_parse(t, header_size, &names)) return false;
  if (!cff_index_parse(t, names.end, &top) || top.count == 0) return false;
  if (!cff_index_parse(t, top.end, &strings)) return false;
  if (!cff_index_parse(t, strings.end, &globals)) return false;
  uint32_t top_at = 0;
  const font_span_t top_dict = cff_index_object(t, top, 0, &top_at);

  // cff_dict_ints leaves these values alone when an operator is absent, so they are the defaults:
  // charstring type 2, and no font DICT array.
  int32_t charstrings = 0, charstring_type = 2, fd_array = 0, fd_select = 0;
  bool found = false;
  if (!cff_dict_ints(top_dict, 17, &charstrings, 1, &found)) return false;
  if (!cff_dict_ints(top_dict, 0x106, &charstring_type, 1, &found)) return false;
  if (!cff_dict_ints(top_dict, 0x124, &fd_array, 1, &found)) return false;
  if (!cff_dict_ints(top_dict, 0x125, &fd_select, 1, &found)) return false;
  if (charstrings <= 0 || charstring_type != 2) return false;
  if (!cff_private_ok(t, top_dict)) return false;

  cff_index_t glyphs;
  if (!cff_index_parse(t, uint32_t(charstrings), &glyphs) || glyphs.count < glyph_count) return false;

  // With a font DICT array, each glyph picks its DICT through fd_select, so both offsets are
  // needed and each DICT's Private part is checked too.
  if (fd_array != 0) {
    if (fd_array < 0 || fd_select <= 0 || uint32_t(fd_select) >= t.size) return false;
    cff_index_t dicts;
    if (!cff_index_parse(t, uint32_t(fd_array), &dicts)) return false;
    for (uint32_t i = 0; i < dicts.count; ++i) {
      uint32_t at = 0;
      if (!cff_private_ok(t, cff_index_object(t, dicts, i, &at))) return false;
    }
    if (!cff_fdselect_ok(t, uint32_t(fd_select), glyph_count, dicts.count)) return false;
  }
  return true;
}
