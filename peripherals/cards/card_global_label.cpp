/*
 * Turns a card's display name into an HP-41 global label and writes it in front of translated
 * program code. The name is first reduced to a legal label; if that fails or the calculator
 * already uses it, a generated name takes its place. The label is built in the room reserved
 * before the code, and a separate scan of the code picks the key range shown to the user.
 */
#include "peripherals/cards/card_global_label.h"

#include <cstring>

#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

const char NAME_CHARACTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde0123456789%<>$-+*=?/^~";
const char LOCAL_LABELS[] = "ABCDEFGHIJabcde";
enum { LABEL_SOURCE_MAX = 31, LABEL_CHARS_MAX = 7, LABEL_LONG = 8 };

size_t drop_char(char* s, size_t n, char c) {
  size_t k = 0;
  for (size_t i = 0; i < n; i++)
    if (s[i] != c) s[k++] = s[i];
  s[k] = 0;
  return k;
}

}  // namespace

bool card_label_name(const char* display_name, char out[8]) {
  out[0] = 0;
  if (!display_name) return false;
  char name[LABEL_SOURCE_MAX + 1];
  size_t n = 0;
  for (const char* p = display_name; *p; p++) {
    if (*p == ' ') continue;
    if (!strchr(NAME_CHARACTERS, *p) || n == LABEL_SOURCE_MAX) return false;
    name[n++] = *p;
  }
  name[n] = 0;
  // Shortening stops as soon as the name fits: "AB-CDEFG" becomes "ABCDEFG" and keeps its
  // capitals.
  if (n >= LABEL_LONG) n = drop_char(name, n, '-');
  if (n >= LABEL_LONG) {
    size_t lead = 0;
    while (lead < n && name[lead] >= 'A' && name[lead] <= 'Z') lead++;
    // The extra byte moves the terminator too.
    memmove(name, name + lead, n - lead + 1);
    n -= lead;
  }
  if (n < 1 || n > LABEL_CHARS_MAX) return false;
  if (n == 1 && strchr(LOCAL_LABELS, name[0])) return false;
  memcpy(out, name, n + 1);
  return true;
}

const char* hp41_label_keys_text(const uint8_t* code, size_t length) {
  hp41_scan_state_t state{};
  for (size_t i = 0; i < length; i++) {
    // The scan state tells instruction starts from operand bytes, so every byte must pass through
    // it in order.
    uint32_t cls = hp41_scan_byte(&state, code[i]);
    if (cls == HP41_CLASS_TWO_FIRST && code[i] == 0xCF && i + 1 < length && code[i + 1] >= 107 && code[i + 1] <= 111)
      return "A\u2013J";
  }
  return "A\u2013E";
}

size_t card_title_global_label(const hp41_calc_t* calc, const char* display_name, uint32_t seed, uint8_t* program,
                               size_t length, char name_out[8]) {
  char name[8];
  if (card_label_name(display_name, name) && !hp41_program_name_used(calc, name)) {
    size_t n = strlen(name);
    size_t head = 4 + n;
    // The label takes 4 + n bytes, at most the 11 reserved, so the code moves down or stays put;
    // the regions can overlap, hence memmove.
    memmove(program + head, program + CARD_LABEL_ROOM, length);
    program[0] = 0xC0;
    program[1] = 0x00;
    // The length counts the zero byte that follows as well as the name: three characters give
    // 0xF4, and the code starts at offset 7.
    program[2] = (uint8_t)(0xF0 + 1 + n);
    program[3] = 0x00;
    memcpy(program + 4, name, n);
    memcpy(name_out, name, n + 1);
    return head + length;
  }
  hp41_unique_program_name(calc, "CRD", (uint16_t)(seed & 0xFFFF), name_out);
  hp41_make_global_label(name_out, program);
  return CARD_LABEL_ROOM + length;
}
