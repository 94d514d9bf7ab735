// Drawing the card of the calculator face into the main window: the plan
// of instance/card_face.h carried out with GDI, and the card's text form.
#pragma once
#include <windows.h>

#include <cstdint>

#include "instance/card_face.h"

struct calc_t;

// The header of a 32-bit top-down bitmap of w x h pixels.
BITMAPINFO card_bitmap_info(int32_t w, int32_t h);
// Called after the face was drawn into face rectangle F of the window.
void card_face_paint(HDC dc, calc_t* calc, const RECT& face);
// The text form in band rectangle R (band layout in picture pixels).
void card_face_text(HDC dc, const calc_t* calc, const card_window_rect_t& R, const card_window_rect_t& F,
                    const card_band_layout_t& layout);
// Intersects the clip region with the card outline placed in the rectangle.
void card_face_clip_outline(HDC dc, const card_window_rect_t& r, bool hp65, uint32_t clipped);
