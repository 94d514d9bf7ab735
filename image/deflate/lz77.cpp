/*
 * Turns input bytes into literal and match symbols by searching hash chains of earlier positions.
 * The encoder hashes each position, updates the zero run, links the position into both chains,
 * then walks back through older candidates for the longest match. The chains live in the hash
 * object and outlast a call, so successive ranges of one buffer can refer back to each other. The
 * hash must have been initialized successfully before encoding.
 */
#include "image/deflate/lz77.h"

#include <cstdlib>

#include "image/deflate/byte_buffer.h"
#include "image/deflate/deflate_tables.h"

static const unsigned HASH_SIZE = 65536;
static const unsigned ZERO_HEADS = DEFLATE_MAX_MATCH + 1;

void zlib_symbols_init(zlib_symbols_t* v) {
  v->data = nullptr;
  v->size = 0;
  v->capacity = 0;
}

void zlib_symbols_free(zlib_symbols_t* v) {
  std::free(v->data);
  zlib_symbols_init(v);
}

bool zlib_symbols_push(zlib_symbols_t* v, uint32_t value) {
  // Capacity counts bytes but size counts entries, hence the multiplication.
  if ((v->size + 1) * sizeof(uint32_t) > v->capacity) {
    void* p = v->data;
    if (!png_grow_block(&p, &v->capacity, (v->size + 1) * sizeof(uint32_t))) return false;
    v->data = static_cast<uint32_t*>(p);
  }
  v->data[v->size++] = value;
  return true;
}

// Index of the greatest table entry not above `value` (the first entry is at most value).
static unsigned bisect(const uint16_t* table, unsigned n, unsigned value) {
  // Keeps table[lo] <= value, with hi either n or the index of an entry above value.
  unsigned lo = 0, hi = n;
  while (hi - lo > 1) {
    unsigned mid = (lo + hi) / 2;
    if (table[mid] <= value) lo = mid;
    else hi = mid;
  }
  return lo;
}

// With the DEFLATE base tables, length 14 gives symbol 266 (base 13) and extra 1, and distance 100
// gives symbol 13 (base 97) and extra 3. A failed push can leave part of the match in the stream.
bool zlib_symbols_push_match(zlib_symbols_t* out, unsigned length, unsigned distance) {
  unsigned li = bisect(deflate_length_base, 29, length);
  unsigned di = bisect(deflate_distance_base, 30, distance);
  return zlib_symbols_push(out, 257 + li) && zlib_symbols_push(out, length - deflate_length_base[li]) &&
         zlib_symbols_push(out, di) && zlib_symbols_push(out, distance - deflate_distance_base[di]);
}

unsigned zlib_lz77_hash_init(zlib_lz77_hash_t* h, uint32_t window_size) {
  // Cleared before the first check, so that zlib_lz77_hash_free may follow a failed call.
  h->head = h->hash_at = h->zero_head = nullptr;
  h->prev = h->zero_run = h->zero_prev = nullptr;
  h->window_size = window_size;
  if (window_size == 0 || window_size > 32768) return 60;
  if (window_size & (window_size - 1)) return 90;
  h->head = static_cast<int32_t*>(std::malloc(HASH_SIZE * sizeof(int32_t)));
  h->hash_at = static_cast<int32_t*>(std::malloc(window_size * sizeof(int32_t)));
  h->prev = static_cast<uint16_t*>(std::malloc(window_size * sizeof(uint16_t)));
  h->zero_run = static_cast<uint16_t*>(std::malloc(window_size * sizeof(uint16_t)));
  h->zero_head = static_cast<int32_t*>(std::malloc(ZERO_HEADS * sizeof(int32_t)));
  h->zero_prev = static_cast<uint16_t*>(std::malloc(window_size * sizeof(uint16_t)));
  if (!h->head || !h->hash_at || !h->prev || !h->zero_run || !h->zero_head || !h->zero_prev) {
    zlib_lz77_hash_free(h);
    return 83;
  }
  for (unsigned i = 0; i < HASH_SIZE; i++) h->head[i] = -1;
  for (unsigned i = 0; i < ZERO_HEADS; i++) h->zero_head[i] = -1;
  // A position linked to itself ends its chain, and -1 equals no hash, so unused slots stop a
  // search.
  for (uint32_t i = 0; i < window_size; i++) {
    h->hash_at[i] = -1;
    h->prev[i] = (uint16_t)i;
    h->zero_prev[i] = (uint16_t)i;
    h->zero_run[i] = 0;
  }
  return 0;
}

void zlib_lz77_hash_free(zlib_lz77_hash_t* h) {
  std::free(h->head);
  std::free(h->hash_at);
  std::free(h->prev);
  std::free(h->zero_run);
  std::free(h->zero_head);
  std::free(h->zero_prev);
  h->head = h->hash_at = h->zero_head = nullptr;
  h->prev = h->zero_run = h->zero_prev = nullptr;
}

namespace {

unsigned position_hash(const uint8_t* in, size_t end, size_t pos) {
  // Bytes 1, 2, 3 give 1 ^ 32 ^ 768 = 801. The last two positions lack a third byte and hash what
  // is left.
  if (pos + 2 < end) return (in[pos] ^ (in[pos + 1] << 4) ^ (in[pos + 2] << 8)) & 0xFFFF;
  unsigned h = 0;
  for (size_t i = 0; pos + i < end; i++) h ^= (unsigned)in[pos + i] << (8 * i);
  return h & 0xFFFF;
}

unsigned count_zeros(const uint8_t* in, size_t end, size_t pos) {
  size_t limit = end - pos < DEFLATE_MAX_MATCH ? end - pos : DEFLATE_MAX_MATCH;
  unsigned n = 0;
  while (n < limit && in[pos + n] == 0) n++;
  return n;
}

// Follows the run of zeros from the previous position to `pos`.
unsigned track_zeros(const uint8_t* in, size_t end, size_t pos, unsigned hash, unsigned zeros) {
  // Three or more zeros hash to 0, so a nonzero hash rules out the runs that the search uses.
  if (hash != 0) return 0;
  if (zeros == 0) return count_zeros(in, end, pos);
  // The run moves on by one byte: it keeps its length if the byte entering at its far end is zero,
  // else it loses one. With 300 zeros up to the end, it stays 258 through position 42 and is 257
  // at 43.
  if (pos + zeros > end || in[pos + zeros - 1] != 0) return zeros - 1;
  return zeros;
}

void insert_position(zlib_lz77_hash_t* h, size_t wpos, unsigned hash, unsigned zeros) {
  h->hash_at[wpos] = (int32_t)hash;
  // The old head must be saved before it is replaced. If the head is empty, prev keeps its value:
  // the self-link from initialization, or the earlier link of a position inserted a second time.
  if (h->head[hash] != -1) h->prev[wpos] = (uint16_t)h->head[hash];
  h->head[hash] = (int32_t)wpos;
  h->zero_run[wpos] = (uint16_t)zeros;
  if (h->zero_head[zeros] != -1) h->zero_prev[wpos] = (uint16_t)h->zero_head[zeros];
  h->zero_head[zeros] = (int32_t)wpos;
}

}  // namespace

unsigned zlib_lz77_encode(zlib_symbols_t* out, zlib_lz77_hash_t* h, const uint8_t* in, size_t start, size_t end,
                          const zlib_compress_settings_t* settings) {
  const uint32_t window = h->window_size;
  if (window == 0 || window > 32768) return 60;
  if (window & (window - 1)) return 90;
  const size_t mask = window - 1;
  // Small windows also get shorter searches: 2048 allows 256 candidates.
  const unsigned max_chain = window >= 8192 ? window : window / 8;
  const unsigned lazy_limit = window >= 8192 ? DEFLATE_MAX_MATCH - 1 : 64;
  const unsigned target = settings->target_match > DEFLATE_MAX_MATCH ? DEFLATE_MAX_MATCH : settings->target_match;

  unsigned zeros = 0;
  bool lazy = false;
  unsigned lazy_length = 0, lazy_distance = 0;

  for (size_t pos = start; pos < end; pos++) {
    size_t wpos = pos & mask;
    unsigned hash = position_hash(in, end, pos);
    zeros = track_zeros(in, end, pos, hash, zeros);
    // Inserting first makes prev[wpos] the newest older candidate, where the walk below starts.
    insert_position(h, wpos, hash, zeros);

    // Longest match along the chain of this hash.
    unsigned length = 0, distance = 0;
    const uint8_t* limit = in + (end - pos < DEFLATE_MAX_MATCH ? end : pos + DEFLATE_MAX_MATCH);
    size_t candidate = h->prev[wpos];
    unsigned previous_distance = 0;
    for (unsigned chain = 0; chain < max_chain; chain++) {
      // A candidate above wpos belongs to the previous lap of the window: with window 2048, wpos
      // 10 and candidate 2040 the distance is 18.
      unsigned d = (unsigned)(candidate <= wpos ? wpos - candidate : wpos - candidate + window);
      if (d < previous_distance) break;  // went all the way around the window
      previous_distance = d;
      if (d > 0) {
        const uint8_t* fore = in + pos;
        const uint8_t* back = in + pos - d;
        if (zeros >= 3) {
          // Both positions start with at least this many zeros, so they need no comparison. The
          // run never passes the end, so fore cannot step over limit.
          unsigned skip = h->zero_run[candidate] < zeros ? h->zero_run[candidate] : zeros;
          fore += skip;
          back += skip;
        }
        while (fore != limit && *fore == *back) {
          fore++;
          back++;
        }
        unsigned found = (unsigned)(fore - (in + pos));
        if (found > length) {
          length = found;
          distance = d;
          if (found >= target) break;
        }
      }
      if (h->prev[candidate] == candidate) break;
      // Once the match extends beyond the zeros, a longer one needs a candidate with exactly the
      // same run, so the walk changes to the zero chain.
      if (zeros >= 3 && length > zeros) {
        candidate = h->zero_prev[candidate];
        if (h->zero_run[candidate] != zeros) break;
      } else {
        candidate = h->prev[candidate];
        if (h->hash_at[candidate] != (int32_t)hash) break;  // stale link from an older window
      }
    }

    if (settings->lazy_matching) {
      // A deferred match has at least 3 bytes, so the loop has a next position at which to settle
      // it.
      if (!lazy && length >= 3 && length <= lazy_limit) {
        lazy = true;
        lazy_length = length;
        lazy_distance = distance;
        continue;  // see whether the next position matches better
      }
      if (lazy) {
        lazy = false;
        if (pos == 0) return 81;
        // The later match must gain at least two bytes to pay for the extra literal: after 5, a 6
        // is refused and a 7 is taken.
        if (length > lazy_length + 1) {
          if (!zlib_symbols_push(out, in[pos - 1])) return 83;
        } else {
          // Take the earlier match; this position is inserted again below.
          length = lazy_length;
          distance = lazy_distance;
          // Emptied heads make the second insertion keep the links of the first; otherwise the
          // position would link to itself and cut its chain.
          h->head[hash] = -1;
          h->zero_head[zeros] = -1;
          pos--;
        }
      }
    }
    if (length >= 3 && distance > window) return 86;

    // In DEFLATE a distance above 4096 takes at least 11 extra bits, too many for a match of three
    // bytes.
    if (length < 3 || length < settings->min_match || (length == 3 && distance > 4096)) {
      if (!zlib_symbols_push(out, in[pos])) return 83;
      continue;
    }
    if (!zlib_symbols_push_match(out, length, distance)) return 83;
    // The match's first position is already in the chains. The others are inserted one by one,
    // both as later candidates and because track_zeros relies on the run of the position just
    // before.
    for (unsigned i = 1; i < length; i++) {
      pos++;
      wpos = pos & mask;
      hash = position_hash(in, end, pos);
      zeros = track_zeros(in, end, pos, hash, zeros);
      insert_position(h, wpos, hash, zeros);
    }
  }
  return 0;
}
