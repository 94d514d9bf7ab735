// A rectangle in pixels: corner and size (kept with the pixel helpers, below
// the skins, so that layout code can take and give rectangles too).
#pragma once
#include "image/pixels/pixel_rect.h"
