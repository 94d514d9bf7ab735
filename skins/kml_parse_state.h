// Shared state and building blocks of the KML parser: the lookahead token,
// the parse stack depth, error reports and the argument forms that several
// blocks use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/util/diagnostics.h"
#include "skins/kml_scanner.h"
#include "skins/kml_skin.h"

struct kml_parser_t {
  kml_scanner_t* scanner;
  kml_skin_t* skin;
  bool have_token;
  kml_token_t token;
  kml_token_value_t value;  // of the lookahead; its string is owned here until taken
  int result;               // KML_PARSE_*
  size_t depth;             // entries the parse stack holds
  // The block now being filled (button, annunciator, switch or segment) and
  // the switch position.
  int current;
  int current_position;
  // A display-level segment block's own offset, size and colour.
  bool segment_offset_given, segment_size_given, segment_color_given;
  kml_point_t segment_offset;
  kml_size_t segment_size;
  kml_color_t segment_color;
};

// A statement of a block: 1 parsed, 0 failed (reported), -1 the lookahead
// does not start a statement of this block (nothing consumed).
typedef int (*kml_statement_fn)(kml_parser_t* p);

kml_token_t kml_peek(kml_parser_t* p);
// Shifts the lookahead; its string (when any) goes to *string or is freed.
bool kml_take(kml_parser_t* p, char** string = nullptr);
bool kml_expect(kml_parser_t* p, kml_token_t token);
bool kml_expect_number(kml_parser_t* p, int32_t* out);
bool kml_expect_char(kml_parser_t* p, int32_t* out);
bool kml_expect_string(kml_parser_t* p, char** out);
// A key: a number, or a string looked up as a key name.
bool kml_expect_key(kml_parser_t* p, int32_t* out);
// Reads n numbers after the lookahead keyword.
bool kml_keyword_numbers(kml_parser_t* p, int n, int32_t* out);

// One more parse stack entry that is not a token (an empty list).
bool kml_grow(kml_parser_t* p);
// A rule that started at `mark` is replaced by its one symbol.
inline void kml_reduce(kml_parser_t* p, size_t mark) { p->depth = mark + 1; }

bool kml_syntax_error(kml_parser_t* p);
bool kml_fail(kml_parser_t* p, const char* message);
bool kml_check_range(kml_parser_t* p, int32_t value, int32_t low, int32_t high);

// statement ... "end": one or more statements, then the end keyword.
bool kml_statements(kml_parser_t* p, kml_statement_fn statement);

// Argument forms, each taking its keyword as the lookahead.
bool kml_offset_form(kml_parser_t* p, kml_point_t* out);  // also "down"
bool kml_size_form(kml_parser_t* p, kml_size_t* out);
bool kml_image_form(kml_parser_t* p, char** slot);  // "image" or "bitmap"
bool kml_rgb_form(kml_parser_t* p, kml_color_t* out);  // "color" R G B
// "color" N R G B into a table of colours 0..max_index.
bool kml_color_statement(kml_parser_t* p, kml_color_t** table, int32_t max_index);

void kml_replace_text(char** slot, char* text);

// "keyword N" that opens a numbered block: N names one of `count` slots,
// which must still be empty; a zeroed record is put there.
template <typename T>
bool kml_new_numbered(kml_parser_t* p, T** slots, int32_t count, int32_t* index) {
  int32_t n;
  if (!kml_keyword_numbers(p, 1, &n) || !kml_check_range(p, n, 0, count - 1)) return false;
  if (slots[n] != nullptr) return kml_fail(p, "duplicate KML definition");
  slots[n] = static_cast<T*>(alloc_zeroed(sizeof(T)));
  *index = n;
  return true;
}

// Blocks of the display and the command lists.
bool kml_display_section(kml_parser_t* p);
bool kml_annunciators_block(kml_parser_t* p);
// Commands up to, not including, the "end" or "else" that closes the list.
bool kml_commands(kml_parser_t* p, kml_command_t** out);
