/*
 * Fills a skin record by recursive descent over the scanner's tokens, with one token of lookahead.
 * kml_parse runs section for one block after another; most blocks create or find their record and
 * then let kml_statements call a statement function, which picks its case from kml_peek and
 * answers 1, 0 or -1. Which switch, position or button is being filled passes through current and
 * current_position in the shared parser state, so these must be set before the block's statements
 * run.
 */
#include "skins/kml_parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/diagnostics.h"
#include "skins/kml_parse_state.h"

namespace {

bool text_statement(kml_parser_t* p, char** slot) {
  char* text = nullptr;
  if (!kml_take(p) || !kml_expect_string(p, &text)) return false;
  kml_replace_text(slot, text);
  return true;
}

// KML_ORIENTATION_NONE serves twice: locally for a word that is not known, and in the record for
// an orientation not set yet. strcmp compares exactly, so "Horizontal" is refused although
// keywords match in either case.
bool orientation_statement(kml_parser_t* p) {
  char* text = nullptr;
  if (!kml_take(p) || !kml_expect_string(p, &text)) return false;
  uint32_t orientation = KML_ORIENTATION_NONE;
  if (strcmp(text, "horizontal") == 0) orientation = KML_ORIENTATION_HORIZONTAL;
  if (strcmp(text, "vertical") == 0) orientation = KML_ORIENTATION_VERTICAL;
  free(text);
  if (orientation == KML_ORIENTATION_NONE) return kml_fail(p, "orientation must be horizontal or vertical");
  if (p->skin->orientation != KML_ORIENTATION_NONE) return kml_fail(p, "duplicate orientation");
  p->skin->orientation = orientation;
  return true;
}

bool face_statement(kml_parser_t* p) {
  char* name = nullptr;
  if (!kml_take(p) || !kml_expect_string(p, &name)) return false;
  kml_skin_t* skin = p->skin;
  if (skin->face == nullptr) {
    skin->face = name;
  } else if (skin->second_face == nullptr) {
    skin->second_face = name;
  } else {
    free(name);
    return kml_fail(p, "more than two faces");
  }
  return true;
}

int global_statement(kml_parser_t* p) {
  kml_skin_t* skin = p->skin;
  int32_t v[2];
  char* text = nullptr;
  switch (kml_peek(p)) {
    case KT_TITLE: return text_statement(p, &skin->title);
    case KT_AUTHOR: return text_statement(p, &skin->author);
    case KT_LABEL: return text_statement(p, &skin->label);
    case KT_MODEL: return text_statement(p, &skin->model);
    case KT_HARDWARE: return text_statement(p, &skin->hardware);
    case KT_ROM: return text_statement(p, &skin->rom);
    case KT_LISTING:
      if (!kml_take(p) || !kml_expect_string(p, &text)) return 0;
      free(text);
      return 1;
    case KT_ORIENTATION: return orientation_statement(p);
    case KT_BITMAP: return kml_image_form(p, &skin->image);
    case KT_IMAGE:
      // Two statements start with this word, one followed by a string and one by "credit". The
      // keyword must be taken before the next token can be seen, which rules out kml_image_form,
      // as that wants its keyword still ahead.
      if (!kml_take(p)) return 0;
      if (kml_peek(p) == KT_CREDIT) return text_statement(p, &skin->image_credit);
      if (!kml_expect_string(p, &text)) return 0;
      kml_replace_text(&skin->image, text);
      return 1;
    case KT_DMSTYLE:
      skin->dm_style = true;
      return kml_take(p);
    case KT_FACE: return face_statement(p);
    case KT_OVERLAY:
      if (!kml_take(p) || !kml_expect(p, KT_DEFAULT)) return 0;
      if (kml_peek(p) != KT_IMAGE && kml_peek(p) != KT_BITMAP) return kml_syntax_error(p);
      return kml_image_form(p, &skin->overlay_default_image);
    case KT_TRANSPARENCY:
      if (!kml_keyword_numbers(p, 1, v)) return 0;
      skin->transparency_set = 1;
      skin->transparency = v[0];
      return 1;
    case KT_COLOR: return kml_color_statement(p, skin->colors, KML_GLOBAL_COLORS - 1);
    case KT_PRINT:
      if (!kml_take(p) || !kml_expect_string(p, &text)) return 0;
      diag_trace("%s\n", text);
      free(text);
      return 1;
    case KT_DEBUG:
      if (!kml_keyword_numbers(p, 1, v)) return 0;
      skin->debug_level = v[0];
      return 1;
    case KT_TERMINAL:
      if (!kml_keyword_numbers(p, 2, v)) return 0;
      // The limits are inclusive: 80 24 and 132 66 pass, 19 24 and 80 67 fail. Neither field is
      // stored unless both numbers pass.
      if (v[0] < 20 || v[0] > 132 || v[1] < 2 || v[1] > 66)
        return kml_fail(p, "terminal COLS ROWS: 20-132 columns, 2-66 rows");
      skin->terminal_cols = v[0];
      skin->terminal_rows = v[1];
      return 1;
    default: return -1;
  }
}

int background_statement(kml_parser_t* p) {
  kml_skin_t* skin = p->skin;
  kml_point_t offset;
  kml_size_t size;
  switch (kml_peek(p)) {
    case KT_OFFSET:
      if (!kml_offset_form(p, &offset)) return 0;
      skin->background_offset = {1, offset.x, offset.y};
      return 1;
    case KT_SIZE:
      if (!kml_size_form(p, &size)) return 0;
      skin->background_size = {1, size.w, size.h};
      return 1;
    default: return -1;
  }
}

// "paper", "paperbutton" or "card" with offset, size and the card's options,
// checked when the block ends.
bool rectangle_section(kml_parser_t* p) {
  // Unlike a kml_statements block, this one has a fixed order: offset, size, an optional cardclip,
  // an optional cardscale, end. The kind is saved before its keyword is taken, because the checks
  // after the block still need it.
  kml_skin_t* skin = p->skin;
  kml_token_t kind = kml_peek(p);
  kml_point_t offset;
  kml_size_t size;
  if (!kml_take(p)) return false;
  if (kml_peek(p) != KT_OFFSET) return kml_syntax_error(p);
  if (!kml_offset_form(p, &offset)) return false;
  if (kml_peek(p) != KT_SIZE) return kml_syntax_error(p);
  if (!kml_size_form(p, &size)) return false;
  bool clip_given = false, scale_given = false;
  int32_t scale = 0;
  if (kml_peek(p) == KT_CARDCLIP) {
    size_t mark = p->depth;
    int32_t clip[4];
    if (!kml_keyword_numbers(p, 4, clip)) return false;
    for (int i = 0; i < 4; i++)
      if (!kml_check_range(p, clip[i], 0, 4095)) return false;
    memcpy(skin->card_clip, clip, sizeof clip);
    kml_reduce(p, mark);
    clip_given = true;
  }
  if (kml_peek(p) == KT_CARDSCALE) {
    size_t mark = p->depth;
    if (!kml_keyword_numbers(p, 1, &scale) || !kml_check_range(p, scale, 1, 100)) return false;
    kml_reduce(p, mark);
    scale_given = true;
  }
  if (!kml_expect(p, KT_END)) return false;

  int32_t x = offset.x, y = offset.y, w = size.w, h = size.h;
  // The single values are checked before the sums and || stops at the first failure, so x + w is
  // at most 4095 + 4096 and cannot overflow. With x = 4000, a width of 96 ends at 4096 and passes;
  // 97 fails.
  if (!kml_check_range(p, x, 0, 4095) || !kml_check_range(p, y, 0, 4095) || !kml_check_range(p, w, 1, 4096) ||
      !kml_check_range(p, h, 1, 4096) || !kml_check_range(p, x + w, 1, 4096) || !kml_check_range(p, y + h, 1, 4096))
    return false;
  // With w = 100, a pair of 40 and 59 adds up to 99 and leaves one column; 40 and 60 fail. This
  // needs w and h to be at least 1, as checked above.
  if (clip_given) {
    if (kind != KT_CARD) return kml_fail(p, "cardclip requires a card rectangle");
    // The first pair trims the band's left and right edges, the second its
    // top and bottom: each pair must leave some of its side.
    if (!kml_check_range(p, skin->card_clip[0] + skin->card_clip[1], 0, w - 1) ||
        !kml_check_range(p, skin->card_clip[2] + skin->card_clip[3], 0, h - 1))
      return false;
  }
  if (scale_given && kind != KT_CARD) return kml_fail(p, "cardscale requires a card rectangle");
  kml_rect_t* rect = kind == KT_PAPER ? &skin->paper : kind == KT_CARD ? &skin->card : &skin->paper_button;
  if (rect->given) return kml_fail(p, "duplicate skin rectangle");
  *rect = {1, x, y, w, h};
  // A card without cardscale stores 0, which no given value can be, since those are 1 to 100.
  if (kind == KT_CARD) skin->card_scale = scale;
  return true;
}

// Runs inside the position case of switch_statement, so current names the switch and
// current_position the record that kml_new_numbered has just put in its slot.
int position_statement(kml_parser_t* p) {
  kml_switch_t* sw = p->skin->switches[p->current];
  int n = p->current_position;
  kml_switch_position_t* position = sw->positions[n];
  kml_point_t offset;
  int32_t v[4];
  switch (kml_peek(p)) {
    case KT_OFFSET:
      if (!kml_offset_form(p, &offset)) return 0;
      position->offset_given = 1;
      position->offset = offset;
      return 1;
    case KT_FLAG:
      if (!kml_keyword_numbers(p, 1, v)) return 0;
      position->flag_given = 1;
      position->flag = v[0];
      return 1;
    case KT_IMAGE:
    case KT_BITMAP: return kml_image_form(p, &position->image);
    case KT_SWITCHLABEL:
      if (!kml_keyword_numbers(p, 4, v)) return 0;
      if (!kml_check_range(p, v[0], 0, 4095) || !kml_check_range(p, v[1], 0, 4095) ||
          !kml_check_range(p, v[2], 1, 4096) || !kml_check_range(p, v[3], 1, 4096))
        return 0;
      // The label lives in the switch's arrays under the position number, not in the position
      // record. A repeat is refused, while a repeated offset or flag overwrites the earlier one.
      if (sw->label_given[n]) return kml_fail(p, "duplicate switch label");
      sw->label_given[n] = 1;
      sw->label_offset[n] = {v[0], v[1]};
      sw->label_size[n] = {v[2], v[3]};
      return 1;
    default: return -1;
  }
}

int switch_statement(kml_parser_t* p) {
  kml_switch_t* sw = p->skin->switches[p->current];
  kml_point_t offset;
  kml_size_t size;
  int32_t v;
  switch (kml_peek(p)) {
    case KT_SIZE:
      if (!kml_size_form(p, &size)) return 0;
      sw->size = size;
      return 1;
    case KT_OFFSET:
      if (!kml_offset_form(p, &offset)) return 0;
      sw->offset = offset;
      return 1;
    case KT_DEFAULT:
      if (!kml_keyword_numbers(p, 1, &v) || !kml_check_range(p, v, 0, 3)) return 0;
      sw->default_position = v;
      return 1;
    case KT_POSITION:
      // The nested block changes current_position but not current, which therefore still names
      // this switch when the position has ended and the switch's own statements go on.
      if (!kml_new_numbered(p, sw->positions, KML_SWITCH_POSITIONS, &p->current_position)) return 0;
      return kml_statements(p, position_statement);
    default: return -1;
  }
}

bool switch_section(kml_parser_t* p) {
  return kml_new_numbered(p, p->skin->switches, KML_SWITCHES, &p->current) && kml_statements(p, switch_statement);
}

bool hook_list(kml_parser_t* p, kml_command_t** slot) {
  kml_command_t* list = nullptr;
  if (!kml_take(p) || !kml_commands(p, &list)) return false;
  // A repeated onup or ondown replaces the former list, which is freed first. The new list is
  // stored before the end keyword is checked, so the record owns it even if that check fails.
  kml_command_list_free(*slot);
  *slot = list;
  return kml_expect(p, KT_END);
}

int button_statement(kml_parser_t* p) {
  kml_button_t* button = p->skin->buttons[p->current];
  kml_point_t point;
  kml_size_t size;
  int32_t v[2];
  switch (kml_peek(p)) {
    case KT_TYPE:
      if (!kml_keyword_numbers(p, 1, v)) return 0;
      button->type = v[0];
      return 1;
    case KT_IMAGE:
    case KT_BITMAP: return kml_image_form(p, &button->image);
    case KT_SIZE:
      if (!kml_size_form(p, &size)) return 0;
      button->size = size;
      return 1;
    case KT_OFFSET:
      if (!kml_offset_form(p, &point)) return 0;
      button->offset = point;
      return 1;
    case KT_DOWN:
      if (!kml_offset_form(p, &point)) return 0;
      button->down = point;
      return 1;
    case KT_KEYCODE:
      if (!kml_keyword_numbers(p, 1, v)) return 0;
      button->keycode_given = 1;
      button->keycode = v[0];
      return 1;
    case KT_VIRTUAL:
      button->is_virtual = true;
      return kml_take(p);
    case KT_NOHOLD:
      button->nohold = true;
      return kml_take(p);
    case KT_ONUP: return hook_list(p, &button->onup);
    case KT_ONDOWN: return hook_list(p, &button->ondown);
    case KT_OUTIN:
      if (!kml_keyword_numbers(p, 2, v)) return 0;
      // Reported but answered with 1, so parsing goes on and later errors can be reported too. The
      // error it counts makes kml_load_memory reject the skin.
      kml_report_error(p->scanner, "OUTIN not supported");
      return 1;
    default: return -1;
  }
}

bool button_section(kml_parser_t* p) {
  int32_t scancode;
  if (!kml_keyword_numbers(p, 1, &scancode) || !kml_check_range(p, scancode, -255, 255)) return false;
  kml_skin_t* skin = p->skin;
  // When the slots are used up, the count itself lies just outside 0 to KML_MAX_BUTTONS - 1, so
  // the range check fails and the array is not written past its end.
  if (skin->button_count >= KML_MAX_BUTTONS && !kml_check_range(p, skin->button_count, 0, KML_MAX_BUTTONS - 1))
    return false;
  kml_button_t* button = static_cast<kml_button_t*>(alloc_zeroed(sizeof(kml_button_t)));
  button->scancode = scancode;
  p->current = skin->button_count;
  // The button is stored and counted before its statements are read, so kml_free finds it if one
  // of them fails.
  skin->buttons[skin->button_count++] = button;
  return kml_statements(p, button_statement);
}

bool scancode_section(kml_parser_t* p) {
  int32_t key;
  kml_command_t* list = nullptr;
  if (!kml_take(p) || !kml_expect_key(p, &key) || !kml_commands(p, &list)) return false;
  // No record holds the list yet, so a missing end keyword must free it here.
  if (!kml_expect(p, KT_END)) {
    kml_command_list_free(list);
    return false;
  }
  kml_scancode_t* binding = static_cast<kml_scancode_t*>(alloc_zeroed(sizeof(kml_scancode_t)));
  binding->key = key;
  binding->commands = list;
  kml_skin_t* skin = p->skin;
  // Appending at the tail keeps the bindings in file order without walking the list. A null tail
  // means an empty list, so the head is set instead.
  if (skin->scancodes_tail != nullptr)
    skin->scancodes_tail->next = binding;
  else
    skin->scancodes_head = binding;
  skin->scancodes_tail = binding;
  return true;
}

bool section(kml_parser_t* p) {
  switch (kml_peek(p)) {
    case KT_GLOBAL: return kml_take(p) && kml_statements(p, global_statement);
    case KT_BACKGROUND: return kml_take(p) && kml_statements(p, background_statement);
    case KT_PAPER:
    case KT_PAPERBUTTON:
    case KT_CARD: return rectangle_section(p);
    case KT_DISPLAY:
    case KT_LCD: return kml_display_section(p);
    case KT_ANNUNCIATORS: return kml_annunciators_block(p);
    case KT_SWITCH: return switch_section(p);
    case KT_BUTTON: return button_section(p);
    case KT_SCANCODE: return scancode_section(p);
    default: return kml_syntax_error(p);
  }
}

}  // namespace

int kml_parse(kml_scanner_t* scanner, kml_skin_t* skin) {
  kml_parser_t parser{};
  kml_parser_t* p = &parser;
  p->scanner = scanner;
  p->skin = skin;
  p->depth = 1;
  p->result = KML_PARSE_OK;
  bool ok = true;
  // At least one section is required: on an empty text the first call meets KT_EOF and fails. A
  // finished section stays on the parse stack as one entry, so the depth is 2 after the first and
  // 3 after the second, and the number of sections counts towards the stack limit.
  do {
    size_t mark = p->depth;
    ok = section(p);
    kml_reduce(p, mark);
  } while (ok && kml_peek(p) != KT_EOF);
  // A lookahead that was not taken still owns its string, as when a string stands where a keyword
  // must. For other tokens the pointer is null.
  if (p->have_token) free(p->value.string);
  // A result already set deeper down, such as KML_PARSE_EXHAUSTED, is kept.
  if (!ok && p->result == KML_PARSE_OK) p->result = KML_PARSE_INVALID;
  return p->result;
}
