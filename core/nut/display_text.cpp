// Reading a display back as text: each display word is matched against the
// character generator's patterns of a list of candidate characters.
#include "core/nut/display_text.h"

#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"

// Decodes display words into text by undoing the character generator's mapping. sim_display_text
// picks a generator and passes the simulator's words to display_text_decode, which strips each
// word's punctuation by the platform's rules and looks for the candidate whose pattern equals the
// segments left. A word that no candidate matches becomes '?' on the Coconut and goes to the
// seven-segment table elsewhere. Text that does not fit the caller's buffer is cut, and a zero
// byte ends it.
static const char short_candidates[] = " -0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
static const char long_candidates[] =
    " -0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "@!\"#$%&'()*+/;<=>?[\\]_{}";

struct seven_segment_t {
  uint8_t pattern;
  char ch;
};

static const seven_segment_t seven_segments[] = {
    {63, '0'},  {6, '1'},   {91, '2'},  {79, '3'},  {102, '4'}, {109, '5'}, {125, '6'}, {7, '7'},
    {127, '8'}, {111, '9'}, {64, '-'},  {0, ' '},   {119, 'A'}, {124, 'b'}, {57, 'C'},  {88, 'c'},
    {94, 'd'},  {121, 'E'}, {113, 'F'}, {118, 'H'}, {116, 'h'}, {30, 'J'},  {56, 'L'},  {84, 'n'},
    {92, 'o'},  {115, 'P'}, {103, 'q'}, {80, 'r'},  {120, 't'}, {62, 'U'},  {110, 'y'}, {98, 'u'},
};

// Voyager "running" message, seven positions.
static const uint64_t running_patterns[7] = {33, 98, 35, 35, 2, 35, 111};

enum : uint64_t { BIT_ANNUNCIATOR = 1u << 17 };

struct punctuation_rules_t {
  bool colon;  // bits 14 and 16 together mean a colon
  // All of these bits must be set for a comma. The mask includes period_bit, so the comma has to
  // be tested before the period.
  uint64_t comma_mask;
  uint64_t period_bit;
  const char* candidates;
};

static punctuation_rules_t rules_for(int32_t platform) {
  if (platform == PLATFORM_COCONUT) return {true, 0xC000, 0x4000, long_candidates};
  if (platform == PLATFORM_CRICKET) return {true, 0xC000, 0x4000, short_candidates};
  return {false, 0x180, 0x80, short_candidates};
}

static char seven_segment_char(uint64_t word) {
  for (const seven_segment_t& s : seven_segments)
    if (s.pattern == word) return s.ch;
  return '?';
}

static char match_char(int32_t platform, const uint64_t* chargen, const char* candidates, uint64_t word) {
  if (chargen) {
    for (const char* c = candidates; *c; c++) {
      unsigned code = (unsigned char)*c;
      // The Coconut generator holds '@' to '_' at 0 to 31, so 'A' (0x41) is looked up at 1;
      // lower-case letters keep their ASCII codes.
      if (platform == PLATFORM_COCONUT && code >= '@' && code <= '_') code &= 0x3f;
      // Where candidates share a pattern, the earliest in the list wins.
      if (chargen[code] == word) return *c;
    }
  }
  return platform == PLATFORM_COCONUT ? '?' : seven_segment_char(word);
}

static int find_running(int count, const uint64_t* words) {
  // The annunciator bit is masked off in the comparison, so a lit annunciator does not hide the
  // message.
  for (int i = 0; i + 7 <= count; i++) {
    int j = 0;
    while (j < 7 && (words[i + j] & ~BIT_ANNUNCIATOR) == running_patterns[j]) j++;
    if (j == 7) return i;
  }
  return -1;
}

static void put(char* out, size_t size, size_t* len, char ch) {
  // Keeps one byte free for the terminator; characters beyond that are dropped without an error.
  if (*len + 1 < size) out[(*len)++] = ch;
}

size_t display_text_decode(int32_t platform, const uint64_t* chargen, int count, const uint64_t* words, char* out,
                           size_t size) {
  if (!out || size == 0) return 0;
  size_t len = 0;
  if (count < 0) count = 0;
  if (count > SIM_DISPLAY_WORDS) count = SIM_DISPLAY_WORDS;
  punctuation_rules_t rules = rules_for(platform);
  int running = platform == PLATFORM_VOYAGER ? find_running(count, words) : -1;
  for (int i = 0; i < count; i++) {
    if (i == running) {
      for (const char* t = "running"; *t; t++) put(out, size, &len, *t);
      // Together with the loop's own i++ this passes all seven positions.
      i += 6;
      continue;
    }
    uint64_t word = words[i];
    char punct = 0;
    const uint64_t colon_bits = (1u << 14) | (1u << 16);
    if (rules.colon && (word & colon_bits) == colon_bits) {
      punct = ':';
      // Clears bits 14 to 17, so the annunciator goes along with the colon.
      word &= ~(uint64_t)0x3C000;
    } else {
      word &= ~BIT_ANNUNCIATOR;
      if ((word & rules.comma_mask) == rules.comma_mask) {
        punct = ',';
        word &= ~rules.comma_mask;
      } else if (word & rules.period_bit) {
        punct = '.';
        word &= ~rules.period_bit;
      }
    }
    char ch = match_char(platform, chargen, rules.candidates, word);
    // A blank position that carries punctuation yields the mark alone: a blank with a period gives
    // "." and not " .".
    if (ch != ' ' || !punct) put(out, size, &len, ch);
    if (punct) put(out, size, &len, punct);
  }
  out[len] = 0;
  return len;
}

size_t sim_display_text(sim_t* sim, char* out, size_t size) {
  const uint64_t* chargen = nullptr;
  if (sim->calcdef) {
    chargen = calcdef_get_chargen(sim->calcdef, "anode_driver");
    if (!chargen) chargen = calcdef_get_chargen(sim->calcdef, "coconut_lcd_0");
  }
  if (!chargen) chargen = sim->char_gen;
  return display_text_decode(sim->platform, chargen, (int)sim->display_word_count, sim->display_words, out, size);
}

bool display_text_is_blank(const char* text) {
  // A null pointer counts as blank.
  for (; text && *text; text++)
    if (*text != ' ') return false;
  return true;
}
