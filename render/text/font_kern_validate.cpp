// The kern and GPOS checks: the pair tables that kerning lookups search.
#include "render/text/font_validate.h"

// Steps from subtable to subtable by each one's own length, starting after the 4-byte table
// header. The position is kept in 64 bits and narrowed only after has() has accepted it, so adding
// up lengths cannot wrap. A table with a count of 0 passes.
bool font_kern_validate(font_span_t t) {
  const uint32_t count = t.u16(2);
  uint64_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (!t.has(at, 6)) return false;
    const uint32_t p = uint32_t(at);
    const uint32_t length = t.u16(p + 2), coverage = t.u16(p + 4);
    // The subtable header is itself 6 bytes, so a smaller length would put the next subtable
    // inside this one.
    if (length < 6 || !t.has(at, length)) return false;
    if (coverage == 1) {  // horizontal, format 0
      if (!t.has(at, 14)) return false;
      // The pairs are measured against the whole table and not against length: 10 pairs need 14 +
      // 6 * 10 = 74 bytes from the subtable start. The product is taken in 64 bits.
      if (!t.has(at, 14 + 6 * uint64_t(t.u16(p + 6)))) return false;
    }
    at += length;
  }
  return true;
}

namespace {

// The walk through GPOS: a span of the table and a running budget that every
// count visited uses up, so that overlapping offsets cannot make the check
// slow.
struct gpos_walk_t {
  font_span_t t;
  uint64_t budget = 0;
  // Charges n + 1, so even an empty list costs something and a long chain of empty ones still
  // ends. With a budget of 10, spend(4) leaves 5 and a following spend(5) fails, because 6 is more
  // than 5. Comparing before subtracting keeps the unsigned budget from wrapping.
  bool spend(uint64_t n) {
    if (n + 1 > budget) return false;
    budget -= n + 1;
    return true;
  }
};

// A coverage table; sets the highest coverage index it can give (or -1).
bool gpos_coverage_ok(gpos_walk_t* w, uint64_t at, int64_t* max_index) {
  *max_index = -1;
  if (!w->t.has(at, 4)) return false;
  const uint32_t p = uint32_t(at);
  const uint32_t format = w->t.u16(p), count = w->t.u16(p + 2);
  if (!w->spend(count)) return false;
  if (format == 1) {
    if (!w->t.has(at + 4, 2 * uint64_t(count))) return false;
    *max_index = int64_t(count) - 1;
    return true;
  }
  if (format == 2) {
    if (!w->t.has(at + 4, 6 * uint64_t(count))) return false;
    for (uint32_t r = 0; r < count; ++r) {
      const uint32_t q = p + 4 + 6 * r;
      const uint32_t start = w->t.u16(q), end = w->t.u16(q + 2), first = w->t.u16(q + 4);
      // A reversed range would make the unsigned end - start below wrap to a huge value.
      if (end < start) return false;
      // The index grows by one per glyph in the range: start 10, end 14 and first 3 reach index 7.
      // Ranges need not be in order, so the maximum is kept over them all.
      const int64_t top = int64_t(first) + (end - start);
      if (top > *max_index) *max_index = top;
    }
    return true;
  }
  return false;
}

// Format 1 keeps its count at offset 4, after the start glyph, and lists 2 bytes per glyph; format
// 2 keeps it at offset 2 and lists 6-byte ranges.
bool gpos_class_def_ok(gpos_walk_t* w, uint64_t at) {
  if (!w->t.has(at, 4)) return false;
  const uint32_t p = uint32_t(at);
  const uint32_t format = w->t.u16(p);
  if (format == 1) {
    if (!w->t.has(at, 6)) return false;
    const uint32_t count = w->t.u16(p + 4);
    return w->spend(count) && w->t.has(at + 6, 2 * uint64_t(count));
  }
  if (format == 2) {
    const uint32_t count = w->t.u16(p + 2);
    return w->spend(count) && w->t.has(at + 4, 6 * uint64_t(count));
  }
  return false;
}

// Size in bytes of a value record of the value formats that kerning reads;
// 0 for any other format.
uint32_t gpos_value_size(uint32_t format) {
  // Each set bit of a value format adds one 2-byte field, so one bit gives 2 and two bits give 4.
  if (format == 0x0004) return 2;
  if (format == 0x0044) return 4;
  return 0;
}

bool gpos_pair_ok(gpos_walk_t* w, uint64_t at) {
  if (!w->t.has(at, 8)) return false;
  const uint32_t p = uint32_t(at);
  const uint32_t format = w->t.u16(p);
  int64_t max_index = -1;
  // Offsets inside the subtable count from its own start. The coverage is checked before the value
  // formats are looked at, so a bad one fails the font even when the pairs are skipped.
  if (!gpos_coverage_ok(w, at + w->t.u16(p + 2), &max_index)) return false;
  const uint32_t value1 = w->t.u16(p + 4), value2 = w->t.u16(p + 6);
  const uint32_t size = gpos_value_size(value1);
  if (size == 0 || value2 != 0) return true;  // not read for kerning
  if (format == 1) {
    if (!w->t.has(at, 10)) return false;
    const uint32_t sets = w->t.u16(p + 8);
    if (!w->spend(sets) || !w->t.has(at + 10, 2 * uint64_t(sets))) return false;
    // A coverage index selects a pair set, so with 3 sets the highest index may be 2. An empty
    // coverage table gives -1 and passes with any number of sets.
    if (max_index >= int64_t(sets)) return false;
    for (uint32_t s = 0; s < sets; ++s) {
      const uint64_t set = at + w->t.u16(p + 10 + 2 * s);
      if (!w->t.has(set, 2)) return false;
      const uint32_t pairs = w->t.u16(uint32_t(set));
      // A pair is a 2-byte glyph id followed by its value record, so 4 or 6 bytes.
      if (!w->spend(pairs) || !w->t.has(set + 2, uint64_t(pairs) * (2 + size))) return false;
    }
    return true;
  }
  if (format == 2) {
    if (!w->t.has(at, 16)) return false;
    if (!gpos_class_def_ok(w, at + w->t.u16(p + 8)) || !gpos_class_def_ok(w, at + w->t.u16(p + 10))) return false;
    // Two 16-bit counts multiply to just under 2^32; the later factor of up to 4 is why the
    // product is 64 bits wide.
    const uint64_t cells = uint64_t(w->t.u16(p + 12)) * w->t.u16(p + 14);
    return w->spend(cells) && w->t.has(at + 16, cells * size);
  }
  return true;
}

}  // namespace

bool font_gpos_validate(font_span_t t) {
  if (t.size < 10) return false;
  const uint32_t major = t.u16(0), minor = t.u16(2);
  if (major != 1 || minor > 1) return false;
  // The budget grows with the table: 1000 bytes allow 16000 units, shared by all lookups and
  // subtables.
  gpos_walk_t w{t, 16 * uint64_t(t.size)};
  const uint64_t list = t.u16(8);
  if (!t.has(list, 2)) return false;
  const uint32_t lookups = t.u16(uint32_t(list));
  if (!w.spend(lookups) || !t.has(list + 2, 2 * uint64_t(lookups))) return false;
  for (uint32_t i = 0; i < lookups; ++i) {
    const uint64_t lookup = list + t.u16(uint32_t(list + 2 + 2 * i));
    if (!t.has(lookup, 6)) return false;
    const uint32_t type = t.u16(uint32_t(lookup)), subtables = t.u16(uint32_t(lookup + 4));
    if (!w.spend(subtables) || !t.has(lookup + 6, 2 * uint64_t(subtables))) return false;
    // Lookups other than pair adjustment (2) and extension (9) have only their header and offset
    // list checked.
    if (type != 2 && type != 9) continue;
    for (uint32_t s = 0; s < subtables; ++s) {
      uint64_t sub = lookup + t.u16(uint32_t(lookup + 6 + 2 * s));
      if (type == 9) {
        if (!t.has(sub, 8)) return false;
        // An extension matters here only when it wraps a pair adjustment lookup; its 32-bit offset
        // then counts from the extension subtable itself.
        if (t.u16(uint32_t(sub)) != 1 || t.u16(uint32_t(sub + 2)) != 2) continue;
        sub += t.u32(uint32_t(sub + 4));
      }
      if (!gpos_pair_ok(&w, sub)) return false;
    }
  }
  return true;
}
