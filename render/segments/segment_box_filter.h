// Area-weighted reduction (or enlargement) of a grid of weights onto a
// digit cell, with exact fractional pixel edges.
#pragma once
#include <cstdint>

// Cell pixel (i, j) covers source box [i * sw / cw, (i + 1) * sw / cw) x
// [j * sh / ch, (j + 1) * sh / ch); its coverage in plane p is
// (sw * sh / 2 + sum of overlap area x alpha over the source pixels of plane p)
// / (sw * sh). `plane` gives each source pixel's plane (-1: none); without it
// every pixel is plane 0. `out` holds planes x cw x ch bytes. False when
// memory is short.
bool segment_box_filter(const uint8_t* alpha, const int8_t* plane, int32_t sw, int32_t sh, int32_t cw, int32_t ch,
                        int32_t planes, uint8_t* out);
