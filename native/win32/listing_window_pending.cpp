// The listing text window is not built yet: nothing is shown.
#include "native/win32/listing_window_win32.h"

HWND listing_window_show(HWND, const char*, const char*, int, int, int, int) { return nullptr; }
