// The programs in HP-41 program memory: their bytes, list, listing and the
// canonical export text.
#include <cstdio>
#include <cstring>
#include <vector>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

// Whether a stream's scanner stops between instructions.
bool scan_complete(const hp41_scan_state_t& s) {
  // Stopping here would leave an instruction without its remaining bytes, and an END appended
  // after it would be read as part of that instruction.
  if (s.pending) return false;
  switch (s.prev_class) {
    case HP41_CLASS_TWO_FIRST:
    case HP41_CLASS_LONG_FIRST:
    case HP41_CLASS_LONG_SECOND:
    case HP41_CLASS_CHAIN_FIRST:
    case HP41_CLASS_CHAIN_SECOND:
    case HP41_CLASS_SHORT_FIRST:
      return false;
    default:
      return true;
  }
}

// The positions just after each END (scanner class 12) of the bytes.
std::vector<size_t> end_positions(const uint8_t* bytes, size_t length) {
  // The scanner starts from a clean state, so the bytes must begin on an instruction boundary.
  // Each position is the exclusive end of one program and the start of the next.
  std::vector<size_t> ends;
  hp41_scan_state_t s = {0, 0};
  for (size_t i = 0; i < length; i++)
    if (hp41_scan_byte(&s, bytes[i]) == HP41_CLASS_END_DONE) ends.push_back(i + 1);
  return ends;
}

// The name of the first global label with a name in the bytes; empty when none.
void first_label_name(const uint8_t* bytes, size_t length, char* out, size_t capacity) {
  out[0] = 0;
  hp41_scan_state_t s = {0, 0};
  for (size_t i = 0; i < length; i++) {
    if (hp41_scan_byte(&s, bytes[i]) != HP41_CLASS_LABEL_LENGTH) continue;
    // The low four bits count the key byte plus the characters. For F4 00 41 42 43, n is 4, the
    // key byte is skipped and the name is the three characters ABC. A count below 2 means no name,
    // and the search goes on.
    size_t n = bytes[i] & 15;
    if (n < 2 || i + 1 + n > length) continue;
    // At most 14 characters of up to three bytes each, plus the terminator, make 43 bytes.
    char name[64];
    hp41_label_name_text(name, bytes + i + 2, n - 1);
    snprintf(out, capacity, "%s", name);
    return;
  }
}

}  // namespace

// Copies the code from the first non-null byte through the last END, without the .END.; out must
// have room for HP41_MAX_CODE bytes. Unless keep_keys is set, held keys are released first, which
// acts on the calculator. Code after the last END is kept by giving it an END of its own, reported
// through out_end_added; if that can't be done, the result stops at the last END.
size_t hp41_program_memory_bytes(const hp41_calc_t* calc, uint8_t* out, bool keep_keys, bool* out_end_added) {
  if (out_end_added) *out_end_added = false;
  if (!out || !hp41_is_calculator(calc)) return 0;
  if (!keep_keys) hp41_release_keys(calc);
  hp41_snapshot_ptr s = hp41_ram_snapshot(calc);
  if (!hp41_snapshot_valid(s.get())) return 0;
  uint8_t stream[HP41_STREAM_MAX];
  size_t total = hp41_memory_stream(s.get(), stream, sizeof stream);
  if (total < 3) return 0;
  size_t area = total - 3;  // down to just above the .END.
  size_t first = 0;
  while (first < area && stream[first] == 0) first++;
  size_t length = area - first;
  if (length > HP41_MAX_CODE) length = HP41_MAX_CODE;
  memcpy(out, stream + first, length);
  std::vector<size_t> ends = end_positions(out, length);
  size_t used = ends.empty() ? 0 : ends.back();
  bool tail = false;
  for (size_t i = used; i < length; i++) tail = tail || out[i] != 0;
  if (tail) {
    // The tail begins right after an END, so a fresh scanner state is correct here.
    hp41_scan_state_t sc = {0, 0};
    for (size_t i = used; i < length; i++) hp41_scan_byte(&sc, out[i]);
    size_t last = length;
    while (last > used && out[last - 1] == 0) last--;
    if (scan_complete(sc) && last + 3 <= HP41_MAX_CODE) {
      // An ordinary END: bit 0x20 of the third byte, which marks the permanent .END., is clear.
      out[last] = 0xC0;
      out[last + 1] = 0x00;
      out[last + 2] = 0x0D;
      if (out_end_added) *out_end_added = true;
      return last + 3;
    }
  }
  return used;
}

// Returns the number of programs even when it exceeds capacity; null entries just count them. Held
// keys are left alone.
size_t hp41_list_programs(const hp41_calc_t* calc, program_entry_t* entries, size_t capacity) {
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t length = hp41_program_memory_bytes(calc, code.data(), true, nullptr);
  std::vector<size_t> ends = end_positions(code.data(), length);
  size_t begin = 0;
  for (size_t k = 0; k < ends.size(); k++) {
    if (entries && k < capacity) {
      program_entry_t& e = entries[k];
      first_label_name(code.data() + begin, ends[k] - begin, e.name, sizeof e.name);
      // The number shown is one higher than the index: entry 0 becomes "(unnamed) #1".
      if (!e.name[0]) snprintf(e.name, sizeof e.name, "(unnamed) #%zu", k + 1);
      e.size = ends[k] - begin;
    }
    begin = ends[k];
  }
  return ends.size();
}

size_t hp41_program_bytes(const hp41_calc_t* calc, size_t n, uint8_t* out, size_t capacity) {
  if (!out) return 0;
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t length = hp41_program_memory_bytes(calc, code.data(), true, nullptr);
  std::vector<size_t> ends = end_positions(code.data(), length);
  if (n >= ends.size()) return 0;
  // With ends at 10 and 25, program 1 begins at 10 and has 15 bytes.
  size_t begin = n ? ends[n - 1] : 0;
  size_t size = ends[n] - begin;
  if (size > capacity) return 0;
  memcpy(out, code.data() + begin, size);
  return size;
}

size_t hp41_all_program_bytes(const hp41_calc_t* calc, uint8_t* out, size_t capacity) {
  if (!out) return 0;
  std::vector<uint8_t> code(HP41_MAX_CODE);
  // Passing false releases held keys, unlike hp41_program_bytes and hp41_list_programs.
  size_t length = hp41_program_memory_bytes(calc, code.data(), false, nullptr);
  if (length > capacity) return 0;
  memcpy(out, code.data(), length);
  return length;
}

// Finds program n as offsets into the full memory stream, which still has its leading nulls and
// the .END.; they don't match offsets in hp41_program_memory_bytes output. The walk must split the
// stream into whole instructions and finish on an END, or no program is reported.
bool hp41_program_extract(const hp41_ram_snapshot_t* s, size_t n, hp41_program_span_t* out) {
  if (!s || !out) return false;
  uint8_t stream[HP41_STREAM_MAX];
  size_t total = hp41_memory_stream(s, stream, sizeof stream);
  if (total < 3) return false;
  std::vector<size_t> ends;
  size_t pos = 0;
  while (pos < total) {
    size_t len = hp41_instruction_length(stream, pos, total);
    if (len == 0) return false;
    if (hp41_is_end(stream, pos, total) && len == 3) ends.push_back(pos + 3);
    pos += len;
  }
  if (ends.empty() || ends.back() != total) return false;
  if (n >= ends.size()) return false;
  size_t start = n ? ends[n - 1] : 0;
  // After an earlier program, nothing but nulls before the .END. doesn't count as a program.
  if (n && n + 1 == ends.size()) {
    bool content = false;
    for (size_t i = start; i + 3 < total; i++) content = content || stream[i] != 0;
    if (!content) return false;
  }
  out->start = start;
  out->end = ends[n];
  out->total = total;
  out->has_previous = n > 0;
  // Relative to this program's start, so it is -3 whenever there is a previous program.
  out->previous_end = n ? (int64_t)(ends[n - 1] - 3) - (int64_t)start : 0;
  return true;
}

int hp41_program_listing_ex(const hp41_calc_t* calc, size_t n, hp41_listing_t* listing, uint8_t* out_bytes,
                            size_t capacity) {
  if (!listing) return -1;
  memset(listing, 0, sizeof *listing);
  hp41_snapshot_ptr s = hp41_ram_snapshot(calc);
  hp41_program_span_t span;
  if (!hp41_snapshot_valid(s.get()) || !hp41_program_extract(s.get(), n, &span)) return -1;
  uint8_t stream[HP41_STREAM_MAX];
  // Taken from the same snapshot as the span, so the offsets fit.
  hp41_memory_stream(s.get(), stream, sizeof stream);
  size_t start = span.start;
  if (n == 0)
    while (start < span.end && stream[start] == 0) start++;
  const uint8_t* code = stream + start;
  size_t length = span.end - start;
  if (span.end == span.total && start + 3 == span.end) return -1;  // only the .END.
  if (out_bytes) {
    if (length > capacity) return -1;
    memcpy(out_bytes, code, length);
  }
  first_label_name(code, length, listing->name, sizeof listing->name);
  if (!listing->name[0]) snprintf(listing->name, sizeof listing->name, "(unnamed)");
  listing->byte_count = (uint32_t)length;
  uint32_t count = 0;
  size_t pos = 0;
  while (pos < length) {
    // Nulls between instructions get no line but still count in the offsets and in byte_count.
    if (code[pos] == 0) {
      pos++;
      continue;
    }
    if (count >= HP41_LISTING_LINES) return -1;
    hp41_listing_line_t& line = listing->lines[count];
    size_t len = 0;
    hp41_instruction_text(code, length, pos, &len, line.text, sizeof line.text);
    line.number = ++count;
    line.offset = (uint32_t)pos;
    line.length = (uint32_t)len;
    // An instruction without a usable length still advances one byte, so the loop ends.
    pos += len ? len : 1;
  }
  listing->line_count = count;
  return (int)count;
}

int hp41_program_listing(const hp41_calc_t* calc, size_t n, hp41_listing_t* listing) {
  return hp41_program_listing_ex(calc, n, listing, nullptr, 0);
}

// Returns null when the program can't be found; otherwise the caller releases the text with
// free().
char* hp41_program_export_text(const hp41_calc_t* calc, size_t n) {
  hp41_snapshot_ptr s = hp41_ram_snapshot(calc);
  hp41_program_span_t span;
  if (!hp41_snapshot_valid(s.get()) || !hp41_program_extract(s.get(), n, &span)) return nullptr;
  uint8_t stream[HP41_STREAM_MAX];
  hp41_memory_stream(s.get(), stream, sizeof stream);
  return hp41_bytes_to_listing(stream + span.start, span.end - span.start, true,
                               span.has_previous ? &span.previous_end : nullptr, true);
}
