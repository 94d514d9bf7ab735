// Where the back-label window opens: the model's saved rectangle when it is
// still usable, else a place beside the main window.
#pragma once
#include <cstddef>
#include <cstdint>

enum { BACK_LABEL_MIN_WIDTH = 180, BACK_LABEL_MIN_HEIGHT = 120, BACK_LABEL_SAVED_MAX = 95 };

struct place_rect_t {
  int32_t left, top, right, bottom;
};

// The saved value (its bytes with the terminating zero): 2 to 95 bytes
// holding four decimal numbers "left top right bottom".
bool back_label_saved_parse(const char* text, size_t bytes, place_rect_t* out);
// The value text of a rectangle.
void back_label_saved_format(const place_rect_t* r, char* out, size_t cap);
// A saved rectangle is used when it lies on a monitor (work area `work`), is
// at least 180 x 120 and overlaps the work area by at least 96 x 32 pixels.
bool back_label_saved_usable(const place_rect_t* saved, const place_rect_t* work);
// The default place for a picture of natural size w x h beside the main
// window on its monitor's work area, for a window whose frame adds
// frame_w x frame_h to its client; false when no client of at least 1 x 1
// fits.
bool back_label_default_place(int32_t w, int32_t h, const place_rect_t* main_window, const place_rect_t* work,
                              int32_t frame_w, int32_t frame_h, place_rect_t* out);
