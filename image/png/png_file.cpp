/*
 * Connects the in-memory PNG codec to files on disk. The plain helpers read or write a whole file
 * and pass the codec's error number through, with 78, 79 and 83 for file trouble. The picture
 * loader instead builds a path next to another file, limits file size and dimensions before
 * decoding, and reduces every failure to null.
 */
#include "image/png/png_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "image/deflate/byte_buffer.h"
#include "image/png/png_decode.h"
#include "image/png/png_encode.h"

static const size_t PNG_PATH_MAX = 4095;

unsigned png_read_file(uint8_t** out, size_t* size, const char* path) {
  char* data = nullptr;
  // The size limit is given to the reader, and its too-large status gets a number of its own,
  // apart from other read failures.
  file_read_status_t status = file_read_all(path, PNG_BUFFER_MAX, &data, size);
  *out = reinterpret_cast<uint8_t*>(data);
  if (status == FILE_READ_TOO_LARGE) return 83;
  return status == FILE_READ_OK ? 0 : 78;
}

unsigned png_write_file(const char* path, const uint8_t* data, size_t size) {
  return path && save_file_atomic(path, data, size) ? 0 : 79;
}

unsigned png_decode_file(uint8_t** pixels, uint32_t* width, uint32_t* height, const char* path, uint32_t color_type,
                         uint32_t bit_depth) {
  *pixels = nullptr;
  *width = *height = 0;
  uint8_t* data = nullptr;
  size_t size = 0;
  // The outputs were cleared above, so a failed read leaves a null buffer and zero sizes.
  unsigned error = png_read_file(&data, &size, path);
  if (!error) error = png_decode_memory(pixels, width, height, data, size, color_type, bit_depth);
  png_free(data);
  return error;
}

unsigned png_encode_file(const char* path, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t color_type,
                         uint32_t bit_depth) {
  uint8_t* data = nullptr;
  size_t size = 0;
  unsigned error = png_encode_memory(&data, &size, pixels, width, height, color_type, bit_depth);
  // The file is touched only after encoding has succeeded, so an encoding error leaves an existing
  // file as it was.
  if (!error) error = png_write_file(path, data, size);
  png_free(data);
  return error;
}

bool png_path_beside(const char* base_path, const char* name, std::string* path) {
  path->clear();
  if (base_path) {
    const char* slash = std::strrchr(base_path, '/');
    const char* backslash = std::strrchr(base_path, '\\');
    // Takes whichever separator comes later: "skins/a\b.ini" with name "x.png" gives
    // "skins/a\x.png". Without a separator the folder part stays empty and the result is just the
    // name.
    const char* cut = slash > backslash ? slash : backslash;
    if (cut) path->assign(base_path, (size_t)(cut - base_path) + 1);
  }
  // On false, *path holds only the folder part.
  if (path->size() + std::strlen(name) > PNG_PATH_MAX) return false;
  *path += name;
  return true;
}

uint32_t* png_load_beside(const char* base_path, const char* name, uint32_t* width, uint32_t* height) {
  *width = *height = 0;
  if (!name || !*name) return nullptr;
  std::string path;
  if (!png_path_beside(base_path, name, &path)) return nullptr;

  size_t size = 0;
  char* bytes = nullptr;
  if (file_read_all(path.c_str(), PNG_PICTURE_FILE_MAX, &bytes, &size) != FILE_READ_OK) return nullptr;
  if (size == 0) {
    std::free(bytes);
    return nullptr;
  }
  uint8_t* data = reinterpret_cast<uint8_t*>(bytes);

  png_state_t state;
  png_state_init(&state);
  uint32_t w = 0, h = 0;
  uint8_t* rgba = nullptr;
  // Reads just the header first, so oversized pictures are turned away before their pixels are
  // decompressed.
  unsigned error = png_inspect(&w, &h, &state, data, size);
  // The 1 serves only as a nonzero mark; callers see null.
  if (!error && (w > PNG_PICTURE_SIDE_MAX || h > PNG_PICTURE_SIDE_MAX)) error = 1;
  if (!error) {
    // The loop below reads four bytes per pixel, so the decoder must deliver 8-bit RGBA whatever
    // the file holds.
    state.raw = png_color_mode_make(PNG_COLOR_RGBA, 8);
    // Caps the decompressed data at 8 bytes per pixel, the size of 16-bit RGBA, plus 8 per row for
    // filter bytes. For 100 x 50 that is 50 * 808 = 40,400 bytes, where plain 16-bit RGBA rows
    // need 50 * 801 = 40,050.
    state.decoder.zlib.output_limit = (uint64_t)h * (8ull * w + 8);
    error = png_decode(&rgba, &w, &h, &state, data, size);
  }
  png_state_cleanup(&state);
  png_free(data);
  if (error) {
    // The decoder may leave a buffer behind after a failure, and it belongs to this function.
    png_free(rgba);
    return nullptr;
  }
  // In place: RGBA bytes to 0xAARRGGBB words.
  uint32_t* words = reinterpret_cast<uint32_t*>(rgba);
  const size_t n = (size_t)w * h;
  for (size_t i = 0; i < n; i++) {
    const uint8_t* p = rgba + i * 4;
    // All four bytes are read before the word is stored over them. Bytes 10 20 30 FF (hex) become
    // 0xFF102030.
    words[i] = ((uint32_t)p[3] << 24) | ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
  }
  *width = w;
  *height = h;
  return words;
}
