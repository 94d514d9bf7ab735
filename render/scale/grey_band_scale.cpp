/*
 * Scales a horizontal band of a grey picture. Whole-number enlargements repeat pixels; other sizes
 * go through two Lanczos passes, first across the source rows the band needs, into a float buffer,
 * then down the columns into the target. The filters are built as if the source had first been
 * enlarged m times by repetition, and dividing their indices by m lets them read the real source
 * without that picture being made.
 */
#include "render/scale/grey_band_scale.h"

#include <cmath>
#include <cstdlib>

#include "render/render_alloc.h"
#include "render/scale/resample_filter.h"

static bool side_ok(int64_t n) { return n >= 1 && n <= RESAMPLE_SIDE_MAX; }

// Rounds to nearest and clamps to 0..255; the negated test also sends NaN to 0. The multiplication
// copies the grey value into the three colour bytes.
static uint32_t grey_pixel(float v) {
  float r = v + 0.5f;
  uint32_t g = !(r >= 0.0f) ? 0 : (r >= 255.0f ? 255 : uint32_t(r));
  return 0xFF000000u + g * 0x010101u;
}

bool grey_band_scale(const uint32_t* source, int32_t width, int32_t height, uint32_t* target, int32_t target_width,
                     int32_t first_row, int32_t row_count) {
  if (!source || !target || !side_ok(width) || !side_ok(height) || !side_ok(target_width) || !side_ok(row_count))
    return false;
  const int64_t target_height = std::lround(double(target_width) / width * height);
  if (!side_ok(target_height) || first_row < 0 || int64_t(first_row) + row_count > target_height) return false;

  if (target_width % width == 0) {
    // With k = 3, target row 7 repeats source row 2. The height is also exactly k times the
    // source's, so the row index stays inside.
    const int32_t k = target_width / width;
    for (int32_t r = 0; r < row_count; r++) {
      const uint32_t* src = source + int64_t((first_row + r) / k) * width;
      uint32_t* out = target + int64_t(r) * target_width;
      for (int32_t x = 0; x < width; x++)
        for (int32_t i = 0; i < k; i++) *out++ = src[x];
    }
    return true;
  }

  // The ratio rounded up: 100 to 250 wide gives m = 3, a virtual width of 300 to be reduced to
  // 250. Reductions have m = 1.
  const int32_t m = (target_width + width - 1) / width;
  resample_filter_t hf, vf;
  // A virtual side above the limit is passed as 0, which the builder refuses.
  if (!resample_filter_build(&hf, int32_t(int64_t(m) * width > RESAMPLE_SIDE_MAX ? 0 : m * width), target_width, 0,
                             target_width))
    return false;
  if (!resample_filter_build(&vf, int32_t(int64_t(m) * height > RESAMPLE_SIDE_MAX ? 0 : m * height),
                             int32_t(target_height), first_row, row_count)) {
    resample_filter_free(&hf);
    return false;
  }
  for (int64_t i = 0; i < int64_t(target_width) * hf.taps; i++) hf.index[i] /= m;
  // Finds the source rows this band reads, so that the first pass and its buffer cover those
  // alone.
  int32_t lo = height, hi = -1;
  for (int64_t i = 0; i < int64_t(row_count) * vf.taps; i++) {
    vf.index[i] /= m;
    if (vf.index[i] < lo) lo = vf.index[i];
    if (vf.index[i] > hi) hi = vf.index[i];
  }
  float* rows = static_cast<float*>(render_alloc(size_t(hi - lo + 1) * size_t(target_width), sizeof(float)));
  bool ok = rows != nullptr;
  if (ok) {
    for (int32_t y = lo; y <= hi; y++) {
      const uint32_t* src = source + int64_t(y) * width;
      float* out = rows + int64_t(y - lo) * target_width;
      for (int32_t tx = 0; tx < target_width; tx++) {
        float acc = 0.0f;
        for (int64_t t = 0; t < hf.taps; t++)
          acc += float(src[hf.index[tx * hf.taps + t]] & 0xFF) * hf.weight[tx * hf.taps + t];
        out[tx] = acc;
      }
    }
    for (int32_t r = 0; r < row_count; r++) {
      const int32_t* vi = vf.index + int64_t(r) * vf.taps;
      const float* vw = vf.weight + int64_t(r) * vf.taps;
      uint32_t* out = target + int64_t(r) * target_width;
      for (int32_t tx = 0; tx < target_width; tx++) {
        float acc = 0.0f;
        for (int64_t t = 0; t < vf.taps; t++) acc += rows[int64_t(vi[t] - lo) * target_width + tx] * vw[t];
        out[tx] = grey_pixel(acc);
      }
    }
  }
  free(rows);
  resample_filter_free(&hf);
  resample_filter_free(&vf);
  return ok;
}
