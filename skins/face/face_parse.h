// The face language's shared parse helpers: the parse context, messages,
// field values and the statement entry points used by the file reader.
#pragma once
#include <cstddef>
#include <cstdint>

#include "skins/face/face.h"

struct face_parse_t {
  const char* path;  // "(null)" when none was given
  int32_t line;
  char* error;
  size_t size;
};

// Writes "%s:%d: %s" (path, line, message) into the context's buffer and
// returns false.
bool face_fail(face_parse_t* ctx, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// A field: the whole text converts as a finite decimal number in [low, high].
bool face_number(const char* text, double low, double high, double* out);
bool face_integer(const char* text, double low, double high, int32_t* out);
// Digits only, at most max.
bool face_small_uint(const char* text, uint64_t max, uint64_t* out);
// A literal #RRGGBB / #RRGGBBAA.
bool face_color_literal(const char* text, uint32_t* out);
// A literal or a declared colour name.
bool face_color(const face_t* face, const char* text, uint32_t* out);
// X Y W H starting at fields[i].
bool face_rect_fields(char** fields, int i, face_rect_t* r);
// A tag name, -1 when unknown.
int face_tag_index(const char* text);
// Rectangle edges compared with the small tolerance of sums of decimals.
bool face_not_beyond(double edge, double limit);

// Appends a zeroed item of kind with the current tag, group and anchor.
face_item_t* face_add_item(face_parse_t* ctx, face_t* face, int32_t kind);

bool face_parse_statement(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count,
                          bool* header_seen, bool* size_seen);
bool face_parse_texture(face_parse_t* ctx, face_t* face, face_texture_t* texture, char** fields, int count, int* index);
bool face_parse_path(face_parse_t* ctx, face_item_t* path, char** fields, const uint8_t* quoted, int first, int count);

// Drawing statements (rect, ellipse, line, text, path, path+), statement
// parts of their own files.
bool face_parse_shape(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count);
bool face_parse_line(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count);
bool face_parse_text(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count);
bool face_parse_path_statement(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count);
bool face_parse_path_more(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count);
bool face_parse_when(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count,
                     bool* header_seen, bool* size_seen);
bool face_parse_compact(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count);
bool face_parse_stretch_anchor(face_parse_t* ctx, face_t* face, char** fields, const uint8_t* quoted, int count);

// Splits one line (from start to end, no line feed) into at most
// FACE_MAX_FIELDS fields in place; returns the count, -1 on an unterminated
// quote or a 129th field.
int face_split_fields(char* start, char* end, char** fields, uint8_t* quoted);
