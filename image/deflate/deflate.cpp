/*
 * Turns bytes into a DEFLATE stream appended to a byte buffer, as stored, fixed-Huffman or
 * dynamic-Huffman blocks. The input is cut into blocks, each optionally turned into LZ77 symbols,
 * then coded through one bit writer that carries unfinished bytes from block to block. Stored
 * output bypasses that writer and appends whole bytes directly. Functions return 0 or an error
 * number, and after an error the output may already hold part of the stream.
 */
#include "image/deflate/deflate.h"

#include "image/deflate/deflate_tables.h"
#include "image/deflate/huffman_lengths.h"
#include "image/deflate/lz77.h"

namespace {

constexpr size_t STORED_BLOCK_MAX = 65535;
constexpr unsigned LITLEN_WRITTEN = 286;  // codes 286 and 287 are never written
constexpr unsigned DISTANCE_WRITTEN = 30;

// Collects bits least significant first and appends whole bytes.
struct bit_writer_t {
  png_bytes_t* out;
  uint64_t bits;
  unsigned count;
  // Sticky: writing goes on after a failed append, and callers test this once at the end of a
  // block.
  bool failed;
};

void bw_init(bit_writer_t* w, png_bytes_t* out) {
  w->out = out;
  w->bits = 0;
  w->count = 0;
  w->failed = false;
}

void bw_write(bit_writer_t* w, uint32_t value, unsigned n) {
  // Fewer than 32 bits are pending here, so up to 32 more fit in the 64. The value must have no
  // bits set above n, or they would corrupt the next field. With 30 pending, a 5-bit write makes
  // 35: four bytes leave and 3 bits stay.
  w->bits |= (uint64_t)value << w->count;
  w->count += n;
  if (w->count >= 32) {
    uint8_t bytes[4] = {(uint8_t)w->bits, (uint8_t)(w->bits >> 8), (uint8_t)(w->bits >> 16), (uint8_t)(w->bits >> 24)};
    if (!png_bytes_append(w->out, bytes, 4)) w->failed = true;
    w->bits >>= 32;
    w->count -= 32;
  }
}

// Writes the partial last byte, padded with zero bits.
void bw_finish(bit_writer_t* w) {
  while (w->count > 0) {
    if (!png_bytes_push(w->out, (uint8_t)w->bits)) w->failed = true;
    w->bits >>= 8;
    w->count = w->count > 8 ? w->count - 8 : 0;
  }
}

// A Huffman code ready for writing: lengths and bit-reversed codes.
struct code_t {
  uint32_t lengths[DEFLATE_LITLEN_CODES];
  // Reversed because DEFLATE packs Huffman codes from their top bit, while the writer sends the
  // lowest bit first.
  uint32_t codes[DEFLATE_LITLEN_CODES];
};

void write_symbol(bit_writer_t* w, const code_t* c, unsigned symbol) { bw_write(w, c->codes[symbol], c->lengths[symbol]); }

// Writes literals and matches of a symbol stream, or plain literals of `in`.
void write_data(bit_writer_t* w, const zlib_symbols_t* symbols, const uint8_t* in, size_t start, size_t end,
                const code_t* litlen, const code_t* distance) {
  if (!symbols) {
    for (size_t i = start; i < end; i++) write_symbol(w, litlen, in[i]);
    return;
  }
  // A match takes four entries: length symbol, length extra bits, distance symbol, distance extra
  // bits. Literals take one, so the index skips three more after a match.
  for (size_t i = 0; i < symbols->size; i++) {
    unsigned s = symbols->data[i];
    write_symbol(w, litlen, s);
    if (s > DEFLATE_END_CODE) {
      bw_write(w, symbols->data[i + 1], deflate_length_extra[s - 257]);
      unsigned d = symbols->data[i + 2];
      write_symbol(w, distance, d);
      bw_write(w, symbols->data[i + 3], deflate_distance_extra[d]);
      i += 3;
    }
  }
}

unsigned write_stored(png_bytes_t* out, const uint8_t* in, size_t size) {
  size_t pos = 0;
  // Runs at least once, so empty input still yields a final block of length 0. 70000 bytes become
  // blocks of 65535 and 4465.
  do {
    size_t n = size - pos < STORED_BLOCK_MAX ? size - pos : STORED_BLOCK_MAX;
    bool last = pos + n == size;
    uint8_t header[5] = {(uint8_t)(last ? 1 : 0), (uint8_t)n, (uint8_t)(n >> 8), (uint8_t)~n, (uint8_t)(~n >> 8)};
    if (!png_bytes_append(out, header, 5) || !png_bytes_append(out, in + pos, n)) return 83;
    pos += n;
  } while (pos < size);
  return 0;
}

struct fixed_codes_t {
  code_t litlen, distance;
};

fixed_codes_t make_fixed_codes() {
  fixed_codes_t f = {};
  // Lengths are set for the whole alphabet, including codes never written, since canonical code
  // values depend on how many codes of each length exist.
  for (unsigned s = 0; s < DEFLATE_LITLEN_CODES; s++) f.litlen.lengths[s] = deflate_fixed_litlen_length(s);
  huffman_reversed_codes(f.litlen.codes, f.litlen.lengths, DEFLATE_LITLEN_CODES);
  for (unsigned s = 0; s < DEFLATE_DISTANCE_CODES; s++) f.distance.lengths[s] = 5;
  huffman_reversed_codes(f.distance.codes, f.distance.lengths, DEFLATE_DISTANCE_CODES);
  return f;
}

unsigned write_fixed_block(bit_writer_t* w, const zlib_symbols_t* symbols, const uint8_t* in, size_t start, size_t end,
                           bool last) {
  static const fixed_codes_t fixed = make_fixed_codes();
  bw_write(w, last ? 1 : 0, 1);
  bw_write(w, 1, 2);
  write_data(w, symbols, in, start, end, &fixed.litlen, &fixed.distance);
  write_symbol(w, &fixed.litlen, DEFLATE_END_CODE);
  return w->failed ? 83 : 0;
}

// Run-length codes the concatenated code lengths into (symbol, extra) pairs.
size_t run_length_code(uint32_t* rle, const uint32_t* lengths, size_t n) {
  size_t out = 0;
  for (size_t i = 0; i < n; i++) {
    // Each pair stands for at least one length, so the output needs at most 2n entries.
    size_t copies = 0;  // further entries equal to this one
    while (i + copies + 1 < n && lengths[i + copies + 1] == lengths[i]) copies++;
    if (lengths[i] == 0 && copies >= 2) {
      size_t run = copies + 1;
      if (run <= 10) {
        rle[out++] = 17;
        rle[out++] = (uint32_t)(run - 3);
      } else {
        // 200 zeros become (18, 127) for 138 of them, then (18, 51) for the other 62 on the next
        // round.
        if (run > 138) run = 138;
        rle[out++] = 18;
        rle[out++] = (uint32_t)(run - 11);
      }
      i += run - 1;
    } else if (copies >= 3) {
      rle[out++] = lengths[i];
      rle[out++] = 0;
      // The length itself goes first, then symbol 16 repeats it 3 to 6 times. Twelve 8s have 11
      // copies: (8, 0), (16, 3) for six and (16, 2) for five.
      for (size_t k = 0; k < copies / 6; k++) {
        rle[out++] = 16;
        rle[out++] = 3;
      }
      size_t rest = copies % 6;
      if (rest >= 3) {
        rle[out++] = 16;
        rle[out++] = (uint32_t)(rest - 3);
      } else {
        copies -= rest;  // written literally on the next rounds
      }
      i += copies;
    } else {
      rle[out++] = lengths[i];
      rle[out++] = 0;
    }
  }
  return out;
}

unsigned write_dynamic_block(bit_writer_t* w, const zlib_symbols_t* symbols, const uint8_t* in, size_t start,
                             size_t end, bool last) {
  uint32_t litlen_freq[LITLEN_WRITTEN] = {0};
  uint32_t distance_freq[DISTANCE_WRITTEN] = {0};
  if (symbols) {
    for (size_t i = 0; i < symbols->size; i++) {
      unsigned s = symbols->data[i];
      litlen_freq[s]++;
      if (s > DEFLATE_END_CODE) {
        distance_freq[symbols->data[i + 2]]++;
        i += 3;
      }
    }
  } else {
    for (size_t i = start; i < end; i++) litlen_freq[in[i]]++;
  }
  // The end code is written once per block but is absent from the symbols, so it must be counted
  // here to get a code.
  litlen_freq[DEFLATE_END_CODE] = 1;

  // Unused codes at the end are not sent. The floor of 257 keeps the end code and stops the header
  // field n_litlen - 257 from wrapping.
  unsigned n_litlen = LITLEN_WRITTEN, n_distance = DISTANCE_WRITTEN;
  while (n_litlen > 257 && litlen_freq[n_litlen - 1] == 0) n_litlen--;
  while (n_distance > 2 && distance_freq[n_distance - 1] == 0) n_distance--;

  code_t litlen = {}, distance = {};
  unsigned error = huffman_code_lengths(litlen.lengths, litlen_freq, n_litlen, 15);
  if (!error) error = huffman_code_lengths(distance.lengths, distance_freq, n_distance, 15);
  if (error) return error;
  huffman_reversed_codes(litlen.codes, litlen.lengths, n_litlen);
  huffman_reversed_codes(distance.codes, distance.lengths, n_distance);
  if (litlen.lengths[DEFLATE_END_CODE] == 0) return 64;

  // Both lists are coded as one sequence, so a run may cross from literal lengths into distance
  // lengths.
  uint32_t all_lengths[LITLEN_WRITTEN + DISTANCE_WRITTEN];
  for (unsigned i = 0; i < n_litlen; i++) all_lengths[i] = litlen.lengths[i];
  for (unsigned i = 0; i < n_distance; i++) all_lengths[n_litlen + i] = distance.lengths[i];
  uint32_t rle[2 * (LITLEN_WRITTEN + DISTANCE_WRITTEN)];
  size_t rle_size = run_length_code(rle, all_lengths, n_litlen + n_distance);

  uint32_t cl_freq[19] = {0};
  for (size_t i = 0; i < rle_size; i += 2) cl_freq[rle[i]]++;
  code_t cl = {};
  // Limited to 7 bits because these lengths are themselves sent in 3-bit fields.
  error = huffman_code_lengths(cl.lengths, cl_freq, 19, 7);
  if (error) return error;
  huffman_reversed_codes(cl.codes, cl.lengths, 19);
  // Trailing zeros are dropped in transmission order, not symbol order; at least 4 lengths stay
  // because the header stores the count minus 4.
  unsigned n_cl = 19;
  while (n_cl > 4 && cl.lengths[deflate_code_length_order[n_cl - 1]] == 0) n_cl--;

  bw_write(w, last ? 1 : 0, 1);
  bw_write(w, 2, 2);
  bw_write(w, n_litlen - 257, 5);
  bw_write(w, n_distance - 1, 5);
  bw_write(w, n_cl - 4, 4);
  for (unsigned i = 0; i < n_cl; i++) bw_write(w, cl.lengths[deflate_code_length_order[i]], 3);
  // Extra bits per symbol: the longest zero run, 138, is stored as 127 and just fills the 7 bits
  // of symbol 18.
  static const unsigned rle_extra[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
  for (size_t i = 0; i < rle_size; i += 2) {
    write_symbol(w, &cl, rle[i]);
    bw_write(w, rle[i + 1], rle_extra[rle[i]]);
  }
  write_data(w, symbols, in, start, end, &litlen, &distance);
  write_symbol(w, &litlen, DEFLATE_END_CODE);
  return w->failed ? 83 : 0;
}

}  // namespace

unsigned deflate_encode(png_bytes_t* out, const uint8_t* in, size_t size, const zlib_compress_settings_t* settings) {
  // A custom encoder replaces everything below, and any nonzero result from it is reported as 111.
  if (settings->custom_deflate) return settings->custom_deflate(out, in, size, settings) ? 111 : 0;
  if (settings->block_type > 2) return 61;
  if (settings->block_type == 0) return write_stored(out, in, size);

  size_t block_size = size;
  size_t blocks = 1;
  if (settings->block_type == 2) {
    // About eight blocks, held between 65536 and 262144 bytes, so each dynamic block gets codes
    // fitted to its own data. 1000000 bytes give a block size of 125008 and 8 blocks.
    block_size = size / 8 + 8;
    if (block_size < 65536) block_size = 65536;
    if (block_size > 262144) block_size = 262144;
    blocks = (size + block_size - 1) / block_size;
    // Empty input still needs one block to carry the final flag and end code.
    if (blocks == 0) blocks = 1;
  }

  zlib_lz77_hash_t hash;
  unsigned error = 0;
  if (settings->find_matches) {
    error = zlib_lz77_hash_init(&hash, settings->window_size);
    if (error) return error;
  }
  bit_writer_t w;
  bw_init(&w, out);
  zlib_symbols_t symbols;
  zlib_symbols_init(&symbols);
  for (size_t b = 0; b < blocks && !error; b++) {
    bool last = b + 1 == blocks;
    size_t start = b * block_size;
    size_t end = last ? size : start + block_size;
    const zlib_symbols_t* coded = nullptr;
    if (settings->find_matches) {
      // Drops the previous block's symbols but keeps their memory; the hash is carried over
      // between blocks.
      symbols.size = 0;
      error = zlib_lz77_encode(&symbols, &hash, in, start, end, settings);
      if (error) break;
      coded = &symbols;
    }
    error = settings->block_type == 1 ? write_fixed_block(&w, coded, in, start, end, last)
                                      : write_dynamic_block(&w, coded, in, start, end, last);
  }
  // The last partial byte is flushed only after the final block, since blocks need not start on a
  // byte boundary. These pushes can fail too, so the flag is tested again.
  if (!error) {
    bw_finish(&w);
    if (w.failed) error = 83;
  }
  zlib_symbols_free(&symbols);
  if (settings->find_matches) zlib_lz77_hash_free(&hash);
  return error;
}
