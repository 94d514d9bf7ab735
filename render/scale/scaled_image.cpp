/*
 * Caches one scaled version of a picture together with a copy of the source it was made from. A
 * request with the same sizes and options either returns at once on a matching version or compares
 * source and copy row by row, renders what changed and brings the copy up to date. Other sizes or
 * options build a new entry that replaces the old. The returned pixels belong to the entry, so the
 * pointer lasts until the entry is replaced or freed.
 */
#include "render/scale/scaled_image.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/render_alloc.h"
#include "render/scale/scaled_image_entry.h"

uint64_t picture_version_new() {
  // Starts at 1 because version 0 stands for "unknown" in scaled_image_get. Relaxed order is
  // enough: the numbers need to be distinct, not to order other memory.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Also used on half-built entries: they start zeroed, so whatever was not yet allocated is a null
// pointer, which free accepts.
static void entry_free(scaled_image_entry_t* e) {
  if (!e) return;
  resample_filter_free(&e->horizontal);
  resample_filter_free(&e->vertical);
  free(e->output);
  free(e->copy);
  free(e->intermediate);
  free(e->row);
  free(e->hweight);
  free(e->row_changed);
  free(e);
}

// Releases the entry but not the cache structure, which can be used again; its change counter
// keeps its value.
void scaled_image_free(scaled_image_t* cache) {
  if (!cache) return;
  entry_free(cache->entry);
  cache->entry = nullptr;
}

// A colour is compared only when its option is on, so a leftover value in an unused field does not
// force a new entry.
static bool options_equal(const scaled_image_options_t* a, const scaled_image_options_t* b) {
  return a->use_key == b->use_key && a->use_matte == b->use_matte &&
         (!a->use_key || a->key_rgb == b->key_rgb) && (!a->use_matte || a->matte_rgb == b->matte_rgb);
}

static int64_t count_special(const uint32_t* pixels, int64_t n, const scaled_image_options_t* options) {
  int64_t count = 0, i = 0;
#if defined(__SSE2__)
  // Four pixels at a time: each lane subtracts its all-ones mask (-1) when
  // the pixel is special; a lane counts at most 2^26 pixels.
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u)), rgb = _mm_set1_epi32(0xFFFFFF);
  // Without a key the lanes hold -1, which no masked pixel can equal, since its top byte is zero.
  const __m128i key = _mm_set1_epi32(options->use_key ? int32_t(options->key_rgb) : -1);
  __m128i lanes = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    // The comparison marks opaque pixels; the xor with all ones turns that into a mask of the
    // others.
    const __m128i translucent = _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(px, alpha), alpha), _mm_set1_epi32(-1));
    const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(px, rgb), key);
    lanes = _mm_sub_epi32(lanes, _mm_or_si128(translucent, keyed));
  }
  alignas(16) uint32_t sums[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
  count = int64_t(sums[0]) + sums[1] + sums[2] + sums[3];
#endif
  // Takes the last one to three pixels, or the whole run where SSE2 is absent.
  for (; i < n; i++) count += scaled_pixel_special(pixels[i], options);
  return count;
}

static scaled_image_entry_t* entry_new(const uint32_t* source, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                                       const scaled_image_options_t* options) {
  scaled_image_entry_t* e = static_cast<scaled_image_entry_t*>(calloc(1, sizeof(scaled_image_entry_t)));
  if (!e) return nullptr;
  e->source_width = sw;
  e->source_height = sh;
  e->target_width = tw;
  e->target_height = th;
  e->options = *options;
  // Same size with neither key nor matte needs no filters or work buffers, so those pointers stay
  // null.
  const bool plain_copy = sw == tw && sh == th && !options->use_key && !options->use_matte;
  e->output = static_cast<uint32_t*>(render_alloc(size_t(tw) * size_t(th), 4));
  e->copy = static_cast<uint32_t*>(render_alloc(size_t(sw) * size_t(sh), 4));
  e->row_changed = static_cast<uint8_t*>(render_alloc_zeroed(size_t(sh), 1));
  bool ok = e->output && e->copy && e->row_changed;
  if (ok && !plain_copy) {
    e->intermediate = static_cast<sample4_t*>(render_alloc(size_t(sh) * size_t(tw), sizeof(sample4_t)));
    e->row = static_cast<sample4_t*>(render_alloc(size_t(sw), sizeof(sample4_t)));
    // The order matters: the weights are built from the entry after both filters have succeeded,
    // and the first failure stops the chain.
    ok = e->intermediate && e->row && resample_filter_build(&e->horizontal, sw, tw, 0, tw) &&
         resample_filter_build(&e->vertical, sh, th, 0, th) && scaled_image_weights_build(e);
  }
  if (!ok) {
    entry_free(e);
    return nullptr;
  }
  // Counted once over the whole picture; find_changes later adjusts the number by differences.
  e->special = count_special(source, int64_t(sw) * sh, options);
  scaled_image_render(e, source, 0, 0, sw - 1, sh - 1, true);
  memcpy(e->copy, source, size_t(sw) * size_t(sh) * 4);
  return e;
}

// Compares the source with the stored copy, marking the rows that differ;
// returns false when nothing changed, else the bounding rectangle of the
// changes and the number of changed pixels in their rows' spans, with the
// special count brought up to date.
static bool find_changes(scaled_image_entry_t* e, const uint32_t* source, int32_t* x0, int32_t* y0, int32_t* x1,
                         int32_t* y1, int64_t* changed) {
  const int32_t sw = e->source_width;
  int32_t bx0 = sw, by0 = -1, bx1 = -1, by1 = -1;
  *changed = 0;
  for (int32_t y = 0; y < e->source_height; y++) {
    const uint32_t* now = source + int64_t(y) * sw;
    const uint32_t* old = e->copy + int64_t(y) * sw;
    // Reset for each row, so the marks describe this comparison and not an earlier one.
    e->row_changed[y] = 0;
    if (memcmp(now, old, size_t(sw) * 4) == 0) continue;
    e->row_changed[y] = 1;
    // The row is known to differ, so both scans stop at a differing pixel without a bounds check.
    // Differences at columns 2 and 5 give a span of 4 pixels, including any equal ones between.
    int32_t first = 0, last = sw - 1;
    while (now[first] == old[first]) first++;
    while (now[last] == old[last]) last--;
    // Pixels outside the span are equal in both pictures, so the new count minus the old one over
    // the span corrects the total.
    e->special += count_special(now + first, last - first + 1, &e->options) -
                  count_special(old + first, last - first + 1, &e->options);
    *changed += last - first + 1;
    if (by0 < 0) by0 = y;
    by1 = y;
    if (first < bx0) bx0 = first;
    if (last > bx1) bx1 = last;
  }
  if (by0 < 0) return false;
  *x0 = bx0;
  *y0 = by0;
  *x1 = bx1;
  *y1 = by1;
  return true;
}

// Returns null for a missing cache or source, a side outside 1..16384 or a failed build; null
// options mean neither key nor matte.
const uint32_t* scaled_image_get(scaled_image_t* cache, const uint32_t* source, int32_t width, int32_t height,
                                 uint64_t version, int32_t target_width, int32_t target_height,
                                 const scaled_image_options_t* options) {
  if (!cache || !source) return nullptr;
  if (width < 1 || width > RESAMPLE_SIDE_MAX || height < 1 || height > RESAMPLE_SIDE_MAX || target_width < 1 ||
      target_width > RESAMPLE_SIDE_MAX || target_height < 1 || target_height > RESAMPLE_SIDE_MAX)
    return nullptr;
  scaled_image_options_t none = {};
  if (!options) options = &none;
  scaled_image_entry_t* e = cache->entry;
  if (e && e->source_width == width && e->source_height == height && e->target_width == target_width &&
      e->target_height == target_height && options_equal(&e->options, options)) {
    // Skips the comparison altogether, so a caller that changes pixels in place must pass a new
    // version, or 0 to have them compared on each call.
    if (version != 0 && e->source == source && e->version == version) return e->output;
    int32_t x0, y0, x1, y1;
    int64_t changed;
    const int64_t special_before = e->special;
    if (find_changes(e, source, &x0, &y0, &x1, &y1, &changed)) {
      // Changes over more than half of the picture, or a switch between an
      // opaque and a translucent picture, are rendered in full.
      const bool flipped = (special_before == 0) != (e->special == 0);
      // For a 100 x 100 picture, more than 5000 pixels in the changed spans cause a full render.
      if (flipped || changed > int64_t(width) * height / 2)
        scaled_image_render(e, source, 0, 0, width - 1, height - 1, true);
      else
        scaled_image_render(e, source, x0, y0, x1, y1, false);
      // Nothing differs outside this rectangle, so copying it makes the copy equal to the source
      // again, after a full render too.
      for (int32_t y = y0; y <= y1; y++)
        memcpy(e->copy + int64_t(y) * width + x0, source + int64_t(y) * width + x0, size_t(x1 - x0 + 1) * 4);
      cache->changes++;
    }
    // Stored even when no pixel differed, so the next call with this pointer and version can
    // return early.
    e->source = source;
    e->version = version;
    return e->output;
  }
  // Built before the old entry is released: if memory runs out, the cache keeps its previous
  // entry. Both exist for a moment, which raises the peak memory use.
  scaled_image_entry_t* fresh = entry_new(source, width, height, target_width, target_height, options);
  if (!fresh) return nullptr;
  fresh->source = source;
  fresh->version = version;
  entry_free(cache->entry);
  cache->entry = fresh;
  cache->changes++;
  return fresh->output;
}
