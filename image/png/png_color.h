// Colour modes of PNG pixels: colour type, bit depth, palette and colour key.
#pragma once
#include <cstddef>
#include <cstdint>

enum png_color_type_t : uint32_t {
  PNG_COLOR_GREY = 0,
  PNG_COLOR_RGB = 2,
  PNG_COLOR_PALETTE = 3,
  PNG_COLOR_GREY_ALPHA = 4,
  PNG_COLOR_RGBA = 6,
};

struct png_color_mode_t {
  uint32_t color_type;
  uint32_t bit_depth;
  uint8_t* palette;        // 256 RGBA entries once allocated, each opaque black until set
  uint64_t palette_count;  // 0-256
  uint32_t has_key;        // grey or RGB value that stands for full transparency
  uint32_t key_red, key_green, key_blue;  // at the image's bit depth
};

// RGBA, depth 8, no palette, no key.
void png_color_mode_init(png_color_mode_t* m);
void png_color_mode_cleanup(png_color_mode_t* m);
// A mode of the given type and depth, otherwise as freshly initialised.
png_color_mode_t png_color_mode_make(uint32_t color_type, uint32_t bit_depth);
// Deep copy into an initialised or cleaned-up `dst` (83 when out of memory).
unsigned png_color_mode_copy(png_color_mode_t* dst, const png_color_mode_t* src);
bool png_color_mode_equal(const png_color_mode_t* a, const png_color_mode_t* b);

// 31 for an unknown colour type, 37 for a depth the type does not allow.
unsigned png_check_color(uint32_t color_type, uint32_t bit_depth);
unsigned png_channels(uint32_t color_type);
unsigned png_bits_per_pixel(const png_color_mode_t* m);
// Bytes of a w x h picture in this mode, rows without padding (0 when it does not fit in size_t).
size_t png_raw_size(uint32_t width, uint32_t height, const png_color_mode_t* m);
bool png_is_grey(const png_color_mode_t* m);
bool png_has_alpha_channel(const png_color_mode_t* m);
// Alpha channel, key, or a palette entry below 255.
bool png_can_have_alpha(const png_color_mode_t* m);

// Appends an entry (allocating the storage on first use: 83). 108 when 256 entries exist.
unsigned png_palette_add(png_color_mode_t* m, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void png_palette_clear(png_color_mode_t* m);
// Allocates the palette storage if missing (83).
unsigned png_palette_storage(png_color_mode_t* m);
