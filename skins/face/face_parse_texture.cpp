// The texture clause of shapes and paths.
#include <cstdlib>
#include <cstring>

#include "skins/face/face_parse.h"

namespace {

bool is(const char* a, const char* b) { return strcmp(a, b) == 0; }

// The integer sine approximation, about 4096 x sin(a) for a in 0..180.
int32_t isin(int32_t a) {
  // A rational approximation of the sine: p is 0 at both ends and 8100 at 90. For a = 30, p = 4500
  // and q = 36000, so the result is 4500 x 16384 / 36000 = 2048. Adding q / 2 rounds to nearest,
  // which is right only while p is not negative, hence the range 0..180.
  int64_t p = int64_t(a) * (180 - a);
  int64_t q = 40500 - p;
  return int32_t((p * 16384 + q / 2) / q);
}

// Shifts the angle by 90 so that isin stays in its range: icos(120) is -isin(30) = -2048.
int32_t icos(int32_t a) { return a <= 90 ? isin(90 - a) : -isin(a - 90); }

int hex_nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// On entry *index is at the light-grid keyword, on success just past the sample field. A failure
// leaves t and *index as they were. The allocated grid passes to t->grid.
bool light_grid(face_parse_t* ctx, face_texture_t* t, char** v, int n, int* index) {
  int i = *index;
  uint64_t cols = 0, rows = 0;
  if (i + 3 >= n || !face_small_uint(v[i + 1], 256, &cols) || !face_small_uint(v[i + 2], 256, &rows) ||
      cols < 2 || rows < 2)
    return face_fail(ctx, "light-grid dimensions must be 2..256");
  const char* hex = v[i + 3];
  size_t samples = size_t(cols * rows);
  // The exact length keeps both digit reads below inside the string; a 2 x 2 grid needs 8 digits.
  if (strlen(hex) != samples * 2) return face_fail(ctx, "light-grid needs one hexadecimal byte per sample");
  auto* grid = static_cast<uint8_t*>(malloc(samples));
  if (grid == nullptr) return face_fail(ctx, "out of memory");
  for (size_t k = 0; k < samples; k++) {
    int hi = hex_nibble(hex[2 * k]), lo = hex_nibble(hex[2 * k + 1]);
    if (hi < 0 || lo < 0) {
      free(grid);
      return face_fail(ctx, "invalid light-grid sample");
    }
    // The first digit is the high half: "7f" gives 7 << 4 | 15 = 127.
    grid[k] = uint8_t(hi << 4 | lo);
  }
  t->grid = grid;
  t->grid_cols = int32_t(cols);
  t->grid_rows = int32_t(rows);
  *index = i + 4;
  return true;
}

// Without the word signed this succeeds and consumes nothing. A light-grid is looked for only
// after signed and its optional fade-height.
bool sheen_options(face_parse_t* ctx, face_texture_t* t, char** v, int n, int* index) {
  int i = *index;
  if (i >= n || !is(v[i], "signed")) return true;
  uint64_t density = 0;
  if (i + 1 >= n || !face_small_uint(v[i + 1], 256, &density))
    return face_fail(ctx, "signed sheen density must be 0..256");
  t->is_signed = 1;
  t->signed_density = int32_t(density);
  i += 2;
  if (i < n && is(v[i], "fade-height")) {
    uint64_t h = 0;
    if (i + 1 >= n || !face_small_uint(v[i + 1], 8192, &h) || h < 1)
      return face_fail(ctx, "invalid signed sheen fade-height");
    t->fade_height = int32_t(h);
    i += 2;
  }
  *index = i;
  // light_grid takes its start from *index, so the index has to be stored before this call.
  if (i < n && is(v[i], "light-grid")) return light_grid(ctx, t, v, n, index);
  return true;
}

}  // namespace

bool face_parse_texture(face_parse_t* ctx, face_t* face, face_texture_t* t, char** v, int n, int* index) {
  (void)face;
  int i = *index;
  // The kind is stored only once the common fields are valid, so a kind already set means an
  // earlier texture clause on the same shape.
  if (t->kind != FACE_TEXTURE_NONE || i + 1 >= n) return face_fail(ctx, "expected one texture modifier");
  const char* kind = v[i + 1];
  int32_t k = is(kind, "sheen") ? FACE_TEXTURE_SHEEN : is(kind, "brushed") ? FACE_TEXTURE_BRUSHED
                                                    : is(kind, "grain")     ? FACE_TEXTURE_GRAIN
                                                                            : 0;
  if (k == 0) return face_fail(ctx, "unknown texture kind");
  i += 2;
  if (k == FACE_TEXTURE_BRUSHED) {
    uint64_t angle = 0;
    if (i >= n || !face_small_uint(v[i], 179, &angle))
      return face_fail(ctx, "brushed texture angle must be an integer from 0 to 179");
    // The direction is (-sin, cos) scaled by 4096: angle 0 gives (0, 4096) and 90 gives (-4096,
    // 0).
    t->dx = -isin(int32_t(angle));
    t->dy = icos(int32_t(angle));
    i++;
  }
  uint64_t strength = 0, scale = 0, seed = 0;
  uint64_t min_scale = k == FACE_TEXTURE_GRAIN ? 4 : 1;
  if (n - i < 3 || !face_small_uint(v[i], 32, &strength) || !face_small_uint(v[i + 1], 32, &scale) ||
      scale < min_scale || !face_small_uint(v[i + 2], 4294967295u, &seed))
    return face_fail(ctx, "bad texture strength, scale or seed");
  t->kind = k;
  t->strength = int32_t(strength);
  t->scale = int32_t(scale);
  t->seed = uint32_t(seed);
  i += 3;
  if (k == FACE_TEXTURE_GRAIN && i < n) {
    // The density is optional. A field that neither starts with a digit nor reads adaptive stays
    // unread for the caller.
    if (v[i][0] >= '0' && v[i][0] <= '9') {
      uint64_t density = 0;
      if (!face_small_uint(v[i], 12, &density)) return face_fail(ctx, "bad grain texture density");
      t->grain_density = int32_t(density);
      i++;
    } else if (is(v[i], "adaptive")) {
      t->adaptive = -1;
      t->grain_density = 6;
      i++;
    }
  }
  if (k == FACE_TEXTURE_SHEEN && !sheen_options(ctx, t, v, n, &i)) return false;
  // Grain takes no phase, so the word is left unread after a grain texture.
  if (k != FACE_TEXTURE_GRAIN && i < n && is(v[i], "phase")) {
    if (i + 1 >= n || (!is(v[i + 1], "item") && !is(v[i + 1], "shared")))
      return face_fail(ctx, "texture phase must be item or shared");
    t->phase_item = is(v[i + 1], "item");
    i += 2;
  }
  *index = i;
  return true;
}
