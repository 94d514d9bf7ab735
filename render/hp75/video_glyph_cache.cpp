// Outline glyphs of the Large Screen: the three built-in monospaced fonts
// drawn centred in a character cell, kept in a cache of coverage masks by
// font, code point and cell size.
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "render/hp75/video_grid.h"
#include "render/text/font_engine.h"

extern const unsigned char vl_terminal_font_terminal_inconsolata[];
extern const size_t vl_terminal_font_terminal_inconsolata_size;
extern const unsigned char vl_terminal_font_terminal_jetbrains_mono[];
extern const size_t vl_terminal_font_terminal_jetbrains_mono_size;
extern const unsigned char vl_terminal_font_terminal_vantrel_code[];
extern const size_t vl_terminal_font_terminal_vantrel_code_size;

namespace {

// Callers number the outline fonts 2 to 4; FIRST_OUTLINE turns that into an index 0 to 2 of the
// fonts array. The table is flushed once more than 767 of its 1024 slots are taken, so a probe can
// always reach an empty slot.
enum { SLOTS = 1024, FILL_LIMIT = 767, OUTLINE_FONTS = 3, FIRST_OUTLINE = 2, CELL_MAX = 4096 };

struct outline_font_t {
  font_info_t info;
  float advance = 0, ascent = 0, descent = 0;  // of 'M', from hhea, font units
  bool usable = false;
};

struct slot_t {
  int16_t font = -1;  // -1 empty
  int32_t code = 0;
  uint16_t w = 0, h = 0;
  // A taken slot without a mask remembers a failure, so the same request is answered without
  // trying the fonts again.
  std::unique_ptr<uint8_t[]> mask;  // none: the glyph cannot be drawn
};

struct cache_t {
  outline_font_t fonts[OUTLINE_FONTS];
  slot_t slots[SLOTS];
  int32_t count = 0;
  bool ready = false;
};

// Guards cache_store and everything it points to; the two public functions take it, the helpers
// rely on it being held.
std::atomic<int> lock_word{0};
cache_t* cache_store = nullptr;

void init_font(outline_font_t* f, const unsigned char* data, size_t size) {
  // A font that fails here keeps usable false, and glyph_draw then passes over it.
  if (!font_validate_and_init(&f->info, data, size)) return;
  int advance = 0, bearing = 0, ascent = 0, descent = 0, gap = 0;
  stbtt_GetCodepointHMetrics(&f->info.tt, 'M', &advance, &bearing);
  stbtt_GetFontVMetrics(&f->info.tt, &ascent, &descent, &gap);
  f->advance = (float)advance;
  f->ascent = (float)ascent;
  f->descent = (float)descent;
  f->usable = descent < ascent && advance > 0;
}

// Built on the first request; if the allocation fails, the next request tries again.
cache_t* cache() {
  if (!cache_store) {
    cache_store = new (std::nothrow) cache_t;
    if (!cache_store) return nullptr;
    init_font(&cache_store->fonts[0], vl_terminal_font_terminal_inconsolata,
              vl_terminal_font_terminal_inconsolata_size);
    init_font(&cache_store->fonts[1], vl_terminal_font_terminal_jetbrains_mono,
              vl_terminal_font_terminal_jetbrains_mono_size);
    init_font(&cache_store->fonts[2], vl_terminal_font_terminal_vantrel_code,
              vl_terminal_font_terminal_vantrel_code_size);
  }
  return cache_store;
}

// Empties the whole table at once. Clearing single slots would cut the probe chains that lookup
// follows.
void flush(cache_t* c) {
  for (slot_t& s : c->slots) {
    s.font = -1;
    s.mask.reset();
  }
  c->count = 0;
}

// The mask keeps the low 10 bits, which works only while SLOTS is a power of two; the products
// wrap as unsigned numbers.
uint32_t slot_hash(int32_t font, uint32_t code, int32_t w, int32_t h) {
  return ((code * 0x9E3779B1u) ^ ((uint32_t)h * 0x1EEFu) ^ ((uint32_t)w * 0x3D1u) ^ ((uint32_t)font * 0x9E37u)) &
         (SLOTS - 1);
}

// One glyph of an outline font (0-2) centred as an 'M' would be.
bool glyph_draw(const outline_font_t* f, uint32_t code, int32_t w, int32_t h, uint8_t* mask) {
  if (!f->usable) return false;
  const stbtt_fontinfo* tt = &f->info.tt;
  int glyph = stbtt_FindGlyphIndex(tt, (int)code);
  // Index 0 means the font lacks the character; failing here lets draw_any try another font.
  if (glyph == 0) return false;
  float height = f->ascent - f->descent;
  // The smaller scale makes the 'M' advance and the line height both fit. With advance 500, ascent
  // 800, descent -200 and a 10 x 16 cell, s is min(0.02, 0.016) = 0.016; the advance takes 8
  // pixels, so origin_x is 1 and the baseline is row 12.
  float s = std::fmin((float)w / f->advance, (float)h / height);
  int32_t origin_x = (int32_t)std::floor((w - f->advance * s) / 2);
  int32_t baseline = (int32_t)std::floor((h - height * s) / 2 + f->ascent * s);
  memset(mask, 0, (size_t)w * (size_t)h);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(tt, glyph, s, s, &x0, &y0, &x1, &y1);
  int bw = x1 - x0, bh = y1 - y0;
  // A glyph without ink, such as a space, succeeds with the cleared mask.
  if (bw <= 0 || bh <= 0) return true;
  std::unique_ptr<uint8_t[]> bitmap(new (std::nothrow) uint8_t[(size_t)bw * (size_t)bh]);
  if (!bitmap) return false;
  stbtt_MakeGlyphBitmap(tt, bitmap.get(), bw, bh, bw, s, s, glyph);
  for (int r = 0; r < bh; r++) {
    int32_t y = baseline + y0 + r;
    // A glyph may reach beyond the 'M' box, so rows and columns outside the cell are cut off.
    if (y < 0 || y >= h) continue;
    for (int k = 0; k < bw; k++) {
      int32_t x = origin_x + x0 + k;
      if (x >= 0 && x < w) mask[y * w + x] = bitmap[r * bw + k];
    }
  }
  return true;
}

// The requested outline font, then the others in the order 1, 2, 0.
bool draw_any(cache_t* c, int32_t outline, uint32_t code, int32_t w, int32_t h, uint8_t* mask) {
  if (glyph_draw(&c->fonts[outline], code, w, h, mask)) return true;
  for (int32_t other : {1, 2, 0})
    if (other != outline && glyph_draw(&c->fonts[other], code, w, h, mask)) return true;
  return false;
}

// Probes linearly from the hash, copies a hit into the mask, and otherwise draws the glyph and
// stores a copy for later calls.
bool lookup(int32_t font, uint32_t code, int32_t w, int32_t h, uint8_t* mask) {
  cache_t* c = cache();
  if (!c) return false;
  const size_t size = (size_t)w * (size_t)h;
  uint32_t start = slot_hash(font, code, w, h);
  for (uint32_t k = 0; k < SLOTS; k++) {
    slot_t& s = c->slots[(start + k) & (SLOTS - 1)];
    // Slots are only ever emptied all together, so the first empty one proves the glyph is not
    // stored.
    if (s.font < 0) break;
    if (s.font == font && s.code == (int32_t)code && s.w == w && s.h == h) {
      if (!s.mask) return false;
      memcpy(mask, s.mask.get(), size);
      return true;
    }
  }
  bool drawn = draw_any(c, font - FIRST_OUTLINE, code, w, h, mask);
  // The flush precedes the search for a free slot; start depends only on the key and stays valid.
  if (c->count > FILL_LIMIT) flush(c);
  for (uint32_t k = 0; k < SLOTS; k++) {
    slot_t& s = c->slots[(start + k) & (SLOTS - 1)];
    if (s.font >= 0) continue;
    std::unique_ptr<uint8_t[]> copy;
    if (drawn) {
      copy.reset(new (std::nothrow) uint8_t[size]);
      // Without memory for the copy the slot stays empty, since a null mask would record a
      // failure; the caller still gets the drawn mask.
      if (!copy) break;
      memcpy(copy.get(), mask, size);
    }
    s.font = (int16_t)font;
    s.code = (int32_t)code;
    s.w = (uint16_t)w;
    s.h = (uint16_t)h;
    s.mask = std::move(copy);
    c->count++;
    break;
  }
  return drawn;
}

// Holds the lock for its scope, so each return path releases it; the acquire and release order
// makes one holder's cache changes visible to the next.
struct spin_guard_t {
  spin_guard_t() {
    while (lock_word.exchange(1, std::memory_order_acquire) != 0) {
    }
  }
  ~spin_guard_t() { lock_word.store(0, std::memory_order_release); }
};

}  // namespace

bool video_glyph_render(int32_t font, uint32_t code, int32_t width, int32_t height, uint8_t* mask) {
  if (font < FIRST_OUTLINE || font >= FIRST_OUTLINE + OUTLINE_FONTS || !mask) return false;
  // The upper bound also keeps both sizes within the 16-bit fields of a slot.
  if (width < 1 || width > CELL_MAX || height < 1 || height > CELL_MAX) return false;
  spin_guard_t guard;
  return lookup(font, code, width, height, mask);
}

int32_t video_glyph_cache_count() {
  spin_guard_t guard;
  return cache_store ? cache_store->count : 0;
}
