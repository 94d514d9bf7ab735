// The display block of a skin: geometry, colours, digit cells, segments,
// character table, dot matrix and annunciators.
#include <cstdlib>

#include "core/util/diagnostics.h"
#include "skins/kml_parse_state.h"

namespace {

// Maps the letters a to q to 0 to 16, the index into the skin's segment table and the bit number
// in character masks.
bool segment_letter(kml_parser_t* p, int32_t* index) {
  int32_t c;
  if (!kml_expect_char(p, &c) || !kml_check_range(p, c, 'a', 'q')) return false;
  *index = c - 'a';
  return true;
}

// The slot must be empty, or the record in it would be lost; both callers check that first. The
// skin holds the new record at once, so an error later in its block leaves nothing loose to free.
kml_segment_t* new_segment(kml_parser_t* p, int32_t index) {
  kml_segment_t* segment = static_cast<kml_segment_t*>(alloc_zeroed(sizeof(kml_segment_t)));
  p->skin->segments[index] = segment;
  return segment;
}

// The keyword is only peeked at here, and the chosen form takes it. A form's true or false becomes
// 1 or 0, while -1 leaves it to kml_statements to report a keyword that has no place in this
// block.
int annunciator_statement(kml_parser_t* p) {
  // p->current carries the number from annunciator_block to this callback, which gets no argument
  // but the parser.
  kml_annunciator_t* a = p->skin->annunciators[p->current];
  switch (kml_peek(p)) {
    case KT_SIZE: return kml_size_form(p, &a->size);
    case KT_OFFSET: return kml_offset_form(p, &a->offset);
    case KT_DOWN: return kml_offset_form(p, &a->down);
    default: return -1;
  }
}

bool annunciator_block(kml_parser_t* p) {
  return kml_new_numbered(p, p->skin->annunciators, KML_ANNUNCIATORS, &p->current) &&
         kml_statements(p, annunciator_statement);
}

int annunciators_statement(kml_parser_t* p) {
  switch (kml_peek(p)) {
    case KT_IMAGE:
    case KT_BITMAP: return kml_image_form(p, &p->skin->annunciator_image);
    case KT_ANNUNCIATOR: return annunciator_block(p);
    default: return -1;
  }
}

int digits_statement(kml_parser_t* p) {
  kml_skin_t* skin = p->skin;
  switch (kml_peek(p)) {
    case KT_OFFSET: return kml_offset_form(p, &skin->digit_offset);
    case KT_SIZE: return kml_size_form(p, &skin->digit_size);
    default: return -1;
  }
}

int segment_color_statement(kml_parser_t* p) {
  if (kml_peek(p) != KT_COLOR) return -1;
  kml_color_t color;
  // The color has already been reported as wrong, so 0 is returned and not -1, which would add a
  // syntax error on top.
  if (!kml_rgb_form(p, &color)) return 0;
  kml_segment_t* segment = p->skin->segments[p->current];
  segment->red = color.red;
  segment->green = color.green;
  segment->blue = color.blue;
  return 1;
}

int segments_statement(kml_parser_t* p) {
  kml_skin_t* skin = p->skin;
  kml_point_t offset;
  kml_size_t size;
  int32_t index;
  switch (kml_peek(p)) {
    case KT_IMAGE:
    case KT_BITMAP: return kml_image_form(p, &skin->segments_image);
    case KT_OFFSET:
      // The values go through a local, so a failed form leaves the skin's earlier offset as it
      // was.
      if (!kml_offset_form(p, &offset)) return 0;
      skin->segments_offset = {1, offset.x, offset.y};
      return 1;
    case KT_SIZE:
      if (!kml_size_form(p, &size)) return 0;
      skin->segments_size = {1, size.w, size.h};
      return 1;
    case KT_ALPHA:
      skin->segments_alpha = true;
      return kml_take(p);
    case KT_SIGN:
      if (!kml_take(p) || !segment_letter(p, &index)) return 0;
      // Stored one higher than the index: a gives 1 and g gives 7, so no letter is stored as 0.
      skin->sign_segment = index + 1;
      return 1;
    case KT_SEGMENT:
      if (!kml_take(p) || !segment_letter(p, &index)) return 0;
      if (skin->segments[index] != nullptr) return kml_fail(p, "duplicate KML definition");
      new_segment(p, index);
      // Set before the block is read, because segment_color_statement finds its segment through
      // it.
      p->current = index;
      return kml_statements(p, segment_color_statement);
    default: return -1;
  }
}

int display_segment_statement(kml_parser_t* p) {
  switch (kml_peek(p)) {
    case KT_OFFSET:
      // The values wait in the parser until the block ends, since offset, size and color may come
      // in any order and what is required depends on the kind.
      if (!kml_offset_form(p, &p->segment_offset)) return 0;
      p->segment_offset_given = true;
      return 1;
    case KT_SIZE:
      if (!kml_size_form(p, &p->segment_size)) return 0;
      p->segment_size_given = true;
      return 1;
    case KT_COLOR:
      if (!kml_rgb_form(p, &p->segment_color)) return 0;
      p->segment_color_given = true;
      return 1;
    default: return -1;
  }
}

// "segment" CHAR kind ... "end": a segment with its own rectangle (line,
// rect) or a scaled segment that sets the segment region of the display.
bool display_segment(kml_parser_t* p) {
  int32_t letter;
  if (!kml_take(p) || !kml_expect_char(p, &letter)) return false;
  kml_token_t kind_token = kml_peek(p);
  // The kind is looked at before the letter's range, so a wrong keyword is reported as a syntax
  // error even when the letter is out of range too.
  if (kind_token != KT_SCALED && kind_token != KT_LINE && kind_token != KT_RECT) return kml_syntax_error(p);
  if (!kml_take(p) || !kml_check_range(p, letter, 'a', 'q')) return false;
  kml_skin_t* skin = p->skin;
  int32_t index = letter - 'a';
  if (skin->segments[index] != nullptr) return kml_fail(p, "duplicate KML definition");
  kml_segment_t* segment = new_segment(p, index);
  segment->kind = kind_token == KT_SCALED ? KML_SEGMENT_SCALED : kind_token == KT_LINE ? KML_SEGMENT_LINE : KML_SEGMENT_RECT;
  p->current = index;
  // These flags outlive a block. Without the reset, a segment lacking a size would pass with the
  // size of the one before it.
  p->segment_offset_given = p->segment_size_given = p->segment_color_given = false;
  if (!kml_statements(p, display_segment_statement)) return false;
  bool placed = p->segment_offset_given && p->segment_size_given;
  if (segment->kind != KML_SEGMENT_SCALED) {
    if (!placed) return kml_fail(p, "segment needs offset and size");
    segment->x = p->segment_offset.x;
    segment->y = p->segment_offset.y;
    segment->w = p->segment_size.w;
    segment->h = p->segment_size.h;
    return true;
  }
  if (!p->segment_color_given) return kml_fail(p, "scaled segment needs a color");
  segment->red = p->segment_color.red;
  segment->green = p->segment_color.green;
  segment->blue = p->segment_color.blue;
  skin->scaled_segments = true;
  if (!placed) return kml_fail(p, "scaled segment needs offset and size");
  // One region serves all scaled segments of the skin, so the rectangle of the last such block
  // stands.
  skin->segments_offset = {1, p->segment_offset.x, p->segment_offset.y};
  skin->segments_size = {1, p->segment_size.w, p->segment_size.h};
  return true;
}

// "character" CODE "segment" CHAR ... "end"; the letters do not pile up on
// the parse stack.
bool character_statement(kml_parser_t* p) {
  if (!kml_take(p)) return false;
  bool is_default = false;
  int32_t code = 0;
  switch (kml_peek(p)) {
    case KT_DEFAULT:
      is_default = true;
      if (!kml_take(p)) return false;
      break;
    case KT_NUMBER:
    case KT_CHAR:
      // A number and a character both end as a code, so 65 and the letter A reach the same entry.
      code = p->value.number;
      if (!kml_take(p) || !kml_check_range(p, code, 0, 255)) return false;
      break;
    default: return kml_syntax_error(p);
  }
  if (!kml_expect(p, KT_SEGMENT)) return false;
  // Each letter is reduced back to this mark, so a long list needs no more depth than a short one.
  size_t mark = p->depth;
  if (!kml_grow(p)) return false;
  uint32_t mask = 0;
  while (kml_peek(p) == KT_CHAR) {
    int32_t index;
    if (!segment_letter(p, &index)) return false;
    // Letters a, b and d give 1 + 2 + 8 = 11. A repeated letter changes nothing, and an empty list
    // leaves 0.
    mask |= 1u << index;
    kml_reduce(p, mark);
  }
  if (!kml_expect(p, KT_END)) return false;
  kml_skin_t* skin = p->skin;
  if (is_default) {
    skin->char_default_set = true;
    skin->char_default_mask = mask;
  } else {
    // The flag tells a character defined without segments, mask 0, from one that was not defined.
    // A second definition of a code replaces the first, unlike a second segment, which is refused.
    skin->char_set[code] = true;
    skin->char_masks[code] = mask;
  }
  return true;
}

bool matrix_statement(kml_parser_t* p) {
  // Filled in two halves around the size keyword: "matrix 100 20 size 300 60" gives 100, 20, 300,
  // 60. The skin is changed only after all four pass their ranges.
  int32_t v[4];
  if (!kml_keyword_numbers(p, 2, v)) return false;
  if (kml_peek(p) != KT_SIZE) return kml_syntax_error(p);
  if (!kml_keyword_numbers(p, 2, v + 2)) return false;
  if (!kml_check_range(p, v[0], 1, 1024) || !kml_check_range(p, v[1], 1, 1024) ||
      !kml_check_range(p, v[2], 1, 4096) || !kml_check_range(p, v[3], 1, 4096))
    return false;
  kml_skin_t* skin = p->skin;
  skin->matrix_cols = v[0];
  skin->matrix_rows = v[1];
  skin->matrix_width = v[2];
  skin->matrix_height = v[3];
  return true;
}

int display_statement(kml_parser_t* p) {
  kml_skin_t* skin = p->skin;
  int32_t v;
  switch (kml_peek(p)) {
    case KT_ZOOM:
      if (!kml_keyword_numbers(p, 1, &v)) return 0;
      skin->zoom = v;
      return 1;
    case KT_TRANSPARENT:
      skin->display_transparent = true;
      return kml_take(p);
    case KT_SIZE: return kml_size_form(p, &skin->display_size);
    case KT_OFFSET: return kml_offset_form(p, &skin->display_offset);
    // The highest index is one below the table's length, which keeps the write inside it.
    case KT_COLOR: return kml_color_statement(p, skin->display_colors, KML_DISPLAY_COLORS - 1);
    case KT_DIGITS:
      // The count must be followed by a block with at least one statement, as kml_statements
      // refuses an empty one.
      if (!kml_keyword_numbers(p, 1, &v) || !kml_check_range(p, v, 1, 15)) return 0;
      skin->digit_count = v;
      return kml_statements(p, digits_statement);
    case KT_SEGMENTS: return kml_take(p) && kml_statements(p, segments_statement);
    case KT_ANNUNCIATORS: return kml_annunciators_block(p);
    // An annunciator may stand directly in the display block or inside an annunciators block; both
    // fill the same table.
    case KT_ANNUNCIATOR: return annunciator_block(p);
    case KT_SEGMENT: return display_segment(p);
    case KT_CHARACTER: return character_statement(p);
    case KT_MATRIX: return matrix_statement(p);
    default: return -1;
  }
}

}  // namespace

// The caller must have peeked at the opening keyword without taking it, since kml_take drops
// whatever token is next.
bool kml_annunciators_block(kml_parser_t* p) { return kml_take(p) && kml_statements(p, annunciators_statement); }

bool kml_display_section(kml_parser_t* p) { return kml_take(p) && kml_statements(p, display_statement); }
