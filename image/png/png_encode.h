// PNG encoder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/deflate/byte_buffer.h"
#include "image/png/png_state.h"

// Encodes pixels given in the state's `raw` layout. The file layout starts as
// state->info.color (chosen afresh with auto_color) and is left there. *out is
// a new buffer that the caller frees with png_free, also after a failure.
unsigned png_encode(uint8_t** out, size_t* out_size, const uint8_t* pixels, uint32_t width, uint32_t height,
                    png_state_t* state);

// Encodes with `raw` and the file mode both set to (type, depth).
unsigned png_encode_memory(uint8_t** out, size_t* out_size, const uint8_t* pixels, uint32_t width, uint32_t height,
                           uint32_t color_type, uint32_t bit_depth);

// Filters h lines of line bytes (padded to whole bytes) into h lines of
// (filter type, line); 88 for an unknown filter choice.
unsigned png_filter_lines(uint8_t* out, const uint8_t* in, uint32_t width, uint32_t height,
                          const png_color_mode_t* mode, const png_encoder_settings_t* settings);

// Appends the compressed data as IDAT chunks of at most max_chunk bytes each.
unsigned png_write_idat_chunks(png_bytes_t* out, const uint8_t* data, size_t size, size_t max_chunk);
