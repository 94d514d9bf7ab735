// One HP-41 instruction as its listing line.
#include <cstdio>
#include <cstring>

#include "programs/hp41/hp41_usercode.h"

namespace {

// Indexed by operand - 112, so 112 is T, 115 is X and 121 is Q.
const char* const stack_names[10] = {"T", "Z", "Y", "X", "L", "M", "N", "O", "P", "Q"};

// Bounded appends into the caller's text.
struct text_out_t {
  char* text;
  size_t cap;
  size_t len;
  // Cuts the text silently at the capacity. cap must be at least 1, since the terminating zero is
  // written even when nothing fits.
  void add(const char* s) {
    while (*s && len + 1 < cap) text[len++] = *s++;
    text[len] = 0;
  }
  // The format must take a string and then an unsigned, in that order.
  void addf(const char* format, const char* a, unsigned b) {
    char tmp[64];
    snprintf(tmp, sizeof tmp, format, a, b);
    add(tmp);
  }
};

void hex_dump(text_out_t* out, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; i++) {
    // Room for a blank, two digits and the terminating zero, so a byte is shown whole or not at
    // all.
    if (out->cap - out->len < 4) break;
    char tmp[4];
    snprintf(tmp, sizeof tmp, "%02X", bytes[i]);
    if (i) out->add(" ");
    out->add(tmp);
  }
}

// A quoted text of n bytes; outside 32-126 shown as "?".
void quoted(text_out_t* out, const uint8_t* bytes, size_t n) {
  char tmp[20];
  size_t k = 0;
  for (size_t i = 0; i < n && i < 15; i++) tmp[k++] = bytes[i] >= 32 && bytes[i] <= 126 ? (char)bytes[i] : '?';
  tmp[k] = 0;
  out->add("\"");
  out->add(tmp);
  out->add("\"");
}

// Takes the whole digit run as one number: 11 1A 15 1B 13 reads "1.5 E3". The run's length is
// reported even if the text was cut.
void decode_digits(text_out_t* out, const uint8_t* bytes, size_t len, size_t pos, size_t* out_length) {
  size_t end = pos;
  while (end < len && hp41_is_digit_byte(bytes[end])) {
    uint8_t b = bytes[end++];
    char tmp[2] = {(char)('0' + (b - 0x10)), 0};
    // The blank only parts a mantissa from its exponent: a number that is
    // only an exponent reads "E8", not " E8".
    out->add(b == 0x1A ? "." : b == 0x1B ? (end - 1 == pos ? "E" : " E") : b == 0x1C ? "-" : tmp);
  }
  *out_length = end - pos;
}

// The rules after the digit run and the cut-off instruction; false leaves
// the instruction to the hex dump.
bool decode_named(text_out_t* out, const uint8_t* p, size_t n) {
  // hp41_instruction_length has already found all n bytes present, so the operand bytes read below
  // lie inside the buffer.
  uint8_t b = p[0];
  char operand[16];
  if (hp41_is_chain_byte(b) && p[2] >= 0xF1) {
    // The low nibble counts the key byte as well as the name: 0xF4 means a key and three
    // characters.
    size_t name_len = (size_t)(p[2] & 15) - 1;
    char name[64];
    hp41_label_name_text(name, p + 4, name_len);
    // A label with a key assigned fails both tests and goes to the hex dump, because its text
    // would lose the key.
    if (name_len && p[3] == 0) {
      out->add("LBL \"");
      out->add(name);
      out->add("\"");
      return true;
    }
    if (name_len && p[1] == 0 && p[3] == 0x7F) {
      // The 0x01 marks appended text; hp41_bytes_to_listing turns it into "|-".
      out->add("\x01\"");
      out->add(name);
      out->add("\"");
      return true;
    }
    return false;
  }
  if (hp41_is_chain_byte(b)) {
    if (n != 3 || p[2] >= 0xF0) return false;
    // Bit 0x20 of the third byte tells the permanent .END. from a plain END.
    out->add(p[2] & 0x20 ? ".END." : "END");
    return true;
  }
  // With n of 1 no text follows, and the byte is left to the one-byte names at the end.
  if ((b == 0x1D || b == 0x1E) && n >= 2) {
    out->add(b == 0x1D ? "GTO " : "XEQ ");
    quoted(out, p + 2, p[1] & 15);
    return true;
  }
  if (b >= 0xF0) {
    size_t count = b & 15;
    const uint8_t* chars = p + 1;
    // A leading 0x7F means append and is not part of the text: F3 7F 41 42 shows as the mark and
    // "AB".
    if (count && chars[0] == 0x7F) {
      out->add("\x01");
      chars++;
      count--;
    }
    quoted(out, chars, count);
    return true;
  }
  if (b >= 0xA0 && b <= 0xA7 && n == 2) {
    // The module number straddles both bytes: A6 81 gives (6 << 2) | 2 = 26 and function 1, so
    // "XROM 26,01".
    int module = ((b & 7) << 2) | (p[1] >> 6), function = p[1] & 0x3F;
    const char* name = hp41_xrom_name(module, function);
    if (*name) {
      out->add(name);
    } else {
      char tmp[24];
      snprintf(tmp, sizeof tmp, "XROM %02u,%02u", (unsigned)module, (unsigned)function);
      out->add(tmp);
    }
    return true;
  }
  // The range includes 0xA0-0xA7, which must be handled before this point.
  if (b >= 0x90 && b <= 0xAF && n == 2) {
    const char* name = hp41_two_byte_name(b);
    if (!*name) return false;
    if (b == 0xAE) {
      // Bit 7 chooses XEQ or GTO here, so it is masked off; left in, the operand would bring a
      // second IND.
      hp41_register_operand_text(p[1] & 0x7F, operand);
      out->add(p[1] & 0x80 ? "XEQ IND " : "GTO IND ");
      out->add(operand);
      return true;
    }
    // These operands are written as one digit, 4 and not 04.
    if (b >= 0x9C && b <= 0x9F && p[1] <= 9) {
      out->addf("%s %u", name, p[1]);
      return true;
    }
    hp41_register_operand_text(p[1], operand);
    out->add(name);
    out->add(" ");
    out->add(operand);
    return true;
  }
  if (b == 0xCE || b == 0xCF) {
    if (b == 0xCE)
      hp41_register_operand_text(p[1], operand);
    else
      hp41_label_operand_text(p[1], operand);
    out->add(b == 0xCE ? "X<> " : "LBL ");
    out->add(operand);
    return true;
  }
  if (b >= 0xB1 && b <= 0xBF) {
    char tmp[16];
    // 0xB1 is label 00 and 0xBF label 14. The jump distance in the second byte is not shown.
    snprintf(tmp, sizeof tmp, "GTO %02u", (unsigned)(b - 0xB1));
    out->add(tmp);
    return true;
  }
  if (b >= 0xD0 && b <= 0xEF && n == 3) {
    // Bit 7 is the direction of the jump, not an IND, and has to be removed.
    hp41_label_operand_text(p[2] & 0x7F, operand);
    out->add(b < 0xE0 ? "GTO " : "XEQ ");
    out->add(operand);
    return true;
  }
  if (n == 1 && *hp41_one_byte_name(b)) {
    out->add(hp41_one_byte_name(b));
    return true;
  }
  return false;
}

}  // namespace

// Bit 7 adds IND and the other seven bits select the register: 0xF3 is 115 with the bit set, so
// "IND X".
void hp41_register_operand_text(uint8_t operand, char out[16]) {
  unsigned v = operand & 0x7F;
  const char* ind = operand & 0x80 ? "IND " : "";
  if (v >= 102 && v <= 111)
    snprintf(out, 16, "%s%c", ind, (char)('a' + (v - 102)));
  else if (v >= 112 && v <= 121)
    snprintf(out, 16, "%s%s", ind, stack_names[v - 112]);
  else if (v == 122)
    snprintf(out, 16, "%s|-", ind);
  else if (v >= 123)
    snprintf(out, 16, "%s%c", ind, (char)('a' + (v - 123)));
  else
    snprintf(out, 16, "%s%02u", ind, v);
}

// Differs from a register operand only in 102-111, which are the labels A to J.
void hp41_label_operand_text(uint8_t operand, char out[16]) {
  if (operand >= 102 && operand <= 111)
    snprintf(out, 16, "%c", (char)('A' + (operand - 102)));
  else
    hp41_register_operand_text(operand, out);
}

void hp41_instruction_text(const uint8_t* bytes, size_t len, size_t pos, size_t* out_length, char* text,
                           size_t capacity) {
  size_t ignored = 0;
  if (!out_length) out_length = &ignored;
  *out_length = 0;
  char scratch[4];
  if (!text || capacity == 0) {
    // The scratch buffer lets a caller ask for the length alone.
    text = scratch;
    capacity = sizeof scratch;
  }
  text_out_t out{text, capacity, 0};
  text[0] = 0;
  if (!bytes || pos >= len) return;
  // Digits come first because hp41_instruction_length would count only one byte of the run.
  if (hp41_is_digit_byte(bytes[pos])) {
    decode_digits(&out, bytes, len, pos, out_length);
    return;
  }
  size_t n = hp41_instruction_length(bytes, pos, len);
  if (n == 0) {
    *out_length = len - pos;
    // A cut-off instruction takes all the remaining bytes, so a caller that advances by the length
    // ends exactly at len.
    hex_dump(&out, bytes + pos, len - pos);
    return;
  }
  *out_length = n;
  if (!decode_named(&out, bytes + pos, n)) {
    out.len = 0;
    text[0] = 0;
    hex_dump(&out, bytes + pos, n);
  }
}
