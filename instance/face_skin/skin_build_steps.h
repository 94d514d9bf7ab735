// Steps of the skin build that have a file of their own.
#pragma once
#include <cstdint>

#include "instance/face_skin/skin_build.h"

// The segment map, cell mask and atlas of the build's digit cell. A cell
// whose lit columns span at least its pitch is narrowed one pixel at a time
// while it is wider than the laid-out cell (laid_x, laid_w); back at that
// width the pitch becomes 0. False when no atlas can be made.
bool skin_build_segments(const face_t* face, skin_build_t* build, int32_t laid_x, int32_t laid_w);
