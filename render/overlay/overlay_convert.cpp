// Overlay items as face items in pixels, and the item list that keeps
// their texts and path points.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/overlay/overlay_items.h"
#include "render/render_alloc.h"

namespace {

// A linear search in which the first match wins. The index it gives serves both key_codes and
// keys, which run in parallel.
int32_t key_index(const face_layout_t* L, uint32_t code) {
  for (int32_t k = 0; k < L->key_count; k++)
    if (L->key_codes[k] == int32_t(code)) return k;
  return -1;
}

// The key's height unit for sizes: its height, or 0.85 x its width for a
// tall key.
bool key_units(const face_layout_t* L, uint32_t code, double* kw, double* kh) {
  // A 20 x 40 key counts as tall, since 40 > 30, so kh is 17. A 20 x 28 key keeps kh = 28. This is
  // the same unit overlay_point_to_pixels uses for heights on tall keys, so sizes and positions
  // agree.
  const int32_t k = key_index(L, code);
  if (k < 0) return false;
  const face_px_rect_t& r = L->keys[k];
  *kw = r.w;
  *kh = r.h > 1.5 * r.w ? 0.85 * r.w : r.h;
  return true;
}

}  // namespace

void overlay_list_add(overlay_item_list_t* list, const face_layout_item_t& item, const std::string* text,
                      std::vector<face_path_cmd_t>* path) {
  // Indices are stored rather than pointers, because the vectors may move their contents as they
  // grow. The item's own text and cmds pointers are set in overlay_list_install.
  list->items.push_back(item);
  const size_t at = list->items.size() - 1;
  if (text) {
    list->texts.push_back(*text);
    list->text_of.push_back({at, list->texts.size() - 1});
  }
  if (path) {
    // The commands are moved out, so the caller must not count on its vector's contents
    // afterwards. The text above is copied.
    list->paths.push_back(std::move(*path));
    list->path_of.push_back({at, list->paths.size() - 1});
  }
}

bool overlay_list_install(overlay_item_list_t* list, face_layout_t* L) {
  // The size is summed first so that items, path points and texts fit one block. Each text counts
  // one byte more for its terminator.
  size_t bytes = list->items.size() * sizeof(face_layout_item_t);
  for (const std::vector<face_path_cmd_t>& p : list->paths) bytes += p.size() * sizeof(face_path_cmd_t);
  for (const std::string& t : list->texts) bytes += t.size() + 1;
  // An empty list still asks for one byte, so a null result can mean failure alone. Until this
  // succeeds the layout is untouched.
  char* block = static_cast<char*>(render_alloc(bytes ? bytes : 1, 1));
  if (!block) return false;
  face_layout_item_t* items = reinterpret_cast<face_layout_item_t*>(block);
  if (!list->items.empty()) memcpy(items, list->items.data(), list->items.size() * sizeof(face_layout_item_t));
  char* at = block + list->items.size() * sizeof(face_layout_item_t);
  // Points go before texts: a text can end at an odd byte, which would leave points placed after
  // it misaligned.
  for (const auto& [item, path] : list->path_of) {
    const std::vector<face_path_cmd_t>& p = list->paths[path];
    memcpy(at, p.data(), p.size() * sizeof(face_path_cmd_t));
    // Items without an entry in path_of or text_of keep the pointers they were copied with.
    items[item].cmds = reinterpret_cast<const face_path_cmd_t*>(at);
    items[item].cmd_count = int32_t(p.size());
    at += p.size() * sizeof(face_path_cmd_t);
  }
  for (const auto& [item, text] : list->text_of) {
    const std::string& t = list->texts[text];
    memcpy(at, t.c_str(), t.size() + 1);
    items[item].text = at;
    at += t.size() + 1;
  }
  // The old array goes last, once the new block is complete. The list's indices stay valid for the
  // new array, and callers use text_of and band positions that way.
  free(L->items);
  L->items = items;
  L->item_count = list->items.size();
  return true;
}

// Appends one item on success and nothing on failure, so a caller can take list->items.size()
// beforehand as the new item's index. The map must not be null when item.a is a board point, as
// its scales are read before the point is checked.
bool overlay_item_to_face_item(const overlay_item_t& item, const face_layout_t* L, const overlay_board_map_t* map,
                               overlay_item_list_t* list) {
  const bool board = item.a.board != 0;
  const double S = L->overlay_scale > 0 ? L->overlay_scale : L->s;
  // Radii and rect strokes have one size for both axes, so a board uses the geometric mean: sx = 2
  // and sy = 8 give 4.
  const double c = board ? std::sqrt(map->sx * map->sy) : S;
  face_layout_item_t f{};
  f.fill = item.fill;
  f.stroke = item.stroke;
  // The points are already in pixels. A factor of 0 would collapse the path, because
  // face_path_point multiplies by it.
  f.path_sx = f.path_sy = 1;
  switch (item.kind) {
    case OVERLAY_ITEM_TEXT: {
      if (!overlay_point_to_pixels(L, map, item.a, &f.x, &f.y, &f.baseline)) return false;
      f.kind = FACE_ITEM_TEXT;
      // text_size carries the horizontal scale and text_yscale brings the height back. With size
      // 10, xscale 0.8, sx 2 and sy 2.2, text_size is 16 and yscale 1.375, so the height is 22,
      // which is 10 x sy. xscale must not be 0.
      const double yscale = board ? map->sy / (item.xscale * map->sx) : 1 / item.xscale;
      f.text_size = board ? item.text_size * item.xscale * map->sx : item.text_size * S * item.xscale;
      f.text_yscale = yscale == 1 ? 0 : yscale;
      f.align = int32_t(item.align);
      f.weight = int32_t(item.weight);
      overlay_list_add(list, f, &item.text, nullptr);
      return true;
    }
    case OVERLAY_ITEM_RECT: {
      if (!overlay_point_to_pixels(L, map, item.a, &f.x, &f.y, nullptr)) return false;
      f.kind = FACE_ITEM_RECT;
      // A second point that names no key, board or wordmark counts as absent. The size then comes
      // from item.w and item.h, in board units or in key units.
      if (item.b.key || item.b.board || item.b.wordmark) {
        double x2 = 0, y2 = 0;
        if (!overlay_point_to_pixels(L, map, item.b, &x2, &y2, nullptr)) return false;
        f.w = x2 - f.x;
        f.h = y2 - f.y;
      } else if (board) {
        f.w = item.w * map->sx;
        f.h = item.h * map->sy;
      } else {
        double kw = 0, kh = 0;
        if (!key_units(L, item.a.key, &kw, &kh)) return false;
        f.w = item.w * kw;
        f.h = item.h * kh;
      }
      // The second corner may lie left of or above the first, so the origin moves and the size
      // turns positive: x = 50 with w = -20 becomes x = 30, w = 20.
      if (f.w < 0) f.x += f.w, f.w = -f.w;
      if (f.h < 0) f.y += f.h, f.h = -f.h;
      f.radius = item.radius * c;
      f.width = item.stroke_width * c;
      overlay_list_add(list, f, nullptr, nullptr);
      return true;
    }
    case OVERLAY_ITEM_LINE: {
      double x2 = 0, y2 = 0;
      if (!overlay_point_to_pixels(L, map, item.a, &f.x, &f.y, nullptr) ||
          !overlay_point_to_pixels(L, map, item.b, &x2, &y2, nullptr))
        return false;
      f.kind = FACE_ITEM_LINE;
      // The signed differences stay as they are, since making both positive would change the slope
      // of a line that rises or runs left.
      f.w = x2 - f.x;
      f.h = y2 - f.y;
      f.width = item.stroke_width * (board ? std::min(map->sx, map->sy) : c);
      f.stroke = 0;
      overlay_list_add(list, f, nullptr, nullptr);
      return true;
    }
    case OVERLAY_ITEM_PATH: {
      std::vector<face_path_cmd_t> cmds;
      for (const overlay_path_segment_t& s : item.segments) {
        face_path_cmd_t cmd{};
        double px[3] = {}, py[3] = {};
        // The end point is the last one read and the control points come before it: 'Q' has p[0]
        // as control and p[1] as end, 'C' has two controls and then the end. One point that cannot
        // be placed drops the whole path.
        const int points = s.command == 'Q' ? 2 : s.command == 'C' ? 3 : s.command == 'Z' ? 0 : 1;
        for (int k = 0; k < points; k++)
          if (!overlay_point_to_pixels(L, map, s.p[k], &px[k], &py[k], nullptr)) return false;
        // A close adds no command. face_path_span_at joins the last point to the first by itself.
        if (s.command == 'Z') continue;
        cmd.kind = s.command == 'M' ? FACE_PATH_MOVE : s.command == 'L' ? FACE_PATH_LINE
                   : s.command == 'Q'                 ? FACE_PATH_QUAD
                                                      : FACE_PATH_CUBIC;
        cmd.x = px[points - 1];
        cmd.y = py[points - 1];
        if (points >= 2) cmd.c1x = px[0], cmd.c1y = py[0];
        if (points == 3) cmd.c2x = px[1], cmd.c2y = py[1];
        cmds.push_back(cmd);
      }
      if (cmds.empty()) return false;
      f.kind = FACE_ITEM_PATH;
      overlay_list_add(list, f, nullptr, &cmds);
      return true;
    }
    default: return false;
  }
}
