// HP-41 programs as text: one listing line to user-code bytes, a whole
// listing to bytes, and the canonical listing of a byte string, which always
// reads back to the same bytes (what would not is written as a BYTES line).
#pragma once
#include <cstddef>
#include <cstdint>

// A line holds at most 1023 characters and gives at most 128 bytes (a BYTES
// line; an instruction is at most 18).
enum { HP41_LINE_MAX = 1023, HP41_LINE_BYTES = 128 };

enum hp41_listing_mode_t { HP41_LISTING_IMPORT = 0, HP41_LISTING_OWN = 1 };

// The bytes of one instruction line into out_bytes (room for HP41_LINE_BYTES); their
// count, or -1 for an error. out_is_number (optional) is set for a number.
int hp41_parse_line(const char* line, uint8_t* out_bytes, bool* out_is_number);
// The editor's form: the text up to the first ";" (at most 1023 characters);
// ".END." gives the permanent .END..
int hp41_parse_listing_line(const char* text, uint8_t* out_bytes);

// A whole listing to bytes: their count, or 0 with "Invalid HP-41 listing or
// insufficient memory at line %d." in the message.
size_t hp41_listing_to_bytes(const char* text, uint8_t* out, size_t capacity, char* message,
                             size_t message_capacity, int mode);
// The two fixed modes: imported files and the system's own listings.
size_t hp41_import_listing(const char* text, uint8_t* out, size_t capacity, char* message, size_t message_capacity);
size_t hp41_read_listing(const char* text, uint8_t* out, size_t capacity, char* message, size_t message_capacity);

// The canonical listing (newly allocated, the caller frees it with free()),
// none when length is 0 or above 8192, allocation fails or an instruction is
// cut off. link_base: the position, relative to the bytes' start, of the
// label or END before them (none: the first link must be 0).
char* hp41_bytes_to_listing(const uint8_t* bytes, size_t length, bool skip_nulls, const int64_t* link_base,
                            bool accept_zero_links);
char* hp41_listing_plain(const uint8_t* bytes, size_t length);
char* hp41_listing_canonical(const uint8_t* bytes, size_t length);
