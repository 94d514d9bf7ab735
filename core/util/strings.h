// Bounded string helpers, heap strings, path pieces and digit parsers.
// Heap results come from alloc_zeroed and belong to the caller (free()).
// Paths use '\' as separator; path_basename and path_after_dir accept '/' too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

char* new_string(const char* s);
char* new_string_n(const char* s, size_t n);
char* str_concat(const char* a, const char* b);
// `count` strings; absent ones are skipped.
char* str_concat_n(int count, ...);
// The present parts joined by '\'.
char* path_join(int count, ...);
// The part before the last '\', none when there is none.
char* path_dir_copy(const char* path);
// The file name after the last '\' up to its first '.', then "." and ext when given.
char* path_stem_with_ext(const char* path, const char* ext);
const char* path_basename(const char* path);
// Scanning back from end (not past start): the position after the last '\' or '/'.
const char* path_after_dir(const char* start, const char* end);
bool str_ends_with(const char* s, const char* suffix);

// Formats a refusal into the caller's message buffer and returns false.
bool refuse_with(char* message, size_t cap, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Copies when strlen(src) < cap; otherwise stores "" and returns false.
bool copy_string_checked(char* dst, size_t cap, const char* src);
// At most cap - 1 characters, always terminated (nothing when cap is 0).
void str_copy_bounded(char* dst, const char* src, size_t cap);
void str_append_bounded(char* dst, const char* src, size_t cap);
// The first n characters of src (fewer when src is shorter), bounded by cap.
void str_copy_prefix(char* dst, const char* src, size_t cap, size_t n);
// Each TAB widened to the next multiple of `stop` columns (stop below 1 counts as 1).
void str_expand_tabs(char* dst, size_t cap, const char* src, int stop);
// Skips leading white space (returned) and cuts trailing white space in place.
char* trim_spaces(char* s);
void trim_trailing(char* s);
// Moves the text over its leading white space, then cuts trailing white space.
void trim_both(char* s);
// 1 to 63 characters from 0-9, a-z, A-Z, '-' and '_', and not a device name
// (see device_name.h).
bool is_safe_name(const char* s);
// ASCII comparisons ignoring case.
bool str_equal_nocase(const char* a, const char* b);
bool str_starts_with_nocase(const char* s, const char* prefix);

// Formatted print at *pos within *left bytes; advances *pos and reduces *left
// by the characters stored (a truncated text counts only what fit). Nothing
// when *left <= 0. Returns the count stored.
int buffer_printf(char** pos, int* left, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
// Replaces the string in *slot by a copy of text (none frees it).
void string_set_copy(char** slot, const char* text);

// Writes until done; reports end of file or a stream error through the flags.
size_t file_write_all(FILE* stream, const void* data, size_t len, bool* eof, bool* error);

// Value of exactly `length` octal (hexadecimal, either case) digits.
bool octal_digits(const char* text, int length, uint32_t* value);
bool hex_digits(const char* text, int length, uint32_t* value);
// Octal value of the first three characters.
int str_octal3(const char* text);
// Lines of "%04x:" and sixteen " %02x" (three spaces past the end).
void hex_dump(FILE* stream, const void* data, size_t len);
