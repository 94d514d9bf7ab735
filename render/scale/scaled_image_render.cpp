#include <cstring>

#include "render/scale/scaled_image_entry.h"

static inline sample4_t sample_of(uint32_t pixel, bool special, const scaled_image_options_t* options) {
  sample4_t s = {float(pixel & 0xFF), float((pixel >> 8) & 0xFF), float((pixel >> 16) & 0xFF), float(pixel >> 24)};
  if (!special) return s;
  float a = s[3];
  if (options->use_key && (pixel & 0xFFFFFF) == options->key_rgb) a = 0.0f;
  float k = a / 255.0f;
  sample4_t out = {s[0] * k, s[1] * k, s[2] * k, a};
  return out;
}

static inline uint32_t channel_byte(float v) {
  float r = v + 0.5f;
  if (!(r >= 0.0f)) return 0;
  if (r >= 255.0f) return 255;
  return uint32_t(r);
}

static inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

static inline uint32_t pixel_of(sample4_t acc, bool special, const scaled_image_options_t* options) {
  if (!special) return 0xFF000000u | channel_byte(acc[2]) << 16 | channel_byte(acc[1]) << 8 | channel_byte(acc[0]);
  float a = clampf(acc[3], 0.0f, 255.0f);
  float c[3];
  for (int i = 0; i < 3; i++) c[i] = clampf(acc[i], 0.0f, a);
  if (options->use_matte) {
    float rest = 1.0f - a / 255.0f;
    uint32_t m = options->matte_rgb;
    c[0] += float(m & 0xFF) * rest;
    c[1] += float((m >> 8) & 0xFF) * rest;
    c[2] += float((m >> 16) & 0xFF) * rest;
    return 0xFF000000u | channel_byte(c[2]) << 16 | channel_byte(c[1]) << 8 | channel_byte(c[0]);
  }
  float k = a / 255.0f;
  for (int i = 0; i < 3; i++) c[i] = k <= 1e-8f ? 0.0f : c[i] / k;
  return channel_byte(a) << 24 | channel_byte(c[2]) << 16 | channel_byte(c[1]) << 8 | channel_byte(c[0]);
}

// One weighted sum of taps samples, the common six-tap case unrolled.
static inline sample4_t tap_sum(const sample4_t* samples, const int32_t* index, const float* weight, int64_t taps) {
  if (taps == 6) {
    sample4_t a = samples[index[0]] * weight[0] + samples[index[1]] * weight[1];
    sample4_t b = samples[index[2]] * weight[2] + samples[index[3]] * weight[3];
    sample4_t c = samples[index[4]] * weight[4] + samples[index[5]] * weight[5];
    return a + b + c;
  }
  sample4_t acc = {0, 0, 0, 0};
  for (int64_t t = 0; t < taps; t++) acc += samples[index[t]] * weight[t];
  return acc;
}

static inline sample4_t column_sum(const sample4_t* inter, int64_t stride, const int32_t* index, const float* weight,
                                   int64_t taps) {
  if (taps == 6) {
    sample4_t a = inter[index[0] * stride] * weight[0] + inter[index[1] * stride] * weight[1];
    sample4_t b = inter[index[2] * stride] * weight[2] + inter[index[3] * stride] * weight[3];
    sample4_t c = inter[index[4] * stride] * weight[4] + inter[index[5] * stride] * weight[5];
    return a + b + c;
  }
  sample4_t acc = {0, 0, 0, 0};
  for (int64_t t = 0; t < taps; t++) acc += inter[index[t] * stride] * weight[t];
  return acc;
}

void scaled_image_render(scaled_image_entry_t* e, const uint32_t* source, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1, bool force) {
  const int32_t sw = e->source_width, tw = e->target_width;
  const scaled_image_options_t* options = &e->options;
  if (sw == tw && e->source_height == e->target_height && !options->use_key && !options->use_matte) {
    for (int32_t y = y0; y <= y1; y++)
      memcpy(e->output + int64_t(y) * tw + x0, source + int64_t(y) * sw + x0, size_t(x1 - x0 + 1) * 4);
    return;
  }
  const resample_filter_t* hf = &e->horizontal;
  const resample_filter_t* vf = &e->vertical;
  int32_t cb, ce, rb, re;
  resample_filter_reach(hf, x0, x1, &cb, &ce);
  resample_filter_reach(vf, y0, y1, &rb, &re);
  if (cb >= ce || rb >= re) return;
  const bool special = e->special != 0;

  // The source columns that the target columns cb..ce-1 read.
  int32_t lo = sw, hi = -1;
  for (int64_t t = 0; t < hf->taps; t++) {
    int32_t a = hf->index[int64_t(cb) * hf->taps + t], b = hf->index[int64_t(ce - 1) * hf->taps + t];
    if (a < lo) lo = a;
    if (b > hi) hi = b;
  }
  for (int32_t y = y0; y <= y1; y++) {
    const uint32_t* src = source + int64_t(y) * sw;
    if (!force && memcmp(src + x0, e->copy + int64_t(y) * sw + x0, size_t(x1 - x0 + 1) * 4) == 0) continue;
    for (int32_t x = lo; x <= hi; x++) e->row[x] = sample_of(src[x], special && scaled_pixel_special(src[x], options), options);
    sample4_t* out = e->intermediate + int64_t(y) * tw;
    for (int32_t tx = cb; tx < ce; tx++)
      out[tx] = tap_sum(e->row, hf->index + int64_t(tx) * hf->taps, hf->weight + int64_t(tx) * hf->taps, hf->taps);
  }
  for (int32_t ty = rb; ty < re; ty++) {
    const int32_t* vi = vf->index + int64_t(ty) * vf->taps;
    const float* vw = vf->weight + int64_t(ty) * vf->taps;
    uint32_t* out = e->output + int64_t(ty) * tw;
    for (int32_t tx = cb; tx < ce; tx++)
      out[tx] = pixel_of(column_sum(e->intermediate + tx, tw, vi, vw, vf->taps), special, options);
  }
}
