/*
 * Turns the picture names of a parsed skin into pixels ready to draw. kml_load_images builds the
 * base first: load, crop, overlay, then buttons on top. A skin without an annunciator picture gets
 * one cut from that finished base, so the order of the steps shows in the result. Sizes and
 * orientation left open in the skin are filled in along the way, and the paper check comes last,
 * once they are known.
 */
#include "skins/kml_images.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/util/diagnostics.h"
#include "core/util/platform_file.h"
#include "image/deflate/byte_buffer.h"
#include "image/pixels/argb_composite.h"
#include "image/png/png_file.h"
#include "skins/paper_rect.h"
#include "skins/skin_image_name.h"

namespace {

// png_free releases any block of the C library's heap, so it also serves the
// cropped and copied pictures made here.
void picture_free(kml_picture_t* picture) {
  png_free(picture->pixels);
  *picture = {nullptr, 0, 0};
}

// Where the pictures come from and where a failure says why.
struct picture_source_t {
  const char* kml_path;
  char* why;  // none, or why_size bytes
  size_t why_size;
};

void say(const picture_source_t* source, const char* format, const char* a, const char* b = "") {
  // b is passed even when the format has a single %s, as snprintf ignores spare arguments; a text
  // longer than why_size is cut short.
  if (source->why != nullptr && source->why_size > 0) snprintf(source->why, source->why_size, format, a, b);
}

// Why the picture `name` beside the skin could not be loaded.
void say_picture_failure(const picture_source_t* source, const char* name, const char* role) {
  if (name == nullptr) {
    say(source, "%s: the skin names no %s picture.", source->kml_path, role);
    return;
  }
  // The tests follow the order of picture_load, so the text names the step that stopped it; an
  // unreadable file is what remains when the others pass.
  if (skin_image_name_check(name) != SKIN_IMAGE_NAME_OK) {
    say(source, "%s: the picture name \"%s\" is not a plain file name in the skin's folder.", source->kml_path,
        name);
    return;
  }
  std::string path;
  if (!png_path_beside(source->kml_path, name, &path)) {
    say(source, "%s: the path of the picture \"%s\" is too long.", source->kml_path, name);
  } else if (platform_path_kind(path.c_str()) == PLATFORM_PATH_NONE) {
    say(source, "%s: the picture is missing.", path.c_str());
  } else {
    say(source, "%s: the picture is not a readable PNG file of at most 16 MiB and 4096 pixels a side.",
        path.c_str());
  }
}

// A picture named by the skin, read from the skin's own folder only.
bool picture_load(kml_picture_t* picture, const picture_source_t* source, const char* name,
                  const char* role = "") {
  // The slot must be zeroed or hold an earlier picture, which is released here; after a failed
  // load it is empty.
  picture_free(picture);
  uint32_t width = 0, height = 0;
  uint32_t* pixels = nullptr;
  if (name != nullptr && skin_image_name_check(name) == SKIN_IMAGE_NAME_OK)
    pixels = png_load_beside(source->kml_path, name, &width, &height);
  if (pixels == nullptr) {
    say_picture_failure(source, name, role);
    return false;
  }
  *picture = {pixels, int32_t(width), int32_t(height)};
  return true;
}

// A copy of the w x h rectangle at (x, y); pixels outside the source stay 0.
kml_picture_t picture_region(const kml_picture_t* source, int32_t x, int32_t y, int32_t w, int32_t h) {
  kml_picture_t region{static_cast<uint32_t*>(alloc_zeroed(size_t(w) * size_t(h) * sizeof(uint32_t))), w, h};
  for (int32_t j = 0; j < h; j++) {
    int64_t sy = int64_t(y) + j;
    if (sy < 0 || sy >= source->height) continue;
    for (int32_t i = 0; i < w; i++) {
      // The sum is made in 64 bits so it cannot overflow. With x = -2 and a source 10 wide,
      // columns 0 and 1 of the copy stay 0 and column 2 takes source column 0.
      int64_t sx = int64_t(x) + i;
      if (sx >= 0 && sx < source->width) region.pixels[int64_t(j) * w + i] = source->pixels[sy * source->width + sx];
    }
  }
  return region;
}

bool composite_named(kml_picture_t* base, const picture_source_t* source, const char* name, int32_t x, int32_t y,
                     kml_size_t* size) {
  kml_picture_t picture{};
  if (!picture_load(&picture, source, name)) return false;
  // Each side left at 0 is filled in on its own: a size of 0 x 30 with a 40 x 50 picture becomes
  // 40 x 30. The whole 40 x 50 picture is still handed to the compositing.
  if (size != nullptr && size->w == 0) size->w = picture.width;
  if (size != nullptr && size->h == 0) size->h = picture.height;
  composite_argb_over(base->pixels, base->width, base->height, picture.pixels, picture.width, picture.height, x, y);
  picture_free(&picture);
  return true;
}

bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

}  // namespace

void kml_image_set_free(kml_image_set_t* images) {
  picture_free(&images->base);
  picture_free(&images->segments);
  picture_free(&images->annunciators);
  for (kml_picture_t& picture : images->switch_positions) picture_free(&picture);
}

bool kml_load_images(kml_image_set_t* images, kml_skin_t* skin, const char* kml_path, char* why, size_t why_size) {
  if (why != nullptr && why_size > 0) why[0] = 0;
  const picture_source_t source_record = {kml_path, why, why_size};
  const picture_source_t* source = &source_record;
  kml_picture_t* base = &images->base;
  if (!picture_load(base, source, skin->image, "base")) return false;
  if (kml_background_crop_needed(skin, base->width, base->height)) {
    kml_picture_t cropped = picture_region(base, 0, 0, skin->background_size.w, skin->background_size.h);
    // The old base can go only now, after the copy has been made from it.
    picture_free(base);
    *base = cropped;
  }
  if (skin->overlay_default_image != nullptr &&
      !composite_named(base, source, skin->overlay_default_image, 0, 0, nullptr))
    return false;
  for (int i = 0; i < skin->button_count; i++) {
    kml_button_t* button = skin->buttons[i];
    if (button->image != nullptr &&
        !composite_named(base, source, button->image, button->offset.x, button->offset.y, &button->size))
      return false;
  }

  // A dot matrix needs no segment picture, even when one is named, nor does a skin that names none
  // but has segment offsets. For the rest a missing name makes the load below fail.
  bool no_segment_picture =
      skin->matrix_cols > 0 || (skin->segments_image == nullptr && kml_has_segment_offsets(skin));
  if (!no_segment_picture && !picture_load(&images->segments, source, skin->segments_image, "segment")) return false;

  if (skin->annunciator_image != nullptr) {
    if (!picture_load(&images->annunciators, source, skin->annunciator_image)) return false;
  } else {
    const kml_size_t& size = skin->display_size;
    // The parser lets a size of 0 through, but nothing can be cut out with it here. The upper
    // bound keeps the copy to 4096 x 4096 x 4 bytes, 64 MiB.
    if (!in_range(size.w, 1, 4096) || !in_range(size.h, 1, 4096)) {
      say(source, "%s: the display size must be 1 to 4096 pixels each way.", kml_path);
      return false;
    }
    picture_free(&images->annunciators);
    images->annunciators =
        picture_region(base, skin->display_offset.x, skin->display_offset.y, size.w, size.h);
  }

  for (int s = 0; s < KML_SWITCHES; s++) {
    kml_switch_t* sw = skin->switches[s];
    if (sw == nullptr) continue;
    for (int p = 0; p < KML_SWITCH_POSITIONS; p++) {
      const kml_switch_position_t* position = sw->positions[p];
      if (position == nullptr || position->image == nullptr) continue;
      // With four positions to a switch, switch 1 at position 2 lands in slot 6.
      kml_picture_t* picture = &images->switch_positions[s * KML_SWITCH_POSITIONS + p];
      if (!picture_load(picture, source, position->image)) return false;
      // The switch grows to its widest and its tallest picture: 20 x 10 and 16 x 14 over a
      // declared 0 x 0 give 20 x 14.
      if (sw->size.w < picture->width) sw->size.w = picture->width;
      if (sw->size.h < picture->height) sw->size.h = picture->height;
    }
  }

  // The base is already cropped here, so the shape on show decides; a square one counts as
  // horizontal.
  if (skin->orientation == KML_ORIENTATION_NONE)
    skin->orientation = base->width < base->height ? KML_ORIENTATION_VERTICAL : KML_ORIENTATION_HORIZONTAL;
  bool segments_ready = images->segments.pixels != nullptr || no_segment_picture;
  if (!segments_ready || images->annunciators.pixels == nullptr) {
    say(source, "%s: not enough memory for the skin's pictures.", kml_path);
    return false;
  }
  if (!paper_rect_valid(skin, base->width, base->height, true)) {
    say(source, "%s: the paper rectangle lies outside the picture or overlaps the display, a button or a switch.",
        kml_path);
    return false;
  }
  return true;
}
