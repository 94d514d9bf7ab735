// PNG files: whole-file reading and writing, and pictures beside a skin file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Largest picture file that png_load_beside reads, and its largest side.
constexpr size_t PNG_PICTURE_FILE_MAX = size_t(16) << 20;
constexpr uint32_t PNG_PICTURE_SIDE_MAX = 4096;

// Reads a whole file into a new buffer (78 when it cannot be opened or read
// completely, 83 when it passes the buffer limit).
unsigned png_read_file(uint8_t** out, size_t* size, const char* path);
// Writes a whole file (79 when it cannot be opened or written).
unsigned png_write_file(const char* path, const uint8_t* data, size_t size);

unsigned png_decode_file(uint8_t** pixels, uint32_t* width, uint32_t* height, const char* path, uint32_t color_type,
                         uint32_t bit_depth);
unsigned png_encode_file(const char* path, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t color_type,
                         uint32_t bit_depth);

// The path of `name` in the folder of `base_path` (the folder part up to its
// last '/' or '\\'); false when it would pass 4,095 characters.
bool png_path_beside(const char* base_path, const char* name, std::string* path);

// Loads the picture `name` from the folder of `base_path` as width x height
// words 0xAARRGGBB in top-down rows; null on any failure (no name, a path
// above 4,095 characters, a file of 0 bytes or above 16 MiB, a side outside
// 1-4096, or a decoding error). The caller frees the buffer with png_free.
uint32_t* png_load_beside(const char* base_path, const char* name, uint32_t* width, uint32_t* height);
