// The paper rectangle of a KML skin: whether it fits the calculator picture.
#pragma once
#include <cstdint>

struct kml_skin_t;

// True when the skin has no paper rectangle, or when it lies inside a
// picture of width x height (and, with check_overlaps, touches neither the
// display, any button nor any slide switch).
bool paper_rect_valid(const kml_skin_t* skin, int32_t width, int32_t height, bool check_overlaps);

// Two rectangles given by position and size overlap; false when the second
// one is empty.
bool rect_intersects(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2);
