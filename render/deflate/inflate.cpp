/*
 * Decodes a raw deflate stream into a growable byte buffer, optionally keeping an Adler-32 of the
 * new output. A loop reads each block header, then either copies a stored block or builds the
 * Huffman tables and runs the symbol loop. All steps share one bit reader, whose position carries
 * over from block to block, and one output record that tracks how far the checksum has got. Reads
 * past the input yield zeros, so errors are found by comparing positions after a step. Failures
 * come back as numbers, with 0 for success.
 */
#include "render/deflate/inflate.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "render/deflate/adler32.h"
#include "render/deflate/deflate_tables.h"
#include "render/deflate/huffman_table.h"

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

// Output bytes kept free before each step: the longest match plus the
// over-run of the eight-byte match copy.
constexpr size_t OUTPUT_RESERVE = DEFLATE_DECODE_RESERVE;
// One step writes at most a literal and a match, whose last eight-byte word may spill 7 bytes
// beyond its end.
static_assert(OUTPUT_RESERVE >= DEFLATE_MAX_MATCH + 7 + 7);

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
  // Loads eight bytes but counts only the whole ones that fit. With count 20, next moves by 43 >>
  // 3 = 5 bytes and count becomes 20 | 56 = 60. Bits of the following byte may already lie above
  // count; the next refill ORs the same values over them, which changes nothing.
  if (br->next + 8 <= br->size) {
    uint64_t word;
    std::memcpy(&word, br->in + br->next, 8);
    br->window |= word << br->count;
    br->next += (63 - br->count) >> 3;
    br->count |= 56;
    return;
  }
  // Near the end of the input, bytes are added singly. next keeps advancing over the zero padding,
  // which is what lets br_past_end notice the overrun.
  while (br->count <= 56) {
    uint64_t byte = br->next < br->size ? br->in[br->next] : 0;
    br->window |= byte << br->count;
    br->next++;
    br->count += 8;
  }
}

// Buffered bits are loaded but not yet read: next 7 with count 53 means 3 bits have been consumed.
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
  // The window must be cleared too, since br_refill ORs new bytes into it.
  br->next = pos;
  br->window = 0;
  br->count = 0;
}

// Decodes one symbol from at least 15 buffered bits.
inline uint32_t huffman_decode(const zlib_huffman_t* t, zlib_bit_reader_t* br) {
  uint32_t e = t->table[br->window & 511];
  uint32_t len = e & 0xFF;
  if (len > ZLIB_HUFFMAN_ROOT_BITS) {
    // A first-level length above 9 is that of the longest code behind the prefix: 12 means 3 more
    // index bits. The second-level entry holds the full code length, so the window is shifted only
    // once, after both look-ups.
    uint32_t sub = (uint32_t)(br->window >> ZLIB_HUFFMAN_ROOT_BITS) & ((1u << (len - ZLIB_HUFFMAN_ROOT_BITS)) - 1);
    e = t->table[(e >> 16) + sub];
    len = e & 0xFF;
  }
  br->window >>= len;
  br->count -= len;
  return e >> 16;
}

// The output with the part of it already checksummed.
struct inflate_output_t {
  png_bytes_t* bytes;
  // Offset into bytes up to which the checksum has run. It starts at the size on entry, so earlier
  // contents of the buffer are left out.
  size_t checked;
  uint32_t* adler;  // null: no checksum wanted
};

// Bytes decoded between two checksum updates.
constexpr size_t CHECK_RUN = 32 << 10;

// Relies on bytes->size being current; a caller that writes through a raw pointer must store the
// size first.
void checksum_to_end(inflate_output_t* o) {
  if (!o->adler) return;
  *o->adler = adler32_update(*o->adler, o->bytes->data + o->checked, o->bytes->size - o->checked);
  o->checked = o->bytes->size;
}

struct inflate_tables_t {
  zlib_huffman_t litlen;
  zlib_huffman_t distance;
  zlib_huffman_t code_length;
};

unsigned build_fixed_tables(inflate_tables_t* t) {
  uint32_t lengths[DEFLATE_LITLEN_CODES];
  for (unsigned s = 0; s < DEFLATE_LITLEN_CODES; s++) lengths[s] = deflate_fixed_litlen_length(s);
  unsigned error = zlib_huffman_build(&t->litlen, lengths, DEFLATE_LITLEN_CODES, 15);
  if (error) return error;
  // Thirty-two codes of 5 bits make a complete code. Symbols 30 and 31 therefore decode, and are
  // rejected in inflate_codes.
  for (unsigned s = 0; s < DEFLATE_DISTANCE_CODES; s++) lengths[s] = 5;
  return zlib_huffman_build(&t->distance, lengths, DEFLATE_DISTANCE_CODES, 15);
}

unsigned read_dynamic_tables(inflate_tables_t* t, zlib_bit_reader_t* br) {
  // The three counts below take 5 + 5 + 4 = 14 bits.
  if (br_position(br) + 14 > br->size_bits) return 49;
  br_refill(br);
  unsigned hlit = br_take(br, 5) + 257;
  unsigned hdist = br_take(br, 5) + 1;
  unsigned hclen = br_take(br, 4) + 4;
  if (br_position(br) + 3ull * hclen > br->size_bits) return 50;

  uint32_t cl_lengths[19] = {0};
  for (unsigned i = 0; i < hclen; i++) {
    // After the counts at least 42 bits remain, enough for 14 lengths; up to 19 can follow, so a
    // second refill may be needed.
    if (br->count < 3) br_refill(br);
    cl_lengths[deflate_code_length_order[i]] = br_take(br, 3);
  }
  unsigned error = zlib_huffman_build(&t->code_length, cl_lengths, 19, 7);
  if (error) return error;

  // Literal/length lengths first, then distance lengths, each zero-filled.
  uint32_t lengths[DEFLATE_LITLEN_CODES + DEFLATE_DISTANCE_CODES] = {0};
  uint32_t* dist_lengths = lengths + DEFLATE_LITLEN_CODES;
  const unsigned total = hlit + hdist;
  unsigned i = 0;
  while (i < total) {
    // One step takes at most 14 bits: a code of up to 7 and up to 7 extra bits.
    br_refill(br);
    uint32_t sym = huffman_decode(&t->code_length, br);
    if (sym <= 15) {
      if (i < hlit) lengths[i] = sym;
      else dist_lengths[i - hlit] = sym;
      i++;
    } else if (sym == 16) {
      if (i == 0) return 54;
      // A repeat may cross from the literal lengths into the distance lengths: with hlit 257 and i
      // 257, the previous length is lengths[256].
      uint32_t prev = i - 1 < hlit ? lengths[i - 1] : dist_lengths[i - 1 - hlit];
      unsigned repeat = 3 + br_take(br, 2);
      if (i + repeat > total) return 13;
      for (unsigned k = 0; k < repeat; k++, i++) {
        if (i < hlit) lengths[i] = prev;
        else dist_lengths[i - hlit] = prev;
      }
    } else if (sym == 17 || sym == 18) {
      unsigned repeat = sym == 17 ? 3 + br_take(br, 3) : 11 + br_take(br, 7);
      if (i + repeat > total) return sym == 17 ? 14 : 15;
      i += repeat;  // the entries are already zero
    } else {
      // Reached by the invalid value, which a code with at most one used symbol can yield.
      return 16;
    }
    if (br_past_end(br)) return 50;
  }
  // Without an end code the block could never finish.
  if (lengths[DEFLATE_END_CODE] == 0) return 64;
  error = zlib_huffman_build(&t->litlen, lengths, DEFLATE_LITLEN_CODES, 15);
  if (error) return error;
  return zlib_huffman_build(&t->distance, dist_lengths, DEFLATE_DISTANCE_CODES, 15);
}

// Copies a match of `length` bytes from `distance` back. `dst` has at least
// OUTPUT_RESERVE bytes of room.
inline void copy_match(uint8_t* dst, size_t distance, size_t length) {
  const uint8_t* src = dst - distance;
  // From 8 bytes back, each word read is already complete, even where the match overlaps itself.
  // The last word may write up to 7 bytes too many, which the reserve absorbs.
  if (distance >= 8) {
    uint8_t* end = dst + length;
    do {
      std::memcpy(dst, src, 8);
      dst += 8;
      src += 8;
    } while (dst < end);
  } else if (distance == 1) {
    std::memset(dst, src[0], length);
  } else {
    // Distances 2 to 7 must go byte by byte, as the loop reads back what it has just written:
    // distance 3 after "abc" with length 7 gives "abcabca".
    for (size_t i = 0; i < length; i++) dst[i] = src[i];
  }
}

unsigned inflate_codes(inflate_output_t* o, zlib_bit_reader_t* br, const inflate_tables_t* t, uint64_t output_limit) {
  png_bytes_t* out = o->bytes;
  if (!png_bytes_reserve(out, out->size + OUTPUT_RESERVE)) return 83;
  // A limit of 0 means none.
  const uint64_t limit = output_limit ? output_limit : UINT64_MAX;
  uint8_t* base = out->data;
  uint8_t* op = base + out->size;
  uint8_t* room_end = nullptr;
  // One comparison per step serves both the spare room and the checksum runs.
  auto set_room_end = [&] {
    room_end = base + out->capacity - OUTPUT_RESERVE;
    // Pulls the bound down to 32768 bytes past the last checksum, so the branch below also runs
    // when there is still room. With op at or below room_end, OUTPUT_RESERVE bytes are free.
    if (o->adler && (size_t)(room_end - base) > o->checked + CHECK_RUN) room_end = base + o->checked + CHECK_RUN;
  };
  set_room_end();
  unsigned error = 0;
  for (;;) {
    if (op > room_end) {
      // The size is stored before the checksum and the reserve, which both depend on it. The
      // reserve may move the buffer, so base, op and room_end are all derived again.
      out->size = (size_t)(op - base);
      checksum_to_end(o);
      if (!png_bytes_reserve(out, out->size + OUTPUT_RESERVE)) {
        error = 83;
        break;
      }
      base = out->data;
      op = base + out->size;
      set_room_end();
    }
    br_refill(br);
    uint32_t sym = huffman_decode(&t->litlen, br);
    if (sym < 256) {
      *op++ = (uint8_t)sym;
      // A second literal from the same look-ahead (at least 41 bits remain).
      sym = huffman_decode(&t->litlen, br);
      if (sym < 256) {
        *op++ = (uint8_t)sym;
        goto step_done;
      }
      // The second symbol was not a literal: top up before its extra bits.
      if (sym > DEFLATE_END_CODE) br_refill(br);
    }
    if (sym == DEFLATE_END_CODE) {
      // Zero padding can decode as a valid end code (in the fixed code it is seven zero bits), so
      // the position must be checked here as well.
      if (br_past_end(br)) error = 51;
      break;
    }
    // Catches 286, 287 and the invalid value, and keeps idx within 0 to 28.
    if (sym > 285) {
      error = 16;
      break;
    }
    {
      // No refill is needed from here on: length code, length extra, distance code and distance
      // extra take at most 15 + 5 + 15 + 13 = 48 of the 56 bits.
      unsigned idx = sym - 257;
      size_t length = deflate_length_base[idx] + br_take(br, deflate_length_extra[idx]);
      uint32_t dsym = huffman_decode(&t->distance, br);
      if (dsym > 29) {
        error = (dsym == 30 || dsym == 31) ? 18 : 16;
        break;
      }
      size_t distance = deflate_distance_base[dsym] + br_take(br, deflate_distance_extra[dsym]);
      // Measured from the start of the buffer, so a match can also reach bytes that were there
      // before this call.
      if (distance > (size_t)(op - base)) {
        error = 52;
        break;
      }
      copy_match(op, distance, length);
      op += length;
    }
  step_done:
    if (br_past_end(br)) {
      error = 51;
      break;
    }
    // Tested after writing, so the output can pass the limit by up to one step before the error is
    // returned.
    if ((uint64_t)(op - base) > limit) {
      error = 109;
      break;
    }
  }
  // Set on the error exits too, so the output decoded so far stays in the buffer.
  out->size = (size_t)(op - base);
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
  // The second field is the complement of the first, so the two add up to 65535, as 5 and 65530
  // do.
  if (!settings->skip_length_check && len + nlen != 65535) return 21;
  if (!png_bytes_reserve(out, out->size + len)) return 83;
  if (pos + 4 + len > br->size) return 23;
  if (len) std::memcpy(out->data + out->size, p + 4, len);
  out->size += len;
  checksum_to_end(o);
  // The look-ahead may hold bytes that were just copied, so reading restarts behind them.
  br_seek_byte(br, (size_t)(pos + 4 + len));
  return 0;
}

}  // namespace

static unsigned inflate_all(inflate_output_t* o, const uint8_t* in, size_t size,
                            const zlib_decompress_settings_t* settings) {
  png_bytes_t* out = o->bytes;
  if (settings->custom_inflate) {
    unsigned error = settings->custom_inflate(out, in, size, settings);
    // A custom decoder's own error number is replaced: 109 if the output passed the limit,
    // otherwise 110.
    if (error) return (settings->output_limit && out->size > settings->output_limit) ? 109 : 110;
    checksum_to_end(o);
    return 0;
  }
  // Keeps size * 8, and positions a little past the end, within 64 bits.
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
    } else {
      // Allocated at the first compressed block and reused by later ones, each of which rebuilds
      // the tables it needs; a stream of stored blocks allocates none.
      if (!tables) {
        tables = static_cast<inflate_tables_t*>(std::malloc(sizeof(inflate_tables_t)));
        if (!tables) {
          error = 83;
          break;
        }
      }
      error = type == 1 ? build_fixed_tables(tables) : read_dynamic_tables(tables, &br);
      if (!error) error = inflate_codes(o, &br, tables, settings->output_limit);
    }
    if (error) break;
    // Stored blocks do not test the limit themselves, so it is applied here after each block.
    if (settings->output_limit && out->size > settings->output_limit) {
      error = 109;
      break;
    }
  }
  std::free(tables);
  // Sums the bytes written since the last run; after an error they stay out of the checksum.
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
