// The item list an overlay layout builds: face items copied or made, with
// the texts and path points they own, packed into one block that the
// layout frees as its item array.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/overlay/overlay_layout.h"

struct overlay_item_list_t {
  std::vector<face_layout_item_t> items;
  std::vector<std::string> texts;
  std::vector<std::vector<face_path_cmd_t>> paths;
  std::vector<std::pair<size_t, size_t>> text_of;  // item index, text index
  std::vector<std::pair<size_t, size_t>> path_of;  // item index, path index
};

// Appends an item whose text (and path) the list keeps.
void overlay_list_add(overlay_item_list_t* list, const face_layout_item_t& item, const std::string* text,
                      std::vector<face_path_cmd_t>* path);
// Replaces the layout's items by the list's; false without memory.
bool overlay_list_install(overlay_item_list_t* list, face_layout_t* layout);

// Converts one overlay item (c: the scale of its sizes); false when a point
// cannot be placed, the item then left out.
bool overlay_item_to_face_item(const overlay_item_t& item, const face_layout_t* layout, const overlay_board_map_t* map,
                               overlay_item_list_t* list);

// The legend-mode ring name and the HP-41 legend fitting.
struct overlay_ring_result_t {
  bool band_found;
  int32_t band_item;  // the frame rect or path whose left edge moved
  double old_left, new_left, top, bottom, gap;
};
// Lays the ring name out (nothing without a wordmark box and a band) and
// tells where the band's left edge goes; the band itself is not changed.
bool overlay_ring_layout(const overlay_t* overlay, const face_t* face, const face_layout_t* layout,
                         const overlay_board_map_t* map, overlay_item_list_t* ring_items, overlay_ring_result_t* out);
// Moves a band's left edge (a rect's x, or a path's points on the old edge
// in cmds, the band's own copy of its points).
void overlay_ring_band_apply(face_layout_item_t* band, face_path_cmd_t* cmds, double old_left, double new_left);

struct overlay_legend_t {
  size_t item;  // index in the layout's items
  const overlay_item_t* source;
  face_box_t ink;  // relative to the anchor, at scale 1
  double scale, min_scale;
  int32_t anchor_mode;  // 0 none, 1 bottom, 2 top
  double anchor_y;
  bool paired;
  double shift;
};
void overlay_fit_legends_hp41(const face_t* face, face_layout_t* layout, std::vector<overlay_legend_t>* legends,
                              const face_layout_item_t* frame_path, const face_box_t* frame_box,
                              const std::vector<face_box_t>& obstacles);
