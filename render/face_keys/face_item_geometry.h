// Geometry of laid-out face items that the keyboard hints and the model
// keys share: item boxes, key targets, the keyboard's box and the key an
// item belongs to.
#pragma once
#include <cstdint>

#include "skins/face/face_layout.h"

// An item that lies in the keyboard area but belongs to no key.
enum { FACE_KEYBOARD_LABEL = 96 };

struct face_box_t {
  double x0, y0, x1, y1;
};

// A rect, ellipse or line spans its (normalised) box, a path its command
// points after its scale and offset, a text its anchor point.
face_box_t face_layout_item_box(const face_layout_item_t* item);
// The same, but a text spans its anchor point +- half its size vertically.
face_box_t face_layout_item_text_box(const face_layout_item_t* item);
// The key's cover when it has a size, else its rectangle.
face_px_rect_t face_layout_key_target(const face_layout_t* layout, int32_t key);
// The union of all key targets.
face_px_rect_t face_layout_keyboard_box(const face_layout_t* layout);
bool box_within(const face_box_t& box, const face_px_rect_t& rect, double margin);
// The first key whose target (grown by 0.5 pixel for a text, 1.5 for other
// items) holds the item's text box; else -1 for switch artwork, tagged
// items and items outside the keyboard; else FACE_KEYBOARD_LABEL for a
// small one, -1 for a large one.
int32_t face_layout_item_key(const face_layout_t* layout, const face_px_rect_t& keyboard,
                             const face_layout_item_t* item);
// face_layout_item_key, and for a text of a uniform anchor that found no key
// the vote of the items that share its anchor point, switch condition and
// key condition: the first real key wins, FACE_KEYBOARD_LABEL only when no
// key is found.
int32_t face_layout_item_key_grouped(const face_layout_t* layout, const face_px_rect_t& keyboard, uint64_t item);
