// PNG decoder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/png/png_state.h"

constexpr size_t PNG_HEADER_SIZE = 33;  // signature and the IHDR chunk

// Reads signature and IHDR into state->info (freeing the old info), stores
// width and height; returns the error number, also kept in state->error.
unsigned png_inspect(uint32_t* width, uint32_t* height, png_state_t* state, const uint8_t* data, size_t size);

// Decodes into a new buffer *pixels in the state's `raw` layout (or the file's
// layout when convert_output is 0; `raw` then becomes the file's mode). The
// caller frees *pixels with png_free, also after a failure.
unsigned png_decode(uint8_t** pixels, uint32_t* width, uint32_t* height, png_state_t* state, const uint8_t* data,
                    size_t size);

// Reads the PLTE or tRNS chunk at byte `pos` of the file into state->info.color
// (30 when its header or data lies past the end, 63, 57; other types are left alone).
unsigned png_read_chunk_at(png_state_t* state, const uint8_t* data, size_t size, size_t pos);

// Decodes from memory into the given colour type and depth (8-bit RGB or RGBA
// for most callers).
unsigned png_decode_memory(uint8_t** pixels, uint32_t* width, uint32_t* height, const uint8_t* data, size_t size,
                           uint32_t color_type, uint32_t bit_depth);
