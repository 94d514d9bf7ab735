// Compositing straight-alpha ARGB pictures (0xAARRGGBB, top-down rows).
#pragma once
#include <cstdint>

// Composites src over dst at (x, y) with the Porter-Duff over rule; pixels
// that fall outside dst are skipped. Returns the number of source rows that
// touched dst.
int composite_argb_over(uint32_t* dst, int32_t dst_width, int32_t dst_height, const uint32_t* src, int32_t src_width,
                        int32_t src_height, int32_t x, int32_t y);

// One pixel of the over rule.
uint32_t argb_over(uint32_t dst, uint32_t src);
