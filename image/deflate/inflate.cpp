#include "image/deflate/inflate.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "image/deflate/adler32.h"
#include "image/deflate/deflate_tables.h"
#include "image/deflate/huffman_table.h"
#include "image/deflate/inflate_fast.h"

static_assert(std::endian::native == std::endian::little, "the bit reader loads little-endian words");

namespace {

// Bits are taken least significant first. The look-ahead word holds `count`
// bits starting at the reading position; `next` is the first byte not yet
// loaded. Bytes past the end read as zero, so the position may run past the
// input; callers compare it with size_bits after each step.
struct zlib_bit_reader_t {
  const uint8_t* in;
  size_t size;
  uint64_t size_bits;
  size_t next;
  uint64_t window;
  unsigned count;
};

// Output bytes kept free before each step: two pairs of literals, the
// longest match and the over-run of the match copy's 16-byte pieces.
constexpr size_t OUTPUT_RESERVE = DEFLATE_DECODE_RESERVE;
static_assert(OUTPUT_RESERVE >= 4 + DEFLATE_MAX_MATCH + 31 && OUTPUT_RESERVE >= 32);

inline void br_init(zlib_bit_reader_t* br, const uint8_t* in, size_t size) {
  br->in = in;
  br->size = size;
  br->size_bits = (uint64_t)size * 8;
  br->next = 0;
  br->window = 0;
  br->count = 0;
}

// Afterwards at least 56 bits are buffered.
inline void br_refill(zlib_bit_reader_t* br) {
  if (br->next + 8 <= br->size) {
    uint64_t word;
    std::memcpy(&word, br->in + br->next, 8);
    br->window |= word << br->count;
    br->next += (63 - br->count) >> 3;
    br->count |= 56;
    return;
  }
  while (br->count <= 56) {
    uint64_t byte = br->next < br->size ? br->in[br->next] : 0;
    br->window |= byte << br->count;
    br->next++;
    br->count += 8;
  }
}

inline uint64_t br_position(const zlib_bit_reader_t* br) { return (uint64_t)br->next * 8 - br->count; }

inline bool br_past_end(const zlib_bit_reader_t* br) { return br_position(br) > br->size_bits; }

// Takes n <= 32 buffered bits.
inline uint32_t br_take(zlib_bit_reader_t* br, unsigned n) {
  uint32_t v = (uint32_t)(br->window & ((1ull << n) - 1));
  br->window >>= n;
  br->count -= n;
  return v;
}

// Moves the reading position to the byte `pos` and empties the look-ahead.
inline void br_seek_byte(zlib_bit_reader_t* br, size_t pos) {
  br->next = pos;
  br->window = 0;
  br->count = 0;
}

// The entry for the next symbol, following a second-level pointer (whose
// ROOT bits are consumed); the symbol's own bits are left in the look-ahead.
template <unsigned ROOT>
inline uint32_t huffman_lookup(const uint32_t* table, uint64_t* window, unsigned* count) {
  uint32_t e = table[*window & ((1u << ROOT) - 1)];
  if (e & ZLIB_HUFFMAN_SUBTABLE) {
    *window >>= ROOT;
    *count -= ROOT;
    e = table[(e >> 16) + (*window & ((1u << ((e >> 8) & 15)) - 1))];
  }
  return e;
}

// Consumes an entry's code and extra bits; returns its value plus the extra bits.
inline uint32_t huffman_take(uint32_t e, uint64_t* window, unsigned* count) {
  const uint64_t saved = *window;
  const unsigned n = e & 0xFF;
  *window >>= n;
  *count -= n;
  return ((e >> 16) & 0x7FFF) + (uint32_t)((saved & ((1ull << n) - 1)) >> ((e >> 8) & 15));
}

// Consumes the code of one literal, the first of a pair entry's two, and
// returns its byte.
inline uint8_t literal_take(uint32_t e, uint64_t* window, unsigned* count) {
  const unsigned n = (e >> 8) & 15;
  *window >>= n;
  *count -= n;
  return (uint8_t)(e >> 16);
}

// The output with the part of it already checksummed.
struct inflate_output_t {
  png_bytes_t* bytes;
  size_t checked;
  uint32_t* adler;  // null: no checksum wanted
};

// Bytes decoded between two checksum updates.
constexpr size_t CHECK_RUN = 32 << 10;

void checksum_to_end(inflate_output_t* o) {
  if (!o->adler) return;
  *o->adler = adler32_update(*o->adler, o->bytes->data + o->checked, o->bytes->size - o->checked);
  o->checked = o->bytes->size;
}

// What each symbol of the three alphabets decodes to.
struct symbol_payloads_t {
  uint32_t litlen[DEFLATE_LITLEN_CODES];
  uint32_t distance[DEFLATE_DISTANCE_CODES];
  uint32_t code_length[19];
};

const symbol_payloads_t* symbol_payloads() {
  static const symbol_payloads_t p = [] {
    symbol_payloads_t q;
    for (unsigned s = 0; s < 256; s++) q.litlen[s] = zlib_huffman_payload(ZLIB_HUFFMAN_LITERAL, s, 0);
    q.litlen[DEFLATE_END_CODE] = zlib_huffman_payload(ZLIB_HUFFMAN_END, 0, 0);
    for (unsigned s = 257; s <= 285; s++)
      q.litlen[s] = zlib_huffman_payload(0, deflate_length_base[s - 257], deflate_length_extra[s - 257]);
    q.litlen[286] = q.litlen[287] = zlib_huffman_invalid(16);
    for (unsigned s = 0; s < 30; s++)
      q.distance[s] = zlib_huffman_payload(0, deflate_distance_base[s], deflate_distance_extra[s]);
    q.distance[30] = q.distance[31] = zlib_huffman_invalid(18);
    for (unsigned s = 0; s < 19; s++) q.code_length[s] = zlib_huffman_payload(0, s, 0);
    return q;
  }();
  return &p;
}

// The fast loop takes the literal/length and distance tables as an array.
struct inflate_tables_t {
  zlib_huffman_t litlen;
  zlib_huffman_t distance;
  zlib_huffman_t code_length;
};
static_assert(offsetof(inflate_tables_t, distance) == sizeof(zlib_huffman_t));

// The tables of the fixed codes, built once.
const inflate_tables_t* fixed_tables() {
  static inflate_tables_t* const tables = [] {
    auto* t = static_cast<inflate_tables_t*>(std::malloc(sizeof(inflate_tables_t)));
    if (!t) return t;
    uint32_t lengths[DEFLATE_LITLEN_CODES];
    for (unsigned s = 0; s < DEFLATE_LITLEN_CODES; s++) lengths[s] = deflate_fixed_litlen_length(s);
    const symbol_payloads_t* p = symbol_payloads();
    zlib_huffman_build(&t->litlen, lengths, DEFLATE_LITLEN_CODES, 15, ZLIB_HUFFMAN_LITLEN_BITS, p->litlen);
    for (unsigned s = 0; s < DEFLATE_DISTANCE_CODES; s++) lengths[s] = 5;
    zlib_huffman_build(&t->distance, lengths, DEFLATE_DISTANCE_CODES, 15, ZLIB_HUFFMAN_DISTANCE_BITS, p->distance);
    return t;
  }();
  return tables;
}

// Input bytes left after a dynamic block's header from which its literal
// table decodes pairs of literals.
constexpr size_t PAIR_LITERALS_MIN_INPUT = 2048;

unsigned read_dynamic_tables(inflate_tables_t* t, zlib_bit_reader_t* br) {
  if (br_position(br) + 14 > br->size_bits) return 49;
  br_refill(br);
  unsigned hlit = br_take(br, 5) + 257;
  unsigned hdist = br_take(br, 5) + 1;
  unsigned hclen = br_take(br, 4) + 4;
  // Counts that announce the two unused codes of either alphabet: the
  // errors their symbols would give.
  if (hlit > 286) return 16;
  if (hdist > 30) return 18;
  if (br_position(br) + 3ull * hclen > br->size_bits) return 50;

  const symbol_payloads_t* payloads = symbol_payloads();
  uint32_t cl_lengths[19] = {0};
  for (unsigned i = 0; i < hclen; i++) {
    if (br->count < 3) br_refill(br);
    cl_lengths[deflate_code_length_order[i]] = br_take(br, 3);
  }
  unsigned error = zlib_huffman_build(&t->code_length, cl_lengths, 19, 7, ZLIB_HUFFMAN_CODE_LENGTH_BITS, payloads->code_length);
  if (error) return error;

  // The lengths are read into one sequence, literal/length first, then
  // moved apart: the distance lengths to their place after the 288
  // literal/length ones, both zero-filled.
  uint32_t lengths[DEFLATE_LITLEN_CODES + DEFLATE_DISTANCE_CODES] = {0};
  uint32_t* dist_lengths = lengths + DEFLATE_LITLEN_CODES;
  const unsigned total = hlit + hdist;
  const uint32_t* const cl_table = t->code_length.table;
  zlib_bit_reader_t r = *br;  // in locals while the lengths are read
  for (unsigned i = 0; i < total;) {
    if (r.count < 2 * ZLIB_HUFFMAN_CODE_LENGTH_BITS) br_refill(&r);  // a code and its extra bits
    const uint32_t e = cl_table[r.window & ((1u << ZLIB_HUFFMAN_CODE_LENGTH_BITS) - 1)];
    if (e & ZLIB_HUFFMAN_INVALID) return 16;
    r.window >>= e & 0xFF;
    r.count -= e & 0xFF;
    const uint32_t sym = e >> 16;
    if (sym <= 15) {
      lengths[i++] = sym;
    } else if (sym == 16) {
      if (i == 0) return 54;
      const unsigned repeat = 3 + br_take(&r, 2);
      if (i + repeat > total) return 13;
      const uint32_t prev = lengths[i - 1];
      for (const unsigned end = i + repeat; i < end; i++) lengths[i] = prev;
    } else if (sym == 17) {
      const unsigned repeat = 3 + br_take(&r, 3);
      if (i + repeat > total) return 14;
      i += repeat;  // the entries are already zero
    } else {
      const unsigned repeat = 11 + br_take(&r, 7);
      if (i + repeat > total) return 15;
      i += repeat;
    }
    if (br_past_end(&r)) return 50;
  }
  *br = r;
  std::memmove(dist_lengths, lengths + hlit, hdist * sizeof(uint32_t));
  std::memset(lengths + hlit, 0, (DEFLATE_LITLEN_CODES - hlit) * sizeof(uint32_t));
  if (lengths[DEFLATE_END_CODE] == 0) return 64;
  error = zlib_huffman_build(&t->litlen, lengths, DEFLATE_LITLEN_CODES, 15, ZLIB_HUFFMAN_LITLEN_BITS, payloads->litlen);
  if (error) return error;
  // Pairs of literals pay for their table work only over a long block.
  if (br->size - br->next >= PAIR_LITERALS_MIN_INPUT) zlib_huffman_pair_literals(&t->litlen);
  return zlib_huffman_build(&t->distance, dist_lengths, DEFLATE_DISTANCE_CODES, 15, ZLIB_HUFFMAN_DISTANCE_BITS,
                            payloads->distance);
}

// Decodes the symbols of one block up to its end code.
unsigned inflate_codes(inflate_output_t* o, zlib_bit_reader_t* br, const inflate_tables_t* t, uint64_t output_limit) {
  png_bytes_t* out = o->bytes;
  if (!png_bytes_reserve(out, out->size + OUTPUT_RESERVE)) return 83;
  const uint64_t limit = output_limit ? output_limit : UINT64_MAX;
  const uint32_t* const litlen = t->litlen.table;
  const uint32_t* const dist = t->distance.table;
  const uint8_t* const in = br->in;
  const size_t fast_in_end = br->size > INFLATE_FAST_INPUT_MARGIN ? br->size - INFLATE_FAST_INPUT_MARGIN : 0;
  // The reader's state in locals; written back at the end.
  size_t next = br->next;
  uint64_t window = br->window;
  unsigned count = br->count;

  uint8_t* base = out->data;
  uint8_t* op = base + out->size;
  // Steps run until the output passes room_end (spare room, checksum runs);
  // fast steps also stop where a step might pass the output limit.
  uint8_t* room_end = nullptr;
  uint8_t* fast_end = nullptr;
  auto set_ends = [&] {
    size_t room = out->capacity - OUTPUT_RESERVE;
    if (o->adler && room > o->checked + CHECK_RUN) room = o->checked + CHECK_RUN;
    room_end = base + room;
    size_t fast = room;
    if (limit < (uint64_t)room + DEFLATE_MAX_MATCH) fast = limit > DEFLATE_MAX_MATCH ? (size_t)(limit - DEFLATE_MAX_MATCH) : 0;
    fast_end = base + fast;
  };
  set_ends();
  unsigned error = 0;
  uint32_t e = 0;
  for (;;) {
    if (op > room_end) {
      out->size = (size_t)(op - base);
      checksum_to_end(o);
      if (!png_bytes_reserve(out, out->size + OUTPUT_RESERVE)) {
        error = 83;
        break;
      }
      base = out->data;
      op = base + out->size;
      set_ends();
    }

    if (next < fast_in_end && op <= fast_end) {
      inflate_fast_state_t f = {in + next, window, count, op};
      const unsigned stop = inflate_fast_steps(&f, &t->litlen, in + fast_in_end, fast_end, base);
      next = (size_t)(f.ip - in);
      window = f.window;
      count = f.bits & 63;
      op = f.op;
      if (stop == INFLATE_FAST_END) goto done;
      if (stop) {
        error = stop;
        goto done;
      }
    }
    if (op > room_end) continue;

    // One careful step near the ends of the input or the output: bytes past
    // the input read as zero, and the position is compared with its end.
    {
      zlib_bit_reader_t r = {in, br->size, br->size_bits, next, window, count};
      br_refill(&r);
      e = huffman_lookup<ZLIB_HUFFMAN_LITLEN_BITS>(litlen, &r.window, &r.count);
      if (e & ZLIB_HUFFMAN_LITERAL) {
        *op++ = literal_take(e, &r.window, &r.count);
        // A second literal from the same look-ahead (at least 41 bits remain).
        e = huffman_lookup<ZLIB_HUFFMAN_LITLEN_BITS>(litlen, &r.window, &r.count);
        if (e & ZLIB_HUFFMAN_LITERAL) {
          *op++ = literal_take(e, &r.window, &r.count);
          goto careful_done;
        }
        // The second symbol was not a literal: top up before its extra bits.
        if (!(e & ZLIB_HUFFMAN_EXCEPTIONAL)) br_refill(&r);
      }
      if (e & ZLIB_HUFFMAN_END) {
        huffman_take(e, &r.window, &r.count);
        if (br_past_end(&r)) error = 51;
        next = r.next;
        window = r.window;
        count = r.count;
        goto done;
      }
      if (e & ZLIB_HUFFMAN_INVALID) {
        error = e >> 16;
        goto done;
      }
      {
        const size_t length = huffman_take(e, &r.window, &r.count);
        e = huffman_lookup<ZLIB_HUFFMAN_DISTANCE_BITS>(dist, &r.window, &r.count);
        if (e & ZLIB_HUFFMAN_INVALID) {
          error = e >> 16;
          goto done;
        }
        const size_t distance = huffman_take(e, &r.window, &r.count);
        if (distance > (size_t)(op - base)) {
          error = 52;
          goto done;
        }
        inflate_copy_match(op, distance, length);
        op += length;
      }
    careful_done:
      next = r.next;
      window = r.window;
      count = r.count;
      if (br_past_end(&r)) {
        error = 51;
        goto done;
      }
      if ((uint64_t)(op - base) > limit) {
        error = 109;
        goto done;
      }
    }
    continue;

  }
done:
  out->size = (size_t)(op - base);
  br->next = next;
  br->window = window;
  br->count = count;
  return error;
}

unsigned inflate_stored(inflate_output_t* o, zlib_bit_reader_t* br, const zlib_decompress_settings_t* settings) {
  png_bytes_t* out = o->bytes;
  // Drop the bits up to the byte boundary; the look-ahead ends on one.
  br_take(br, br->count & 7);
  uint64_t pos = br_position(br) / 8;
  if (pos + 4 > br->size) return 52;
  const uint8_t* p = br->in + pos;
  unsigned len = p[0] | (p[1] << 8);
  unsigned nlen = p[2] | (p[3] << 8);
  if (!settings->skip_length_check && len + nlen != 65535) return 21;
  if (!png_bytes_reserve(out, out->size + len)) return 83;
  if (pos + 4 + len > br->size) return 23;
  if (o->adler) {
    // The checksum taken while the bytes are copied, in one pass.
    checksum_to_end(o);
    *o->adler = adler32_copy(*o->adler, out->data + out->size, p + 4, len);
    out->size += len;
    o->checked = out->size;
  } else {
    if (len) std::memcpy(out->data + out->size, p + 4, len);
    out->size += len;
  }
  br_seek_byte(br, (size_t)(pos + 4 + len));
  return 0;
}

}  // namespace

static unsigned inflate_all(inflate_output_t* o, const uint8_t* in, size_t size,
                            const zlib_decompress_settings_t* settings) {
  png_bytes_t* out = o->bytes;
  if (settings->custom_inflate) {
    unsigned error = settings->custom_inflate(out, in, size, settings);
    if (error) return (settings->output_limit && out->size > settings->output_limit) ? 109 : 110;
    checksum_to_end(o);
    return 0;
  }
  if ((uint64_t)size > (UINT64_MAX - 64) / 8) return 105;

  zlib_bit_reader_t br;
  br_init(&br, in, size);
  inflate_tables_t* tables = nullptr;
  unsigned error = 0;
  unsigned final_block = 0;
  while (!final_block) {
    if (br_position(&br) + 3 > br.size_bits) {
      error = 52;
      break;
    }
    br_refill(&br);
    final_block = br_take(&br, 1);
    unsigned type = br_take(&br, 2);
    if (type == 3) {
      error = 20;
      break;
    }
    if (type == 0) {
      error = inflate_stored(o, &br, settings);
    } else if (type == 1) {
      const inflate_tables_t* fixed = fixed_tables();
      error = fixed ? inflate_codes(o, &br, fixed, settings->output_limit) : 83;
    } else {
      if (!tables) {
        tables = static_cast<inflate_tables_t*>(std::malloc(sizeof(inflate_tables_t)));
        if (!tables) {
          error = 83;
          break;
        }
      }
      error = read_dynamic_tables(tables, &br);
      if (!error) error = inflate_codes(o, &br, tables, settings->output_limit);
    }
    if (error) break;
    if (settings->output_limit && out->size > settings->output_limit) {
      error = 109;
      break;
    }
  }
  std::free(tables);
  if (!error) checksum_to_end(o);
  return error;
}

unsigned deflate_decode(png_bytes_t* out, const uint8_t* in, size_t size, const zlib_decompress_settings_t* settings) {
  inflate_output_t o = {out, out->size, nullptr};
  return inflate_all(&o, in, size, settings);
}

unsigned deflate_decode_adler(png_bytes_t* out, const uint8_t* in, size_t size,
                              const zlib_decompress_settings_t* settings, uint32_t* adler) {
  *adler = 1;
  inflate_output_t o = {out, out->size, adler};
  return inflate_all(&o, in, size, settings);
}
