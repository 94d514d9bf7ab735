// Small text helpers of the debugger's views, reports and trace: the
// dialect table's keys and labels, the value formats of 48- and 56-bit
// register values, the HP-41 entry-name prefix, a ROM word read, a format
// cut, a number parser, a trim and a comparison.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;

enum { VALUE_FORMAT_COUNT = 5 };

int mnemonic_style_count();
// Key ("vantrel", "hp", "mcode", "zencode") and label of dialect i; those of
// dialect 0 for i above 3.
const char* mnemonic_style_key(int i);
const char* mnemonic_style_description(int i);
// True and the index when the text equals a key, ignoring case.
bool mnemonic_style_parse(const char* text, int* index);

// The name of value format i ("Raw hex" ... "ASCII (HP-41)"), none out of range.
const char* value_format_name(int format);
// A value of w hexadecimal digits (12 or 14) in format 0 to 4; at least 64 bytes.
void value_format_text(uint64_t value, int w, int format, char* buffer);

// "[NAME] " for an HP-41 entry point, else an empty text; at least 32 bytes.
void entry_label_prefix(uint32_t address, char* buffer);
// The 10-bit ROM word at the address, 0 when it cannot be read.
uint16_t rom_word10(sim_t* sim, int bank, uint32_t address);
// Copies a format up to its first " %s" (whole when none), cut to size - 1;
// the length copied.
size_t format_head(const char* format, char* buffer, size_t size);
// A whole non-empty text of digits in base 8 or 16 whose value stays at
// most 0xFFFF.
bool parse_unsigned(const char* text, int base, uint32_t* value);
// Removes leading and trailing spaces, moving the rest to the start.
void trim_blanks_in_place(char* text);
bool text_equal(const char* a, const char* b);
// Copies Latin-1 text as UTF-8 with control bytes as spaces; stops when
// fewer than three bytes of room remain; always terminated.
void latin1_to_utf8_printable(const char* source, char* destination, size_t size);
