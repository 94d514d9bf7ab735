// Replacing or deleting a program in HP-41 memory: the program area is
// rebuilt the way the calculator packs it (nulls squeezed out, fresh links,
// compiled distances cleared where they may be wrong), key assignments and
// I/O buffers below program memory are reconciled and squeezed, the .END. is
// placed below the packed programs and the program pointer follows. The
// image is written back with a rollback when a write fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/sim/sim.h"
#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

// Replaces or deletes one program by editing a copy of RAM and writing it back at the end. The
// main function joins the code before the program, the new bytes and the code after it into one
// stream, in which offset 0 is the top of program memory. It then settles key assignments,
// compacts the registers below, and has rebuild pack the stream, before placing the code, the
// .END. and the pointer. Failures before the write-back leave the calculator's RAM as it was.
// Pointer offsets follow the stream through each change of length.
typedef std::vector<uint8_t> bytes_t;

// Both lengths are set even when the steps differ; a length of 0 counts as no match.
bool same_step(const uint8_t* a, size_t alen, size_t i, const uint8_t* b, size_t blen, size_t j, size_t* la,
               size_t* lb) {
  *la = hp41_step_length(a, i, alen);
  *lb = hp41_step_length(b, j, blen);
  return *la && *la == *lb && hp41_same_instruction(a + i, b + j, *la);
}

// Where a stream offset O inside the old program lands in the new stream.
int64_t carry_inside(int64_t o, size_t p, const uint8_t* old_code, size_t old_len, const uint8_t* new_code,
                     size_t new_len) {
  size_t i = 0, j = 0, la = 0, lb = 0;
  while (i < old_len && j < new_len && same_step(old_code, old_len, i, new_code, new_len, j, &la, &lb)) {
    i += la;
    j += lb;
  }
  size_t prefix = i;
  // The steps before the first difference are the same in both versions, so an offset there
  // doesn't move.
  if ((size_t)(o - (int64_t)p) < prefix) return o;
  // Counts the bytes of the matching tail. The longer remainder is stepped forward until both are
  // equal in length, and a mismatch starts the count again.
  size_t g = 0;
  while (i < old_len && j < new_len) {
    size_t ra = old_len - i, rb = new_len - j;
    if (ra == rb) {
      if (same_step(old_code, old_len, i, new_code, new_len, j, &la, &lb)) {
        g += la;
        i += la;
        j += lb;
        continue;
      }
      g = 0;
      size_t step = hp41_step_length(new_code, j, new_len);
      j += step ? step : 1;
    } else if (ra > rb) {
      size_t step = hp41_step_length(old_code, i, old_len);
      i += step ? step : 1;
      g = 0;
    } else {
      size_t step = hp41_step_length(new_code, j, new_len);
      j += step ? step : 1;
      g = 0;
    }
  }
  // With 10 old bytes, 12 new ones and a matching tail of 4, offset 7 lies in the tail and moves
  // to 9.
  if ((size_t)(o - (int64_t)p) >= old_len - g) return o + (int64_t)new_len - (int64_t)old_len;
  // In the changed part the pointer falls back to the last byte of the common start. At the top of
  // memory this may be -1, the byte before the first program.
  return (int64_t)(p + prefix) - 1;
}

// Sets or clears the bit that marks key k as assigned. Key 1 gives w = 5 and i = 20, which is bit
// 4 of byte 2 in the low key register. Since i is at least 20, the line number in the low 12 bits
// of HP41_REG_LINE is not disturbed.
void set_key_bit(hp41_ram_snapshot_t* s, int k, bool on) {
  int m = k - 1;
  int w = ((m >> 2) & 1) + 5 + 2 * (m >> 4);
  // Keys 69 to 72 and 77 to 80 come out here; they have no bit.
  if (w == 14) return;
  int i = 4 * w + (m & 3);
  int reg = (m & 8) ? HP41_REG_LINE : HP41_REG_KEYS_LOW;
  uint8_t& byte = s->bytes[7 * reg + (i >> 3)];
  byte = on ? (uint8_t)(byte | (1 << (i & 7))) : (uint8_t)(byte & ~(1 << (i & 7)));
}

struct rebuild_t {
  bytes_t out;
  // The output offset of the pointer; -1 is the byte before the first
  // program (the top of memory).
  int64_t pointer = -1;
  // While this is false, the caller keeps the old pointer bits.
  bool pointer_found = false;
  int64_t last_chain = -1;   // output offset of the last label or END
  uint8_t end_byte = 0x2D;   // the final .END.'s third byte
};

// Clears the compiled jump distances of the program at out[from, to).
void clear_compiled(bytes_t* out, size_t from, size_t to) {
  size_t q = from;
  while (q < to) {
    size_t len = hp41_step_length(out->data(), q, to);
    if (len == 0) break;
    uint8_t b = (*out)[q];
    // A zero distance makes the calculator search for the label again. The two-byte form keeps its
    // first byte; the three-byte form keeps its upper four bits and its third byte.
    if (b >= 0xB0 && b <= 0xBF && len == 2) (*out)[q + 1] = 0;
    if (b >= 0xD0 && b <= 0xEF && len == 3) {
      (*out)[q] &= 0xF0;
      (*out)[q + 1] = 0;
    }
    q += len;
  }
}

// The stream without nulls and with fresh links; the .END. is left out.
bool rebuild(const bytes_t& stream, size_t new_from, size_t new_to, int64_t pointer, rebuild_t* r, char* message,
             size_t capacity) {
  if (pointer == -1) r->pointer_found = true;  // the byte before the first instruction
  size_t pos = 0, program_start_out = 0;
  bool dropped_inside = false, last_number = false, null_since_number = false, started = false;
  while (pos < stream.size()) {
    if (stream[pos] == 0) {
      // A pointer on a dropped null moves back to the last byte already written.
      if ((int64_t)pos == pointer) {
        r->pointer = (int64_t)r->out.size() - 1;
        r->pointer_found = true;
      }
      // Nulls ahead of a program's first instruction don't change distances inside it, so they
      // don't count.
      if (started) dropped_inside = true;
      if (last_number) null_since_number = true;
      pos++;
      continue;
    }
    size_t n = hp41_step_length(stream.data(), pos, stream.size());
    if (n == 0) {
      if (message && capacity) snprintf(message, capacity, "Truncated HP-41 instruction at byte %d.", (int)pos + 1);
      return false;
    }
    bool number = hp41_is_digit_byte(stream[pos]);
    // One null has to remain between two numbers: without it, the digits 12 followed by 3 would
    // read as 123.
    if (number && last_number && null_since_number) r->out.push_back(0);
    // A pointer inside an instruction keeps its distance from the first byte.
    if (pointer >= (int64_t)pos && pointer < (int64_t)(pos + n)) {
      r->pointer = (int64_t)r->out.size() + (pointer - (int64_t)pos);
      r->pointer_found = true;
    }
    bool end = n == 3 && hp41_is_end(stream.data(), pos, stream.size());
    bool last = pos + n == stream.size();
    if (last) {
      // The final .END. closes the last program like any END; it is placed
      // by the caller.
      if (!end) return hp41_say(message, capacity, "The listing must end with END.");
      uint8_t e = stream[pos + 2];
      // Distances are unreliable when nulls were squeezed out, when the code is new, or when the
      // END's own bits ask for it, so they are cleared for the whole program.
      if (dropped_inside || (pos >= new_from && pos < new_to) || ((e & 0x99) == 9 && (e & 0x02)))
        clear_compiled(&r->out, program_start_out, r->out.size());
      r->end_byte = (uint8_t)(((e & 0x99) == 9 ? e & 0xF9 : e) | 0x20);
      // Offsets from out.size() upward stand for bytes of the .END., which isn't in out; the
      // caller converts them.
      if (pointer >= (int64_t)pos) {
        r->pointer = (int64_t)r->out.size() + (pointer - (int64_t)pos);
        r->pointer_found = true;
      }
      return true;
    }
    size_t at = r->out.size();
    r->out.insert(r->out.end(), stream.begin() + (long)pos, stream.begin() + (long)(pos + n));
    if (hp41_is_chain_byte(stream[pos]) && n >= 3) {
      // Each label or END stores the distance back to the one before it; the first stores 0.
      // Lengths change during packing, so old links can't be kept.
      uint32_t d = r->last_chain >= 0 ? (uint32_t)((int64_t)at - r->last_chain) : 0;
      hp41_link_bytes(d, &r->out[at], &r->out[at + 1]);
      r->last_chain = (int64_t)at;
    }
    if (end) {
      uint8_t e = stream[pos + 2];
      bool odd = (e & 0x99) == 9;
      bool in_new = pos >= new_from && pos < new_to;
      if (dropped_inside || in_new || (odd && (e & 0x02))) clear_compiled(&r->out, program_start_out, at);
      // Clears bits 0x06 of the third byte, turning 0x0D into 0x09.
      if (odd) r->out[at + 2] = (uint8_t)(e & 0xF9);
      program_start_out = r->out.size();
      dropped_inside = false;
      started = false;
    } else {
      started = true;
    }
    last_number = number;
    null_since_number = false;
    pos += n;
  }
  // Reached when the stream is empty or ends in nulls, since a last instruction returns inside the
  // loop.
  return hp41_say(message, capacity, "Missing HP-41 END.");
}

}  // namespace

// Compares two instructions while ignoring what packing changes. For labels and ENDs the first two
// bytes hold the link and are skipped, and ENDs also ignore bits 0x06, so C0 00 0D equals C2 35
// 09.
bool hp41_same_instruction(const uint8_t* a, const uint8_t* b, size_t length) {
  if (!a || !b) return false;
  if (length >= 2 && hp41_is_chain_byte(a[0]) && hp41_is_chain_byte(b[0])) {
    if (length == 3 && a[2] <= 0xEF && b[2] <= 0xEF) return (a[2] & 0xF9) == (b[2] & 0xF9);
    return memcmp(a + 2, b + 2, length - 2) == 0;
  }
  return memcmp(a, b, length) == 0;
}

// Gives the offset of the key byte for each key assigned to a global label, or -1. If two labels
// claim a key, the later one wins; null bytes leave every entry at -1.
void hp41_label_keys(const uint8_t* bytes, size_t length, int64_t out[81]) {
  for (int k = 0; k <= 80; k++) out[k] = -1;
  size_t pos = 0;
  while (bytes && pos < length) {
    size_t n = hp41_instruction_length(bytes, pos, length);
    if (n == 0) break;
    if (hp41_is_chain_byte(bytes[pos]) && bytes[pos + 2] > 0xF0 && n >= 4) {
      uint8_t k = bytes[pos + 3];
      if (k >= 1 && k <= 80) out[k] = (int64_t)pos + 3;
    }
    pos += n;
  }
}

// Null bytes with length 0 delete the program. The order matters: arguments and new code are
// checked first, then unchanged code returns early, then the calculator must be idle before the
// image is built.
bool hp41_replace_program(const hp41_calc_t* calc, size_t n, const uint8_t* bytes, size_t length, char* message,
                          size_t capacity) {
  if (message && capacity) message[0] = 0;
  bool valid_args = bytes ? length >= 1 && length <= HP41_MAX_CODE : length == 0;
  if (!calc || !calc->sim || !valid_args) return hp41_say(message, capacity, "Missing or oversized HP-41 program.");
  hp41_snapshot_ptr before = hp41_ram_snapshot(calc);
  hp41_program_span_t span;
  if (!hp41_snapshot_valid(before.get()) || !hp41_program_extract(before.get(), n, &span))
    return hp41_say(message, capacity, "Cannot locate this program in HP-41 RAM.");
  uint8_t old_stream[HP41_STREAM_MAX];
  hp41_memory_stream(before.get(), old_stream, sizeof old_stream);
  const size_t P = span.start, K = span.end, T = span.total;
  const uint8_t* old_code = old_stream + P;
  const size_t old_len = K - P;

  bool new_ends_permanent = false, new_ends_end = false;
  for (size_t pos = 0; pos < length;) {
    size_t len = hp41_instruction_length(bytes, pos, length);
    if (len == 0) {
      if (message && capacity) snprintf(message, capacity, "Truncated HP-41 instruction at byte %zu.", pos + 1);
      return false;
    }
    bool end = len == 3 && hp41_is_end(bytes, pos, length);
    // Bit 0x20 marks the permanent .END., which can close memory but not stand between programs.
    if (end && (bytes[pos + 2] & 0x20) && pos + len != length)
      return hp41_say(message, capacity, "The permanent .END. must be last in memory.");
    new_ends_end = end;
    new_ends_permanent = end && (bytes[pos + 2] & 0x20);
    pos += len;
  }
  if (bytes) {
    if (length == old_len && memcmp(bytes, old_code, length) == 0) return true;
    if (!new_ends_end) return hp41_say(message, capacity, "The listing must finish with END.");
    // Listing text may not carry every byte, so the current program is also turned into text and
    // read back. If that equals the new bytes, nothing was edited and memory stays untouched.
    char* text = hp41_bytes_to_listing(old_code, old_len, true, span.has_previous ? &span.previous_end : nullptr, true);
    if (text) {
      bytes_t back(HP41_MAX_CODE);
      size_t got = hp41_read_listing(text, back.data(), back.size(), nullptr, 0);
      free(text);
      if (got == length && memcmp(back.data(), bytes, length) == 0) return true;
    }
  }
  uint64_t status = 0;
  if (!hp41_status_bits(calc->sim, &status)) return hp41_say(message, capacity, "Cannot read the HP-41 execution state.");
  // A running program or a held key could change RAM between the snapshot and the write-back.
  if (((status >> HP41_STATUS_RUNNING) & 1) || (calc->host && calc->host->key_held && calc->host->key_held(calc->owner)))
    return hp41_say(message, capacity, "Stop the HP-41 user program and release the keyboard before editing.");

  hp41_snapshot_ptr image(new hp41_ram_snapshot_t(*before));
  hp41_ram_snapshot_t* s = image.get();
  // Where the old stream resumes after the new code. It moves to the very end when the new code
  // brings its own .END. and nothing but nulls lay between.
  size_t v = K;
  if (bytes && new_ends_permanent && K != T) {
    for (size_t i = K; i + 3 < T; i++)
      if (old_stream[i]) return hp41_say(message, capacity, "Another program follows this one. Use END here and .END. at the end of memory.");
    v = T;
  }
  // The old .END. went with the replaced part, so a new one is needed.
  bool append_end = v == T && !new_ends_permanent;

  bytes_t stream(old_stream, old_stream + P);
  stream.insert(stream.end(), bytes, bytes + length);
  stream.insert(stream.end(), old_stream + v, old_stream + T);
  if (append_end) stream.insert(stream.end(), {0xC0, 0x00, 0x2D});

  // The program pointer as a stream offset.
  const int e_old = hp41_end_register(s), c = hp41_curtain(s);
  // The address of the highest program byte; an address and its stream offset add up to this
  // value. With c = 300 it is 2099.
  const int64_t Z = 7 * (int64_t)c - 1;
  uint64_t b_reg = hp41_register_value(s, HP41_REG_POINTER);
  int64_t ptr_pos = 7 * (int64_t)(b_reg & 0xFFF) + (int64_t)((b_reg >> 12) & 15);
  bool ptr_in_memory = ptr_pos >= 7 * (int64_t)e_old && ptr_pos < 7 * (int64_t)c;
  int64_t O = Z - ptr_pos;
  if (O >= (int64_t)P && O < (int64_t)K)
    O = carry_inside(O, P, old_code, old_len, bytes, length);
  else if (O >= (int64_t)K)
    O = v != K ? (int64_t)stream.size() - 1 : O + (int64_t)length - (int64_t)old_len;

  // Key assignments of global labels.
  int64_t old_keys[81], new_keys[81], stream_keys[81];
  hp41_label_keys(old_code, old_len, old_keys);
  hp41_label_keys(bytes, length, new_keys);
  hp41_label_keys(stream.data(), stream.size(), stream_keys);
  for (int k = 1; k <= 80; k++) {
    // A key can belong to one label, so labels outside the new code give up keys that the new code
    // claims.
    if (new_keys[k] < 0) continue;
    size_t pos = 0;
    while (pos < stream.size()) {
      size_t len = hp41_instruction_length(stream.data(), pos, stream.size());
      if (len == 0) break;
      bool inside_new = pos >= P && pos < P + length;
      if (!inside_new && hp41_is_chain_byte(stream[pos]) && stream[pos + 2] > 0xF0 && stream[pos + 3] == k)
        stream[pos + 3] = 0;
      pos += len;
    }
  }
  // Read again because assignments may just have been cleared.
  hp41_label_keys(stream.data(), stream.size(), stream_keys);
  for (int k = 1; k <= 80; k++) {
    if (old_keys[k] < 0 && new_keys[k] < 0) continue;
    bool function_kept = false;
    // Assignment registers start at HP41_MAIN_FIRST and have 0xF in the top four bits. Each holds
    // two three-byte entries whose first byte is the key. A new label on that key erases the
    // entry; otherwise the entry keeps the key's bit set.
    for (int r = HP41_MAIN_FIRST; r < e_old && (s->bytes[7 * r + 6] & 0xF0) == 0xF0; r++) {
      for (int half = 0; half < 2; half++) {
        uint8_t* a = s->bytes + 7 * r + 3 * half;
        if (a[0] != k) continue;
        if (new_keys[k] >= 0)
          memset(a, 0, 3);
        else
          function_kept = true;
      }
    }
    set_key_bit(s, k, stream_keys[k] >= 0 || function_kept);
  }

  // Squeeze deleted assignments and erased I/O buffers out of the bottom.
  int start = e_old;
  while (start - 1 >= HP41_MAIN_FIRST && s->present[start - 1]) start--;
  std::vector<int> kept;
  for (int r = start; r < e_old;) {
    const uint8_t* b = s->bytes + 7 * r;
    bool zero = true;
    for (int k = 0; k < 7; k++) zero = zero && b[k] == 0;
    if (zero) break;
    if ((b[6] & 0xF0) == 0xF0) {
      if (b[0] || b[3]) kept.push_back(r);
      r++;
      continue;
    }
    // A zero length would stall the loop, and one reaching past e_old would take program registers
    // for buffer data.
    int len = b[5];
    if (len == 0 || r + len > e_old)
      return hp41_say(message, capacity, "Invalid HP-41 I/O buffer length below program memory.");
    // A header with zero in its top four bits marks an erased buffer, which is stepped over and
    // not kept.
    if (b[6] >= 0x10)
      for (int q = 0; q < len; q++) kept.push_back(r + q);
    r += len;
  }
  std::vector<uint8_t> moved(kept.size() * 7);
  for (size_t i = 0; i < kept.size(); i++) memcpy(moved.data() + 7 * i, s->bytes + 7 * kept[i], 7);
  if (!moved.empty()) memcpy(s->bytes + 7 * start, moved.data(), moved.size());
  const int64_t f = 7 * (int64_t)(start + (int)kept.size());

  // The packed program area.
  rebuild_t r;
  if (!rebuild(stream, P, P + length, O, &r, message, capacity)) return false;
  const int64_t L = (int64_t)r.out.size();
  // The lowest byte of the .END. lands at Z - L - 2 at best and must not fall below f. The message
  // rounds the shortfall up to whole registers.
  if (!(f < Z - L - 1)) {
    if (message && capacity)
      snprintf(message, capacity, "Program memory needs %d more register(s). Reduce SIZE or shorten the listing.",
               (int)((f - (Z - L) + 8) / 7));
    return false;
  }
  // Clearing first leaves nulls in the free area and in the gap between the code and the .END.
  for (int64_t q = f; q <= Z; q++) s->bytes[q] = 0;
  for (int64_t i = 0; i < L; i++) s->bytes[Z - i] = r.out[(size_t)i];
  // The .END. takes the low three bytes of the highest register with room for it. With Z = 2099
  // and L = 10 the code ends at 2090, end_reg is 298 and the .END. fills 2088 to 2086.
  const int end_reg = (int)((Z - L - 2) / 7);
  const int64_t end_pos = 7 * (int64_t)end_reg + 2;
  uint32_t d = r.last_chain >= 0 ? (uint32_t)((Z - r.last_chain) - end_pos) : 0;
  hp41_link_bytes(d, &s->bytes[end_pos], &s->bytes[end_pos - 1]);
  s->bytes[end_pos - 2] = r.end_byte;
  s->bytes[7 * HP41_REG_CHAIN] = (uint8_t)(end_reg & 0xFF);
  // The upper four bits of this byte belong to the curtain and are kept.
  s->bytes[7 * HP41_REG_CHAIN + 1] = (uint8_t)((s->bytes[7 * HP41_REG_CHAIN + 1] & 0xF0) | ((end_reg >> 8) & 15));

  // The program pointer, the returns and the line number.
  uint64_t pointer_bits = b_reg & 0xFFFF;
  if (!((status >> HP41_STATUS_POINTER_ROM) & 1) && ptr_in_memory && r.pointer_found) {
    // Offsets from L upward fall on the .END., limited to its third byte. Position 2088 becomes
    // register 298, byte 2.
    int64_t position = r.pointer < L ? Z - r.pointer : end_pos - (r.pointer - L < 2 ? r.pointer - L : 2);
    pointer_bits = (uint64_t)(position / 7) | ((uint64_t)(position % 7) << 12);
  }
  hp41_set_register_value(s, HP41_REG_POINTER, pointer_bits);
  hp41_set_register_value(s, HP41_REG_RETURNS, 0);
  // The line number is set to FFF, which makes the calculator work it out again; the key bits
  // above it are kept.
  hp41_set_register_value(s, HP41_REG_LINE, (hp41_register_value(s, HP41_REG_LINE) & ~0xFFFull) | 0xFFF);
  if (!hp41_write_back(calc, before.get(), s))
    return hp41_say(message, capacity, "HP-41 RAM write failed; the prior image was restored.");
  return true;
}

bool hp41_delete_selected_program(const hp41_calc_t* calc, size_t n, char* message, size_t capacity) {
  if (n >= hp41_list_programs(calc, nullptr, 0)) return hp41_say(message, capacity, "No HP-41 program selected.");
  return hp41_replace_program(calc, n, nullptr, 0, message, capacity);
}

bool hp41_replace_selected_program(const hp41_calc_t* calc, size_t n, const uint8_t* bytes, size_t length,
                                   char* message, size_t capacity) {
  // Null must be refused here, since hp41_replace_program would take it with length 0 as a
  // deletion.
  if (!bytes) return hp41_say(message, capacity, "Missing HP-41 program.");
  return hp41_replace_program(calc, n, bytes, length, message, capacity);
}
