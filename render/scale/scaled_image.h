// Lanczos scaling of ARGB pictures with a one-entry cache: asking again for
// the same picture at the same size costs a comparison, and a picture in
// which a few pixels changed is resampled only where the change reaches.
#pragma once
#include <cstdint>

struct scaled_image_options_t {
  uint8_t use_key;     // pixels whose RGB equals key_rgb count as transparent
  uint8_t use_matte;   // composite over matte_rgb; the result is opaque
  uint32_t key_rgb;    // 0x00RRGGBB
  uint32_t matte_rgb;  // 0x00RRGGBB
};

struct scaled_image_entry_t;

// The cache handle its user owns (zero-initialised when empty).
struct scaled_image_t {
  scaled_image_entry_t* entry;
  uint64_t changes;  // incremented whenever the entry's output changes
};

// The source scaled to target_width x target_height, owned by the cache and
// valid until the next call or scaled_image_free; null for a missing cache or
// source, a side outside 1..16384, or short memory (the cache then stays as
// it was).
//
// `version` names the content of the source: the same pointer with the same
// non-zero version is taken as unchanged without looking at the pixels, so a
// caller must give a new version whenever the pixels change (picture_version_new
// gives numbers that are never handed out twice). Version 0 means "unknown":
// the pixels are then always compared.
const uint32_t* scaled_image_get(scaled_image_t* cache, const uint32_t* source, int32_t width, int32_t height,
                                 uint64_t version, int32_t target_width, int32_t target_height,
                                 const scaled_image_options_t* options);
// Frees the entry and leaves the cache empty; the change counter stays.
void scaled_image_free(scaled_image_t* cache);

// A content version that no earlier call returned (never 0).
uint64_t picture_version_new();
