/*
 * Resamples an alpha grid onto a cell grid by exact area averaging in integers, with one output
 * layer per plane. Overlap lists are built once for columns and once for rows; an output pixel
 * then walks its row list and column list, and the product of the two weights is the overlap area.
 * Both lists are released on success and on failure.
 */
#include "render/segments/segment_box_filter.h"

#include <cstdlib>
#include <cstring>

#include "render/render_alloc.h"

namespace {

// For each cell index along one axis: the source pixels it overlaps and the
// overlap of each, in units of 1 / cell count.
struct axis_spans_t {
  int32_t* first;    // cell count
  int32_t* length;   // cell count
  int32_t* offset;   // cell count, into weight
  int64_t* weight;
};

void axis_free(axis_spans_t* a) {
  free(a->first);
  free(a->length);
  free(a->offset);
  free(a->weight);
}

// On false some arrays may already be allocated, so the caller still has to run axis_free.
bool axis_build(axis_spans_t* a, int32_t source, int32_t cells) {
  a->first = static_cast<int32_t*>(render_alloc(size_t(cells), sizeof(int32_t)));
  a->length = static_cast<int32_t*>(render_alloc(size_t(cells), sizeof(int32_t)));
  a->offset = static_cast<int32_t*>(render_alloc(size_t(cells), sizeof(int32_t)));
  // Neighbouring cells can share an edge pixel, so more than source entries may be needed: 5
  // pixels over 2 cells give pixels 0..2 and 2..4, six entries.
  a->weight = static_cast<int64_t*>(render_alloc(size_t(source) + size_t(cells) * 2, sizeof(int64_t)));
  if (!a->first || !a->length || !a->offset || !a->weight) return false;
  int32_t used = 0;
  for (int32_t i = 0; i < cells; i++) {
    const int64_t lo = int64_t(i) * source, hi = int64_t(i + 1) * source;  // box edges, in 1/cells units
    const int32_t p0 = int32_t(lo / cells), p1 = int32_t((hi + cells - 1) / cells);  // pixels p0..p1-1
    a->first[i] = p0;
    a->length[i] = p1 - p0;
    a->offset[i] = used;
    for (int32_t p = p0; p < p1; p++) {
      const int64_t a0 = int64_t(p) * cells, a1 = a0 + cells;
      // Overlap of the box with pixel p. With 5 pixels over 2 cells the first cell gets 2, 2, 1; a
      // cell's weights add up to source.
      a->weight[used++] = (hi < a1 ? hi : a1) - (lo > a0 ? lo : a0);
    }
  }
  return true;
}

}  // namespace

bool segment_box_filter(const uint8_t* alpha, const int8_t* plane, int32_t sw, int32_t sh, int32_t cw, int32_t ch,
                        int32_t planes, uint8_t* out) {
  // Zeroed so that axis_free sees null pointers, which free ignores, for arrays that were not
  // allocated.
  axis_spans_t xs = {}, ys = {};
  bool ok = axis_build(&xs, sw, cw) && axis_build(&ys, sh, ch);
  if (ok) {
    const int64_t area = int64_t(sw) * sh;
    const size_t cell = size_t(cw) * size_t(ch);
    int64_t sum[32];
    for (int32_t j = 0; j < ch; j++)
      for (int32_t i = 0; i < cw; i++) {
        memset(sum, 0, sizeof(int64_t) * size_t(planes));
        for (int32_t v = 0; v < ys.length[j]; v++) {
          const int64_t wy = ys.weight[ys.offset[j] + v];
          const int64_t row = int64_t(ys.first[j] + v) * sw;
          for (int32_t u = 0; u < xs.length[i]; u++) {
            const int64_t at = row + xs.first[i] + u;
            const int32_t p = plane ? plane[at] : 0;
            // The negative plane must be skipped before p is used as an index.
            if (p < 0 || alpha[at] == 0) continue;
            sum[p] += xs.weight[xs.offset[i] + u] * wy * alpha[at];
          }
        }
        for (int32_t p = 0; p < planes; p++) {
          // Adding half the area rounds to nearest. The weights of a box total area, so alpha 255
          // throughout gives exactly 255.
          int64_t c = (area / 2 + sum[p]) / area;
          out[size_t(p) * cell + size_t(j) * size_t(cw) + size_t(i)] = uint8_t(c > 255 ? 255 : c);
        }
      }
  }
  axis_free(&xs);
  axis_free(&ys);
  return ok;
}
