// Appending HP-41 programs behind the last program: the image is built in a
// copy of RAM with fresh links and a new .END., then written back register by
// register with a rollback when a write fails.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

// The longest chain distance in bytes: 511 registers and 6 bytes, 511 * 7 + 6.
enum { LINK_MAX = 3583 };

bool present_at(const hp41_ram_snapshot_t* s, int64_t position) {
  return position >= 0 && position < 7 * HP41_REGISTERS && s->present[position / 7];
}

}  // namespace

// Reads register "s" of the simulator's first chip. The output is zero when there is no simulator,
// chip or such register.
bool hp41_status_bits(sim_t* sim, uint64_t* out) {
  *out = 0;
  chip_t* chip = sim ? sim_get_next_chip(sim, nullptr) : nullptr;
  if (!chip) return false;
  int reg = sim_find_chip_register(sim, chip, "s");
  return reg >= 0 && sim_read_register(sim, chip, reg, 0, out);
}

// An unreadable status counts as not ready. The host and its key_held hook are optional, but calc
// itself must not be null.
bool hp41_ready_for_edit(const hp41_calc_t* calc) {
  uint64_t s = 0;
  if (!hp41_status_bits(calc->sim, &s) || (s >> HP41_STATUS_RUNNING) & 1) return false;
  return !(calc->host && calc->host->key_held && calc->host->key_held(calc->owner));
}

bool hp41_write_register_bytes(const hp41_calc_t* calc, int reg, const uint8_t bytes[7]) {
  if (!calc || !calc->sim) return false;
  uint64_t v = 0;
  // Byte 6 is the most significant and byte 0 the least, so the loop starts at the top: bytes[0] =
  // 0x2D ends up in the low eight bits.
  for (int k = 6; k >= 0; k--) v = (v << 8) | bytes[k];
  return sim_write_ram_logged(calc->sim, reg, &v);
}

// Writes only registers that are present and differ between the two snapshots. The host hears of
// the change once, after the last write has succeeded.
bool hp41_write_back(const hp41_calc_t* calc, const hp41_ram_snapshot_t* before, const hp41_ram_snapshot_t* image) {
  if (!calc || !before || !image) return false;
  for (int r = 0; r < HP41_REGISTERS; r++) {
    if (!before->present[r] || memcmp(before->bytes + 7 * r, image->bytes + 7 * r, 7) == 0) continue;
    if (hp41_write_register_bytes(calc, r, image->bytes + 7 * r)) continue;
    // Registers below r that differ were already written, so they get their old bytes back; r
    // itself is the one that failed.
    for (int u = 0; u < r; u++)
      if (before->present[u] && memcmp(before->bytes + 7 * u, image->bytes + 7 * u, 7) != 0)
        hp41_write_register_bytes(calc, u, before->bytes + 7 * u);
    return false;
  }
  if (calc->host && calc->host->memory_changed) calc->host->memory_changed(calc->owner);
  return true;
}

// Program bytes run downwards in memory: position 7 * register + byte, with byte 6 of a register
// first. With write false the whole image is still built and checked, but the calculator is left
// alone, which makes it a trial for room and links.
bool hp41_write_program(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, bool write) {
  if (!bytes || length == 0) return false;
  hp41_snapshot_ptr before = hp41_ram_snapshot(calc);
  if (!hp41_snapshot_valid(before.get())) return false;
  hp41_snapshot_ptr image(new hp41_ram_snapshot_t(*before));
  hp41_ram_snapshot_t* s = image.get();
  int e = hp41_end_register(s), c = hp41_curtain(s), f = hp41_first_free_register(s);
  // Only a first bound; the room for the new .END. is checked after the bytes are placed.
  if ((int64_t)length > (int64_t)(e - f) * 7) return false;
  int64_t end_pos = 7 * (int64_t)e + 2;
  // A distance of zero means that nothing stands before the .END. in the chain.
  uint32_t old_link = hp41_link_distance(s->bytes[end_pos], s->bytes[end_pos - 1]);
  bool have_prev = old_link != 0;
  int64_t prev = end_pos + old_link;
  if (have_prev && prev >= 7 * (int64_t)c) return false;
  // Starts on the old .END. and climbs over null bytes above it in the same register, to close the
  // gap behind the last program. With bytes 3 and 4 null and byte 5 in use, the first new byte
  // goes to byte 4.
  int64_t p = end_pos;
  while (p < 7 * (int64_t)e + 6 && s->bytes[p + 1] == 0) p++;
  hp41_scan_state_t scan = {0, 0};
  uint32_t d = 0;
  for (size_t i = 0; i < length; i++, p--) {
    if (p < 7 * (int64_t)f || !present_at(s, p)) return false;
    uint8_t b = bytes[i];
    switch (hp41_scan_byte(&scan, b)) {
      case HP41_CLASS_LONG_FIRST:
        // Jump distances and label keys from the source do not hold at the new place, so they are
        // cleared and only the target stays: D1 23 85 becomes D0 00 05.
        b &= 0xF0;
        break;
      case HP41_CLASS_LONG_SECOND:
      case HP41_CLASS_LABEL_KEY:
      case HP41_CLASS_SHORT_SECOND:
        b = 0;
        break;
      case HP41_CLASS_LONG_THIRD:
        b &= 0x7F;
        break;
      case HP41_CLASS_CHAIN_FIRST: {
        // Distance up to the previous chain member, or 0 for the first. It stays in d because the
        // second link byte is written on the next pass.
        d = have_prev ? (uint32_t)(prev - p) : 0;
        if (d > LINK_MAX) return false;
        uint8_t second;
        hp41_link_bytes(d, &b, &second);
        have_prev = true;
        prev = p;
        break;
      }
      case HP41_CLASS_CHAIN_SECOND:
        b = (uint8_t)((d / 7) & 0xFF);
        break;
      case HP41_CLASS_END_DONE:
        b = 0x0D;
        break;
      default:
        break;
    }
    s->bytes[p] = b;
  }
  // p is now the first free position. The .END. must fill bytes 2 to 0 of a register, so with k
  // below 2 it moves to the next register down, cleared first.
  int r = (int)(p / 7), k = (int)(p % 7);
  for (int j = 0; j <= k; j++) s->bytes[7 * r + j] = 0;
  if (k < 2) {
    r--;
    if (r < f) return false;
    memset(s->bytes + 7 * r, 0, 7);
  }
  if (r < f) return false;
  uint32_t link = have_prev ? (uint32_t)(prev - (7 * (int64_t)r + 2)) : 0;
  if (link > LINK_MAX) return false;
  hp41_link_bytes(link, &s->bytes[7 * r + 2], &s->bytes[7 * r + 1]);
  s->bytes[7 * r] = 0x2D;
  // The .END. register number takes twelve bits: r = 0x1A3 puts A3 in byte 0 and 1 in the low half
  // of byte 1, whose high half is kept.
  s->bytes[7 * HP41_REG_CHAIN] = (uint8_t)(r & 0xFF);
  s->bytes[7 * HP41_REG_CHAIN + 1] = (uint8_t)((s->bytes[7 * HP41_REG_CHAIN + 1] & 0xF0) | ((r >> 8) & 15));
  if (!write) return true;
  hp41_release_keys(calc);
  return hp41_write_back(calc, before.get(), s);
}

// Takes code that need not be a single finished program; only a check result of 2 refuses it. The
// number of bytes copied is the one the check reports, not the length passed in.
bool hp41_append_raw(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, bool write) {
  if (!bytes || length < 1 || length > HP41_MAX_CODE) return false;
  hp41_user_code_check_t check;
  if (hp41_check_user_code(bytes, length, &check) == 2) return false;
  std::vector<uint8_t> code;
  std::vector<uint8_t> memory(HP41_MAX_CODE);
  bool open = false;
  hp41_program_memory_bytes(calc, memory.data(), true, &open);
  // Puts an END in front when memory is reported open, so the new code does not run on from the
  // program before it. This costs three more bytes of room.
  if (open) code.insert(code.end(), {0xC0, 0x00, 0x0D});
  code.insert(code.end(), bytes, bytes + check.byte_count);
  return hp41_write_program(calc, code.data(), code.size(), write);
}

bool hp41_program_name_used(const hp41_calc_t* calc, const char* name) {
  if (!name) return false;
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t length = hp41_program_memory_bytes(calc, code.data(), true, nullptr);
  size_t n = strlen(name);
  hp41_scan_state_t s = {0, 0};
  for (size_t i = 0; i < length; i++) {
    if (hp41_scan_byte(&s, code[i]) != HP41_CLASS_LABEL_LENGTH) continue;
    // The length nibble also counts the key byte, so "ABC" is looked for as F4, the key, then 41
    // 42 43, and the name starts at i + 2.
    if ((size_t)(code[i] & 15) != n + 1 || i + 2 + n > length) continue;
    if (memcmp(code.data() + i + 2, name, n) == 0) return true;
  }
  return false;
}

// The name is three prefix characters, blanks for a null prefix, and the counter's four hex digits
// as letters A to P: 0x0012 gives AABC. The counter wraps after 0xFFFF, so a search from any start
// tries each value once.
void hp41_unique_program_name(const hp41_calc_t* calc, const char* prefix, uint16_t counter, char out[8]) {
  for (uint32_t tries = 0; tries <= 0xFFFF; tries++, counter++) {
    for (int i = 0; i < 3; i++) out[i] = prefix && prefix[i] ? prefix[i] : ' ';
    for (int i = 0; i < 4; i++) out[3 + i] = (char)('A' + ((counter >> (12 - 4 * i)) & 15));
    out[7] = 0;
    if (!hp41_program_name_used(calc, out)) return;
  }
}

void hp41_make_global_label(const char* name, uint8_t out[11]) {
  static const uint8_t head[4] = {0xC0, 0x00, 0xF8, 0x00};
  memcpy(out, head, 4);
  size_t n = name ? strlen(name) : 0;
  // The label has a fixed length of 11 bytes: a longer name is cut to seven characters and a
  // shorter one is padded with blanks.
  for (size_t i = 0; i < 7; i++) out[4 + i] = i < n ? (uint8_t)name[i] : ' ';
}

namespace {

// The name rules of a program whose first instruction is a global label;
// none when they hold.
const char* name_refusal(const hp41_calc_t* calc, const uint8_t* bytes, size_t length) {
  // Reads three bytes, which the caller has made sure of. A third byte below F0 is an END and not
  // a label, so there is no name to judge.
  if (!hp41_is_chain_byte(bytes[0]) || bytes[2] < 0xF0) return nullptr;
  static const char* const invalid = "Enter a valid HP-41 program name.";
  uint8_t t = bytes[2];
  if (t < 0xF2 || t > 0xF8) return invalid;
  size_t n = (size_t)(t & 15) - 1;
  // The least length is four bytes of label head, the name and a three-byte END: 10 for "ABC".
  if (bytes[3] != 0 || length < n + 7) return invalid;
  char name[8];
  bool blank = true;
  for (size_t i = 0; i < n; i++) {
    uint8_t ch = bytes[4 + i];
    if (ch == 0) return invalid;
    blank = blank && ch == ' ';
    name[i] = (char)ch;
  }
  name[n] = 0;
  if (blank) return invalid;
  static const char alpha[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde0123456789 %<>$-+*=?/^~";
  for (size_t i = 0; i < n; i++) {
    uint8_t ch = (uint8_t)name[i];
    // strchr would also match the closing null of alpha, but zero bytes were refused above.
    if (ch != 13 && ch != 29 && !strchr(alpha, ch)) return "Use HP-41 Alpha characters in the program name.";
  }
  if (n == 1 && strchr("ABCDEFGHIJabcde", name[0])) return "That single letter is reserved for a local HP-41 label.";
  if (hp41_program_name_used(calc, name)) return "That program name is already in use.";
  return nullptr;
}

}  // namespace

bool hp41_append_program(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, bool write, char* message,
                         size_t capacity) {
  if (message && capacity) message[0] = 0;
  if (!calc || !calc->sim || !bytes || length < 3 || length > HP41_MAX_CODE)
    return hp41_say(message, capacity, "Missing or oversized HP-41 program.");
  if (const char* refusal = name_refusal(calc, bytes, length)) return hp41_say(message, capacity, refusal);
  size_t pos = 0;
  bool ok = false;
  // Steps by whole instructions, so that the bytes of an END inside a text are not taken for one.
  while (pos < length) {
    size_t n = hp41_instruction_length(bytes, pos, length);
    if (n == 0) break;
    if (n == 3 && hp41_is_end(bytes, pos, length)) {
      // The END must be the last thing in the program, and bit 0x20 marks the permanent .END.,
      // which does not belong here.
      ok = pos + 3 == length && !(bytes[pos + 2] & 0x20);
      break;
    }
    pos += n;
  }
  if (!ok) return hp41_say(message, capacity, "Finish the new program with one END.");
  if (write && !hp41_ready_for_edit(calc))
    return hp41_say(message, capacity, "Stop the HP-41 user program and release the keyboard before editing.");
  if (!hp41_append_raw(calc, bytes, length, write))
    return hp41_say(message, capacity, "Cannot append the program. Check that the calculator is initialized and has room.");
  return true;
}
