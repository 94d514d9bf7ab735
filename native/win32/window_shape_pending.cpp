// The window shaping comes with the shell's theming; until then the window
// keeps the shape Windows gives it.
#include "native/win32/window_shape_seam.h"

void window_shape_apply(HWND) {}
