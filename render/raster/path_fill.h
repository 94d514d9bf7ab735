// Compact path data: command bytes with signed 16-bit coordinates in 1/64
// of a unit, filled through the polygon scan converter.
#pragma once
#include <cstddef>
#include <cstdint>

enum path_command_t : uint8_t {
  path_move = 0,   // one point
  path_line = 1,   // one point
  path_cubic = 2,  // two control points and the end
  path_close = 3,  // edge back to the subpath's start
};

// Fills the path (coordinates x scale / 64 + offset) in the colour. False for
// an unknown command, too few coordinates (coordinate_count values in all)
// or when memory runs out; nothing is drawn then.
bool path_fill(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* commands, size_t count,
               const int16_t* coordinates, size_t coordinate_count, double scale, double ox, double oy, uint32_t color,
               bool even_odd);
