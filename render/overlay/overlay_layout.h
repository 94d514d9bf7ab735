// Laying a keyboard overlay onto a laid-out face: hiding the legends it
// replaces, recolouring the frame and panel, placing its items among the
// face's items, its ring name, fitting HP-41 legends, and for a board
// drawing the board and moving the keys onto its buttons. Nothing is drawn
// here; the rasteriser draws the rewritten item list.
#pragma once
#include <cstdint>

#include "render/face_keys/face_item_geometry.h"
#include "skins/face/face.h"
#include "skins/face/face_layout.h"
#include "skins/overlay/overlay.h"

// Where the board lies in pixels, and the wordmark's box.
struct overlay_board_map_t {
  bool has_wordmark;
  face_box_t wordmark;
  bool has_board;
  double u, v, sx, sy;
};

// Lays the overlay onto the layout's items; false, with the layout as it
// was, when the face cannot take it (no frame or panel, an empty board
// area) or memory runs out. An hp75 overlay on a layout without keys
// changes nothing.
bool overlay_layout(const overlay_t* overlay, const face_t* face, face_layout_t* layout);
bool overlay_layout_items(const overlay_t* overlay, const face_t* face, face_layout_t* layout);
// The colour an overlay colour stands for on this face.
uint32_t overlay_resolve_face_color(const overlay_t* overlay, const face_t* face, const face_layout_t* layout,
                                    uint32_t color, uint32_t reference);

// Where a board lies over the face's panel (or frame): scaled to the area
// and centred, shrunk by 0.995 while its content leaves the panel paths.
// The number of placements tried (at most 200), 0 when the face has no
// frame or panel or the area is empty.
int32_t overlay_board_place(const overlay_t* overlay, const face_layout_t* layout, overlay_board_map_t* map,
                            face_box_t* area, face_box_t* frames);

// Placement of points and items (false: the item is left out).
bool overlay_point_to_pixels(const face_layout_t* layout, const overlay_board_map_t* map, const overlay_point_t& point,
                             double* x, double* y, int32_t* baseline);

// Visibility rules.
bool overlay_key_relabelled(const overlay_t* overlay, uint32_t key);
bool overlay_hides_face_item(const overlay_t* overlay, const face_layout_t* layout, const face_layout_item_t* item);
bool overlay_item_hidden(const overlay_t* overlay, const face_layout_t* layout, const overlay_item_t& item);
// The key a legend-tagged text labels: of the keys whose span holds the
// text's x and whose top lies below it, the highest; 0 for none.
int32_t face_legend_key(const face_layout_t* layout, const face_layout_item_t* item);
bool face_has_key_legend(const face_layout_t* layout, int32_t key);

// Geometry of laid-out items.
face_box_t face_item_bounds(const face_layout_item_t* item);
void face_path_point(const face_layout_item_t* item, int32_t n, double* x, double* y);
// Least and greatest x where the closed polygon of a path's points crosses
// the line y; false when it does not (or has at most two points).
bool face_path_span_at(const face_layout_item_t* item, double y, double* x0, double* x1);

uint32_t color_darken(uint32_t color);
bool rect_center_inside(const face_px_rect_t& rect, const face_box_t& box);

// The font that draws an overlay text: none when the face's own font of the
// weight has the glyphs; for an HP-41 overlay else the built-in Heros font
// of the weight; *ok false when neither serves.
struct font_ref_t keyboard_font_for_text(const overlay_t* overlay, const face_t* face, int32_t weight,
                                         const char* text, bool* ok);
// Every text and the ring of the overlay has a font; false with the message.
bool overlay_fonts_check(const overlay_t* overlay, const face_t* face, char* msg, size_t msg_size);
