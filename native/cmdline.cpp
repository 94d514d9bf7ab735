/*
 * Turns the program's arguments into one record with at most one target, the option flags and the
 * first error. cmdline_parse sends each argument to parse_option or parse_target by its first
 * character, and both store a target through cmdline_set_target. The first failure ends the walk,
 * yet the result is still CMDLINE_PARSED, so callers must also check the failed flag.
 */
#include "native/cmdline.h"

#include <cstring>

#include "core/util/strings.h"

const char* const cmdline_usage_text =
    "Usage: vantrel.exe [calculator | skin.kml | configuration.lod] [/console]\n"
    "       vantrel.exe /model calculator [/console]\n\n"
    "A calculator name is a folder under faceplates, such as 15c, 41cx, 35-v1 or 15c-adaptive. "
    "Quote paths containing spaces. Paths must be representable in the Windows system code page.";

static char ascii_lower(char ch) { return ch >= 'A' && ch <= 'Z' ? (char)(ch - 'A' + 'a') : ch; }

// The result is false in each case, so a failing check can return this call directly.
bool cmdline_error(cmdline_t* c, const char* text) {
  c->failed = 1;
  str_copy_bounded(c->error, text, sizeof c->error);
  return false;
}

bool prefix_equal_nocase(const char* a, const char* b, int n) {
  for (int i = 0; n < 0 || i < n; i++) {
    // The difference test comes before the NUL test, so strings of unequal length differ at the
    // shorter one's NUL and neither is read past its end.
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    if (!a[i]) return true;
  }
  return true;
}

bool calculator_name_valid(const char* text) { return is_safe_name(text); }

bool cmdline_set_target(cmdline_t* c, uint32_t kind, const char* text) {
  if (c->kind != CMDLINE_NOTHING) return cmdline_error(c, "Supply one calculator or document only.");
  size_t len = text ? strlen(text) : 0;
  // At most 4095 bytes pass, which leaves room for the NUL that the memcpy below takes along.
  if (len == 0 || len >= CMDLINE_TARGET_MAX)
    return cmdline_error(c, "The calculator or document name is empty or too long.");
  if (kind == CMDLINE_NAME && !calculator_name_valid(text))
    return cmdline_error(c, "A calculator name uses letters, digits, '-' and '_' only.");
  // The record is written only after all checks, so a refused target leaves kind and target as
  // they were.
  c->kind = kind;
  memcpy(c->target, text, len + 1);
  if (kind == CMDLINE_NAME)
    for (size_t i = 0; i < len; i++) c->target[i] = ascii_lower(c->target[i]);
  return true;
}

// One option without its leading "-", "--" or "/"; *index moves past a
// value taken from the next argument.
static bool parse_option(cmdline_t* c, const char* opt, int argc, const char* const* argv, int* index) {
  if (prefix_equal_nocase(opt, "console", -1)) {
    c->console = 1;
    return true;
  }
  if (prefix_equal_nocase(opt, "debug-pacs", -1)) {
    c->debug_pacs = 1;
    return true;
  }
  // Only the first five characters are compared, and the sixth decides: "model:15C" and
  // "model=15C" carry the name from offset 6, "model" alone takes the next argument, and "models"
  // falls through to the unknown option error.
  if (prefix_equal_nocase(opt, "model", 5)) {
    if (opt[5] == ':' || opt[5] == '=') return cmdline_set_target(c, CMDLINE_NAME, opt + 6);
    if (opt[5] == 0) {
      if (*index + 1 >= argc) return cmdline_error(c, "/model needs a calculator name, e.g. /model 15c.");
      *index += 1;
      // Because the caller's index has moved, the loop in cmdline_parse does not read the name
      // again as a target.
      return cmdline_set_target(c, CMDLINE_NAME, argv[*index]);
    }
  }
  return cmdline_error(c, "Unknown option. Use /model <calculator> or /console.");
}

static bool parse_target(cmdline_t* c, const char* arg) {
  const char* name = arg;
  for (const char* p = arg; *p; p++)
    if (*p == '/' || *p == '\\') name = p + 1;
  // The dot is searched for only after the last separator, so "dir.v1/15c" has no extension and
  // becomes a CMDLINE_WORD.
  const char* dot = strrchr(name, '.');
  uint32_t kind;
  if (!dot)
    kind = CMDLINE_WORD;
  else if (prefix_equal_nocase(dot, ".kml", -1))
    kind = CMDLINE_SKIN;
  else if (prefix_equal_nocase(dot, ".lod", -1))
    kind = CMDLINE_CONFIG;
  else
    return cmdline_error(c, "Open a calculator name, a .kml skin or a V41 .lod configuration.");
  return cmdline_set_target(c, kind, arg);
}

cmdline_parse_t cmdline_parse(cmdline_t* c, int argc, const char* const* argv) {
  memset(c, 0, sizeof *c);
  // The limit of 16 includes the program name, so up to 15 arguments are accepted.
  if (argc < 1 || argc > CMDLINE_ENTRIES_MAX || !argv) return CMDLINE_UNUSABLE;
  for (int i = 0; i < argc; i++)
    if (!argv[i]) return CMDLINE_UNUSABLE;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    bool ok;
    // Two characters are skipped for "--console", one for "-console" or "/console". An empty
    // argument goes to parse_target and is refused there as an empty name.
    if (arg[0] == '-' || arg[0] == '/')
      ok = parse_option(c, arg + (arg[0] == '-' && arg[1] == '-' ? 2 : 1), argc, argv, &i);
    else
      ok = parse_target(c, arg);
    if (!ok) break;
  }
  return CMDLINE_PARSED;
}
