// The picture step of skin validation: a plain name beside the KML file, a
// readable PNG of at most 8 MiB and 4096 x 4096 pixels, charged to the
// decoded-image budget.
#include <cstdio>
#include <cstring>

#include "core/util/platform_file.h"
#include "image/png/png_decode.h"
#include "skins/skin_image_name.h"
#include "skins/skin_validate.h"

namespace {

// IMAGE_PATH_MAX excludes the terminating zero, so the path buffer is one byte larger.
enum { IMAGE_FILE_MAX = 8388608, IMAGE_PATH_MAX = 4095 };

// Width and height from the signature and header chunk of a PNG file.
bool png_header_size(const unsigned char* data, int32_t* width, int32_t* height) {
  png_state_t state;
  png_state_init(&state);
  uint32_t w = 0, h = 0;
  unsigned error = png_inspect(&w, &h, &state, data, PNG_HEADER_SIZE);
  png_state_cleanup(&state);
  // The range test comes before the casts, so both values fit int32_t, and the outputs stay
  // untouched on failure.
  if (error != 0 || w < 1 || w > 4096 || h < 1 || h > 4096) return false;
  *width = int32_t(w);
  *height = int32_t(h);
  return true;
}

}  // namespace

bool skin_budget_add(skin_validate_ctx_t* ctx, uint64_t bytes) {
  // Testing bytes alone first keeps the addition from wrapping for huge values. A total of exactly
  // the budget still passes.
  if (bytes > SKIN_IMAGE_BUDGET || ctx->total + bytes > SKIN_IMAGE_BUDGET)
    return skin_fail(ctx, "Skin exceeds the 64 MiB decoded-image budget.");
  ctx->total += bytes;
  return true;
}

// Leaves the picture's size in ctx->width and ctx->height, where the next call overwrites it.
// pixels may be null.
bool skin_check_image(skin_validate_ctx_t* ctx, const char* name, uint64_t* pixels) {
  switch (skin_image_name_check(name)) {
    case SKIN_IMAGE_NAME_OK: break;
    case SKIN_IMAGE_NAME_NOT_PLAIN: return skin_fail(ctx, "Skin image must have a plain filename.");
    case SKIN_IMAGE_NAME_PATH: return skin_fail(ctx, "Skin image paths and control characters are not allowed.");
  }
  const char* path = ctx->kml_path;
  const char* slash = strrchr(path, '/');
  const char* backslash = strrchr(path, '\\');
  const char* sep = slash > backslash ? slash : backslash;
  // The length includes the separator: "a/b.kml" gives 2. Without a separator it is 0 and the name
  // is used alone.
  size_t dir_len = sep == nullptr ? 0 : size_t(sep - path) + 1;
  size_t name_len = strlen(name);
  if (dir_len + name_len > IMAGE_PATH_MAX) return skin_fail(ctx, "Skin image path is too long.");
  char full[IMAGE_PATH_MAX + 1];
  memcpy(full, path, dir_len);
  memcpy(full + dir_len, name, name_len + 1);

  FILE* f = platform_file_open_read(full);
  if (f == nullptr) return skin_fail(ctx, "A referenced skin image is missing.");
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  unsigned char header[PNG_HEADER_SIZE];
  // size stays -1 when seeking to the end fails, so the lower bound rejects that case along with
  // files too short for a header.
  bool readable = size >= long(PNG_HEADER_SIZE) && size <= IMAGE_FILE_MAX && fseek(f, 0, SEEK_SET) == 0 &&
                  fread(header, 1, PNG_HEADER_SIZE, f) == PNG_HEADER_SIZE;
  fclose(f);
  if (!readable) return skin_fail(ctx, "Skin image is unreadable or exceeds 8 MiB.");
  int32_t width = 0, height = 0;
  if (!png_header_size(header, &width, &height))
    return skin_fail(ctx, "Invalid PNG header or image dimensions exceed 4096.");
  ctx->width = width;
  ctx->height = height;
  uint64_t count = uint64_t(width) * uint64_t(height);
  if (pixels != nullptr) *pixels = count;
  // A 100 x 50 picture costs 5000 * 24 + 50 * 8 = 120400 bytes. At 4096 x 4096 the charge would
  // exceed the whole budget, so large pictures can fail here despite valid dimensions.
  return skin_budget_add(ctx, count * 24 + uint64_t(height) * 8);
}
