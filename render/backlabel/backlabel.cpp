/*
 * Draws a calculator's back label into a newly allocated 32-bit pixel buffer, as a window onto the
 * label scaled by a given factor. Two label designs, one shared by "41c" and "41cv" and one for
 * "41cx", are built here as a list of rectangles, texts and one path and handed to the face
 * renderer. Other models go by name to the artwork module, which supplies both size and drawing.
 * The size query makes the same choice, so it also tells whether a picture exists, and the
 * portrait lookup builds on that.
 */
#include "render/backlabel/backlabel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "render/backlabel/backlabel_artwork.h"
#include "render/face/face_raster.h"
#include "render/fonts/builtin_fonts.h"

namespace {

// Label coordinates below are in this 1200 by 2200 space; the scale is applied only when an item
// is built.
constexpr int32_t HP41_WIDTH = 1200, HP41_HEIGHT = 2200;
constexpr uint32_t HP41_BACKGROUND = 0xFF121212u, ARTWORK_BACKGROUND = 0xFF1A1816u;
constexpr uint32_t GOLD = 0xFFF3AD36u, LIGHT = 0xFFF0F0EBu;

enum label_kind_t { LABEL_NONE, LABEL_41C, LABEL_41CX };

// Matches whole names, so a name with a suffix such as "-portrait" gets LABEL_NONE and is looked
// up as artwork. Null does too.
label_kind_t hp41_label(const char* model) {
  if (!model) return LABEL_NONE;
  if (!strcmp(model, "41c") || !strcmp(model, "41cv")) return LABEL_41C;
  if (!strcmp(model, "41cx")) return LABEL_41CX;
  return LABEL_NONE;
}

// The items of one label, already multiplied by the scale.
struct item_list_t {
  std::unique_ptr<face_layout_item_t[]> items;
  size_t count = 0, capacity = 0;
  // Has no default: set it before adding items, because rect, text and path multiply by it at
  // once.
  double k;
  // Stays set once an allocation fails. Later adds do nothing, so the builder needs no checks and
  // the caller tests it once at the end.
  bool failed = false;

  void add(const face_layout_item_t& it) {
    if (failed) return;
    // Capacity starts at 256 and doubles. The old items are copied before the old array is
    // released by the move.
    if (count == capacity) {
      size_t grown = capacity ? capacity * 2 : 256;
      std::unique_ptr<face_layout_item_t[]> more(new (std::nothrow) face_layout_item_t[grown]);
      if (!more) {
        failed = true;
        return;
      }
      for (size_t i = 0; i < count; i++) more[i] = items[i];
      items = std::move(more);
      capacity = grown;
    }
    items[count++] = it;
  }
  // A rectangle by the centre line of its stroke (width 0: filled).
  void rect(double x, double y, double w, double h, double radius, double stroke, uint32_t color) {
    face_layout_item_t it = {};
    it.kind = FACE_ITEM_RECT;
    // The stroke straddles the given edge: x 40, w 1120 and stroke 8 give an outer box from 36,
    // 1128 wide. With stroke 0 the box is unchanged.
    it.x = (x - stroke / 2) * k, it.y = (y - stroke / 2) * k;
    it.w = (w + stroke) * k, it.h = (h + stroke) * k;
    it.radius = radius * k;
    if (stroke > 0) {
      it.width = stroke * k;
      it.stroke = color;
    } else {
      it.fill = color;
    }
    add(it);
  }
  // Keeps the pointer, not a copy, so the string must outlive rendering; the callers pass
  // literals. The weight also picks the font: zero is regular, anything else bold.
  void text(const char* s, double x, double baseline, double size, uint32_t color, int weight, int align) {
    font_ref_t font = builtin_font_bytes(weight ? builtin_font_heros_bold : builtin_font_heros_regular);
    face_layout_item_t it = {};
    it.kind = FACE_ITEM_TEXT;
    it.x = x * k, it.y = baseline * k;
    it.baseline = 1;
    it.text = s;
    it.text_size = size * k;
    it.text_yscale = 1;
    it.fill = color;
    it.weight = weight;
    it.align = align;
    it.own_font = font.data;
    it.own_font_size = font.length;
    add(it);
  }
  // The commands are borrowed as well. x and y place the path's own origin, and scale enlarges its
  // coordinates about that point.
  void path(const face_path_cmd_t* cmds, int32_t count, double x, double y, double scale, uint32_t color) {
    face_layout_item_t it = {};
    it.kind = FACE_ITEM_PATH;
    it.cmds = cmds;
    it.cmd_count = count;
    it.path_dx = x * k, it.path_dy = y * k;
    it.path_sx = it.path_sy = scale * k;
    it.fill = color;
    add(it);
  }
};

enum { CENTRED = 1, RIGHT = 2, REGULAR = 0, BOLD = 1 };

// The sign above the key in row 3, column 1.
const face_path_cmd_t shift_sign[] = {
    {FACE_PATH_MOVE, -20, 0, 0, 0, 0, 0},  {FACE_PATH_LINE, 19, 0, 0, 0, 0, 0},
    {FACE_PATH_LINE, 19, -5, 0, 0, 0, 0},  {FACE_PATH_LINE, 8, -5, 0, 0, 0, 0},
    {FACE_PATH_QUAD, 1, -18, 7, -12, 0, 0}, {FACE_PATH_LINE, 12, -29, 0, 0, 0, 0},
    {FACE_PATH_LINE, 8, -33, 0, 0, 0, 0},  {FACE_PATH_MOVE, -9, -5, 0, 0, 0, 0},
    {FACE_PATH_LINE, -3, -14, 0, 0, 0, 0}, {FACE_PATH_QUAD, 3, -5, 2, -10, 0, 0},
};

// A null text is not drawn.
struct key_texts_t {
  const char* letter;
  const char* c41;   // the shifted text of the 41C and 41CV
  const char* c41x;  // of the 41CX
};

// Indexed by row and column from zero. The rows with four keys end in an empty entry that the
// drawing loop doesn't reach.
const key_texts_t key_texts[8][5] = {
    {{"A", "a", "a"}, {"B", "b", "b"}, {"C", "c", "c"}, {"D", "d", "d"}, {"E", "e", "e"}},
    {{"F", "Σ", "Σ"}, {"G", "%", "%"}, {"H", "≠", "≠"}, {"I", "<", "<"}, {"J", ">", ">"}},
    {{nullptr, nullptr, nullptr},
     {"K", "APPEND", "⊢"},
     {"L", "ASTO", "INSERT"},
     {"M", "ARCL", "GTO"},
     {"SST", "BST", "REC↑"}},
    {{"N", "↑", "↑"}, {"O", nullptr, nullptr}, {"P", "$", "$"}, {"←", "CLA", "−REC"}, {}},
    {{"Q", "−", "−"}, {"R", "7", "7"}, {"S", "8", "8"}, {"T", "9", "9"}, {}},
    {{"U", "+", "+"}, {"V", "4", "4"}, {"W", "5", "5"}, {"X", "6", "6"}, {}},
    {{"Y", "*", "*"}, {"Z", "1", "1"}, {"=", "2", "2"}, {"?", "3", "3"}, {}},
    {{":", "/", "/"}, {"space", "0", "0"}, {",", ".", "."}, {"R/S", "AVIEW", "+REC↑"}, {}},
};

// Picks the 41C's word-length shifted texts (APPEND, ASTO, ARCL, BST, CLA, AVIEW), which are drawn
// at 36 instead of 54 and in the light colour.
bool small_41c_shift(int r, int c) { return (r == 2 && c >= 1) || (r == 3 && c == 3) || (r == 7 && c == 3); }

void hp41_items(label_kind_t kind, item_list_t* out) {
  const bool cx = kind == LABEL_41CX;
  const uint32_t F = cx ? LIGHT : GOLD;
  out->rect(40, 40, 1120, 2120, 0, 8, F);
  out->rect(90, 40, 1020, 198, 0, 8, F);
  out->text("ALPHA", 1095, 222, 48, F, REGULAR, RIGHT);

  for (double x : {90.0, 640.0}) {
    out->rect(x, 296, 470, 92, 0, 8, F);
    // The filled bar splits the box into two halves: for the left box it covers 312 to 331,
    // leaving centres near 201 and 445, the first two values of top_x.
    out->rect(x + 222, 296, 19, 92, 0, 0, F);
  }
  static const char* const top_41c[4] = {"ON", "USER", "PRGM", "ALPHA"};
  static const char* const top_41cx[4] = {"EXIT", "←1", "1→", "ALPHA"};
  static const double top_x[4] = {201, 445, 751, 995};
  for (int i = 0; i < 4; i++) out->text(cx ? top_41cx[i] : top_41c[i], top_x[i], 364, 63, F, BOLD, CENTRED);
  if (cx) {
    out->text("←12", 445, 285, 54, GOLD, BOLD, CENTRED);
    out->text("12→", 751, 285, 54, GOLD, BOLD, CENTRED);
  }

  for (int r = 0; r < 8; r++) {
    int keys = r <= 2 ? 5 : 4;
    double y = 219.0 * r + 487;
    for (int c = 0; c < keys; c++) {
      // x is the key's centre. Row 3 starts with a key two columns wide: 283.5 is midway between
      // 178 and 389, and its width 383 is the 211 pitch plus 172. Its next key is then at 600, in
      // line with the third column above.
      double x = r <= 2 ? 178 + 211.0 * c : r == 3 ? (c == 0 ? 283.5 : (c + 1) * 211.0 + 178) : 178 + 275.0 * c;
      double w = 172;
      if (r == 3 && c == 0) w = 383;
      if (r == 7 && (c == 1 || c == 3)) w = 246;
      if (cx && r == 2 && c == 4) w = 208;
      // This key alone is filled rather than outlined, and its table entry has no texts.
      if (r == 2 && c == 0)
        out->rect(x - w / 2, y, w, 94, 21, 0, GOLD);
      else
        out->rect(x - w / 2, y, w, 94, 21, 8, F);

      const key_texts_t& t = key_texts[r][c];
      if (r == 3 && c == 1) {
        out->path(shift_sign, (int32_t)(sizeof shift_sign / sizeof shift_sign[0]), x, y - 17, 1.5, GOLD);
      } else if (const char* shifted = cx ? t.c41x : t.c41) {
        // t.c41 and t.c41x differ in length for these keys, so the small size applies to the 41C
        // design only.
        bool small = !cx && small_41c_shift(r, c);
        out->text(shifted, x, y - 17, small ? 36 : 54, small ? LIGHT : GOLD, BOLD, CENTRED);
      }
      if (!t.letter) continue;
      const char* letter = t.letter;
      uint32_t color = F;
      // The table holds one letter column for both designs; the 41CX's differing legends are
      // swapped in here.
      if (cx && !strcmp(letter, "SST")) letter = "REC↓";
      if (cx && !strcmp(letter, "R/S")) letter = "+REC↓";
      if (!cx && (!strcmp(letter, "SST") || !strcmp(letter, "←") || !strcmp(letter, "R/S"))) color = LIGHT;
      out->text(letter, x, y + 71, 66, color, BOLD, CENTRED);
    }
  }
}

// One buffer per thread: a portrait name returned from it is overwritten by that thread's next
// lookup that builds a name.
thread_local char portrait_buffer[BACKLABEL_PORTRAIT_NAME_MAX];

}  // namespace

// Either output may be null. On failure neither is written.
bool backlabel_size(const char* model, int32_t* width, int32_t* height) {
  int32_t w = 0, h = 0;
  if (hp41_label(model) != LABEL_NONE) {
    w = HP41_WIDTH, h = HP41_HEIGHT;
  } else {
    const char* layout = backlabel_layout_name(model);
    if (!layout || !backlabel_artwork_size(layout, &w, &h)) return false;
  }
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

bool backlabel_has_picture(const char* model) { return backlabel_size(model, nullptr, nullptr); }

// Returns the model pointer itself unless a portrait picture exists. The limit of 22 characters
// bounds the built name: 22 plus 9 for "-portrait" is 31, and 32 with the terminator.
const char* backlabel_portrait_name(const char* model, bool want_portrait) {
  if (!want_portrait || !model || backlabel_layout_index(model) < 0 || strlen(model) > 22) return model;
  snprintf(portrait_buffer, sizeof portrait_buffer, "%s-portrait", model);
  return backlabel_has_picture(portrait_buffer) ? portrait_buffer : model;
}

// Compares text, since the lookup answers with the plain name when there is no portrait. A null
// model gives false.
bool backlabel_has_portrait(const char* model) {
  const char* name = backlabel_portrait_name(model, true);
  return name && model && strcmp(name, model) != 0;
}

// The caller owns the result and releases it with free(). Null means a bad scale or size, an
// unknown model, no memory or a failed drawing.
uint32_t* backlabel_render(const char* model, double scale, int32_t x_origin, int32_t y_origin, int32_t width,
                           int32_t height) {
  // Written as a negated range so that a NaN scale is refused too.
  if (!(scale >= 1.0 / 64 && scale <= 16) || width < 1 || height < 1 || width > BACKLABEL_SIDE_MAX ||
      height > BACKLABEL_SIDE_MAX)
    return nullptr;
  int32_t natural_w, natural_h;
  if (!backlabel_size(model, &natural_w, &natural_h)) return nullptr;
  label_kind_t kind = hp41_label(model);
  int32_t max_x = (int32_t)std::ceil(natural_w * scale), max_y = (int32_t)std::ceil(natural_h * scale);
  // Limits the origin to where the window just leaves the label: at scale 0.5 the 1200 wide label
  // ends at 600, so a 100 wide window stays within -100 to 600. Going further would show nothing
  // different.
  x_origin = x_origin < -width ? -width : x_origin > max_x ? max_x : x_origin;
  y_origin = y_origin < -height ? -height : y_origin > max_y ? max_y : y_origin;
  // The cast comes first so that the product is computed in size_t, not in 32 bits.
  uint32_t* pixels = (uint32_t*)malloc((size_t)width * height * 4);
  if (!pixels) return nullptr;
  uint32_t background = kind != LABEL_NONE ? HP41_BACKGROUND : ARTWORK_BACKGROUND;
  // Filled before drawing, because the HP-41 items include no backdrop of their own.
  for (size_t i = 0; i < (size_t)width * height; i++) pixels[i] = background;
  bool ok;
  if (kind != LABEL_NONE) {
    item_list_t list;
    list.k = scale;
    hp41_items(kind, &list);
    face_layout_t layout = {};
    layout.width = natural_w, layout.height = natural_h;
    // The layout borrows the array, so list must stay alive and unchanged until rendering is done.
    layout.items = list.items.get();
    layout.item_count = list.count;
    face_state_t state = face_default_state(&layout);
    face_fonts_t fonts = {};
    face_target_t target = {pixels, 0, 0, width, width, height, nullptr};
    // An incomplete list is never rendered: failed is tested first, and the buffer is freed below.
    ok = !list.failed && face_render_items(&fonts, nullptr, &layout, &state, &target, x_origin, y_origin);
  } else {
    ok = backlabel_artwork_draw(backlabel_layout_name(model), scale, x_origin, y_origin, pixels, width, height);
  }
  if (!ok) {
    free(pixels);
    return nullptr;
  }
  return pixels;
}
