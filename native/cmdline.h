// The command line: one calculator, skin or V41 configuration, and the
// options /model NAME, /console and /debug-pacs (also with "-" or "--").
#pragma once
#include <cstdint>

enum { CMDLINE_TARGET_MAX = 4096, CMDLINE_ERROR_MAX = 160, CMDLINE_ENTRIES_MAX = 16 };

enum cmdline_kind_t : uint32_t {
  CMDLINE_NOTHING = 0,
  CMDLINE_SKIN = 1,    // a .kml file
  CMDLINE_CONFIG = 2,  // a V41 .lod configuration
  CMDLINE_NAME = 3,    // a calculator by name
  CMDLINE_WORD = 4,    // a bare word still to be checked as a calculator name
};

struct cmdline_t {
  uint32_t kind;  // cmdline_kind_t
  uint8_t console;
  uint8_t debug_pacs;
  uint8_t failed;
  char target[CMDLINE_TARGET_MAX];
  char error[CMDLINE_ERROR_MAX];
};

extern const char* const cmdline_usage_text;

// Sets the failed flag and keeps the text (at most 159 characters); false.
bool cmdline_error(cmdline_t* c, const char* text);
// The first n characters equal ignoring ASCII case; stops after a NUL both
// share, so n = -1 compares whole strings.
bool prefix_equal_nocase(const char* a, const char* b, int n);
// 1 to 63 characters, each a letter, a digit, '-' or '_'.
bool calculator_name_valid(const char* text);
// Records the one target; a name (kind 3) is checked and lower-cased.
bool cmdline_set_target(cmdline_t* c, uint32_t kind, const char* text);

enum cmdline_parse_t : int {
  CMDLINE_PARSED = 0,    // c holds the target and flags (failed may be set)
  CMDLINE_UNUSABLE = 1,  // too many entries or an entry that could not be converted
};
// Walks the arguments after the program name. argv has argc entries, the
// program name first; a null entry is one the platform could not convert.
// The record is cleared first.
cmdline_parse_t cmdline_parse(cmdline_t* c, int argc, const char* const* argv);
