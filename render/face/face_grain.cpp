// grain_splat and texture_sample_scaled: the grain field at the sample
// points an area needs.
#include "render/face/face_grain.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "render/face/face_draw.h"

namespace {

// Axis factors of the templates: 0 and 1 round, 2..5 long, 6..9 curved.
const int32_t kAxisP[FACE_GRAIN_TEMPLATES] = {74, 98, 192, 192, 192, 192, 208, 208, 208, 208};
const int32_t kAxisQ[FACE_GRAIN_TEMPLATES] = {74, 88, 55, 55, 55, 55, 65, 65, 65, 65};
// Directions (c, s) at 0, 45, 90 and 135 degrees.
const int32_t kDirC[4] = {256, 181, 0, -181};
// Sines and cosines are scaled by 256, so 181 stands for 256 / sqrt(2).
const int32_t kDirS[4] = {0, 181, 256, 181};

// Larger areas (in field samples) are refused.
constexpr int64_t kMaxSamples = int64_t(64) << 20;

// Rounds toward minus infinity, where plain division rounds toward zero: -1 / 4 gives -1, not 0.
// Cells and field positions left of or above the origin therefore keep an even spacing.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

// a / b rounded half away from zero, b > 0.
int64_t div_round(int64_t a, int64_t b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

struct grain_template_t {
  std::vector<int8_t> values;        // (2R + 1) x (2R + 1)
  std::vector<int32_t> first, last;  // per row; first > last for an empty row
};

// Field samples at the listed columns and rows: for a field position, the
// index of its sample (-1 when not sampled).
struct sample_axis_t {
  // The position that index[0] stands for. The index table must span each position passed to add,
  // which does no range check.
  int64_t origin = 0;
  std::vector<int32_t> index;
  int32_t count = 0;
  // Numbers samples in order of first use and ignores repeats: with origin 5, adding 5, 6, 6, 7
  // gives 0, 1, 1, 2.
  void add(int64_t position) {
    int64_t i = position - origin;
    if (index[size_t(i)] < 0) index[size_t(i)] = count++;
  }
  // Positions outside the table also give -1, so a bump that hangs over the edge needs no clipping
  // beforehand.
  int32_t at(int64_t position) const {
    int64_t i = position - origin;
    return i < 0 || i >= int64_t(index.size()) ? -1 : index[size_t(i)];
  }
};

void build_templates(int32_t R, int32_t S, grain_template_t* out) {
  const int32_t side = 2 * R + 1;
  for (int32_t t = 0; t < FACE_GRAIN_TEMPLATES; t++) {
    grain_template_t& g = out[t];
    g.values.assign(size_t(side) * side, 0);
    // An untouched row keeps first = side and last = -1, which makes the column loop in splat run
    // zero times.
    g.first.assign(size_t(side), side);
    g.last.assign(size_t(side), -1);
    for (int32_t j = 0; j < side; j++)
      for (int32_t i = 0; i < side; i++) {
        int32_t v = grain_template_value(t, R, S, i - R, j - R);
        g.values[size_t(j) * side + i] = int8_t(v);
        if (v != 0) {
          g.first[size_t(j)] = std::min(g.first[size_t(j)], i);
          g.last[size_t(j)] = i;
        }
      }
  }
}

// Sums every bump that reaches the sampled positions into field (columns x
// rows of the two axes); positions run over [fx0, fx1] x [fy0, fy1].
void splat(const face_texture_t* tx, int64_t fx0, int64_t fx1, int64_t fy0, int64_t fy1, const sample_axis_t& cols,
           const sample_axis_t& rows, std::vector<int32_t>* field) {
  const int32_t R = tx->scale, side = 2 * R + 1;
  grain_template_t templates[FACE_GRAIN_TEMPLATES];
  build_templates(R, tx->strength, templates);
  const int64_t n = int64_t(tx->grain_density) * grain_zoom(tx);
  // n is the bump count per cell in thousandths. With n 2500, base is 3 and fraction 500, so the
  // last bump of the cell is added at half weight.
  const int64_t base = (n + 999) / 1000, fraction = n % 1000;
  // A bump of cell q starts in [(q - 1)R, qR) and is 2R + 1 wide, so it can reach from (q - 1)R to
  // (q + 2)R - 1. One extra cell on either side catches each bump that touches the area.
  const int64_t q0 = floor_div(fx0, R) - 1, q1 = floor_div(fx1, R) + 1;
  const int64_t r0 = floor_div(fy0, R) - 1, r1 = floor_div(fy1, R) + 1;
  for (int64_t r = r0; r <= r1; r++)
    for (int64_t q = q0; q <= q1; q++) {
      // The hash depends only on the cell and the seed, never on the requested area, so separately
      // computed areas join without a seam. Unsigned arithmetic gives negative cells a defined
      // value too.
      const uint32_t v = uint32_t(r) * 0x85ebca77u ^ tx->seed ^ uint32_t(q) * 0x9e3779b1u;
      const uint32_t a0 = face_lowbias32(v);
      const int64_t count = (a0 & 1) + ((a0 >> 1) & 1) + base;
      for (int64_t k = 0; k < count; k++) {
        const uint32_t A = k == 0 ? a0 : face_lowbias32(uint32_t(k) * 0xc2b2ae35u ^ v);
        // One hash feeds several choices: bits 2 to 9 place the bump across, bits 10 to 17 down,
        // and the top five select the template. For the first bump, bits 0 and 1 also went into
        // the count.
        const int64_t left = q * R + R * int64_t((A >> 2) & 0xFF) / 256 - R;
        const int64_t top = r * R + R * int64_t((A >> 10) & 0xFF) / 256 - R;
        if (left > fx1 || top > fy1 || left + side <= fx0 || top + side <= fy0) continue;
        // The top five bits give 0 to 31. Values up to 9 name a template directly, and the other
        // 22 fall on templates 0 and 1 by their lowest bit, so each round template gets 12 of 32
        // draws and each other one a single draw.
        const grain_template_t& g = templates[A > 0x4FFFFFFFu ? (A >> 27) & 1 : A >> 27];
        const bool part = k == count - 1 && fraction != 0;
        for (int32_t j = 0; j < side; j++) {
          const int32_t row = rows.at(top + j);
          if (row < 0) continue;
          int32_t* line = field->data() + size_t(row) * size_t(cols.count);
          for (int32_t i = g.first[size_t(j)]; i <= g.last[size_t(j)]; i++) {
            const int32_t col = cols.at(left + i);
            if (col < 0) continue;
            int32_t value = g.values[size_t(j) * side + i];
            if (part) value = int32_t(div_round(int64_t(value) * fraction, 1000));
            line[col] += value;
          }
        }
      }
    }
}

// Saturates, since overlapping bumps can add up past 16 bits and a plain cast would flip the sign.
int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

int32_t grain_template_value(int32_t index, int32_t R, int32_t S, int32_t X, int32_t Y) {
  if (index < 0 || index >= FACE_GRAIN_TEMPLATES || R <= 0) return 0;
  const int32_t dir = index < 2 ? 0 : (index - 2) % 4;
  const int64_t c = kDirC[dir], s = kDirS[dir], P = kAxisP[index], Q = kAxisQ[index];
  // Turns (X, Y) into a along the bump and b across it, scaled so that 256 is the rim. For
  // template 0 with R 16, X 4 and Y 0, a is 262144 / 1184 = 221.
  const int64_t a = 256 * (c * X + s * Y) / (P * R);
  int64_t b = 256 * (c * Y - s * X) / (Q * R);
  // Bends the bump by shifting b with the square of a: by 40 at the centre and by 40 - 192 = -152
  // at a = 256.
  if (index >= 6) b += 40 - 3 * a * a / 1024;
  const int64_t z = 65536 - a * a - b * b;
  if (z <= 0) return 0;
  // Turns (a, b) back and adds its two parts, so a round bump is positive toward larger X and Y
  // and negative on the opposite side, while z fades it out at the rim. With template 0, a = b =
  // 100 and S 40 this is 200 * 177 * 40 / 65536 = 21.
  return int32_t((a * (c + s) + b * (c - s)) / 256 * (z >> 8) * S / 65536);
}

int32_t grain_zoom(const face_texture_t* texture) {
  int32_t k = texture->adaptive;
  return k >= 1 && k <= 999 ? k : 1000;
}

bool texture_sample_scaled(const face_texture_t* tx, int32_t stride, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                           int16_t* values) {
  if (tx == nullptr || tx->kind != FACE_TEXTURE_GRAIN || values == nullptr || x1 <= x0 || y1 <= y0 ||
      stride < x1 - x0 || tx->scale <= 0)
    return false;
  const int32_t adaptive = tx->adaptive > 0 ? tx->adaptive : 0;
  const int64_t z = adaptive == 0 || adaptive >= 500 ? 0 : adaptive;
  // Field positions of the output columns and rows (and, zoomed, their
  // right and lower neighbours).
  auto field_of = [&](int64_t p) { return z == 0 ? p : floor_div(p * 500, z); };
  const int64_t fx0 = field_of(x0), fx1 = field_of(x1 - 1) + (z != 0);
  const int64_t fy0 = field_of(y0), fy1 = field_of(y1 - 1) + (z != 0);
  const int64_t w = x1 - x0, h = y1 - y0;
  // Zoomed pixels need at most two samples each, however far apart they lie: ten pixels at z 100
  // span 47 positions but use 20.
  const int64_t sample_w = std::min(fx1 - fx0 + 1, z == 0 ? w : 2 * w);
  const int64_t sample_h = std::min(fy1 - fy0 + 1, z == 0 ? h : 2 * h);
  // The plain spans are limited too, because the index tables hold an entry for each position,
  // sampled or not.
  if (sample_w * sample_h > kMaxSamples || fx1 - fx0 + 1 > kMaxSamples || fy1 - fy0 + 1 > kMaxSamples) return false;
  try {
    sample_axis_t cols, rows;
    cols.origin = fx0, rows.origin = fy0;
    cols.index.assign(size_t(fx1 - fx0 + 1), -1);
    rows.index.assign(size_t(fy1 - fy0 + 1), -1);
    for (int64_t x = x0; x < x1; x++) {
      cols.add(field_of(x));
      if (z != 0) cols.add(field_of(x) + 1);
    }
    for (int64_t y = y0; y < y1; y++) {
      rows.add(field_of(y));
      if (z != 0) rows.add(field_of(y) + 1);
    }
    std::vector<int32_t> field(size_t(cols.count) * size_t(rows.count), 0);
    splat(tx, fx0, fx1, fy0, fy1, cols, rows, &field);
    // Both positions must have been added to their axes, as a -1 from at would index outside the
    // field.
    auto F = [&](int64_t fx, int64_t fy) -> int64_t {
      return field[size_t(rows.at(fy)) * size_t(cols.count) + size_t(cols.at(fx))];
    };
    for (int64_t y = y0; y < y1; y++) {
      int16_t* out = values + size_t(y - y0) * size_t(stride);
      const int64_t iy = field_of(y);
      if (z == 0) {
        for (int64_t x = x0; x < x1; x++) out[x - x0] = clamp16(F(x, iy));
        continue;
      }
      const int64_t wy = (y * 500) - iy * z;  // 0..z-1
      for (int64_t x = x0; x < x1; x++) {
        const int64_t ix = field_of(x), wx = (x * 500) - ix * z;
        // The four weights add up to z * z, which the rounding division below takes out again.
        const int64_t sum = F(ix, iy) * (z - wx) * (z - wy) + F(ix + 1, iy) * wx * (z - wy) +
                            F(ix, iy + 1) * (z - wx) * wy + F(ix + 1, iy + 1) * wx * wy;
        out[x - x0] = clamp16(div_round(sum, z * z));
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
