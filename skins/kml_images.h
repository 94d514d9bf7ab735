// The pictures of a bitmap skin, loaded from beside its KML file and
// assembled: the base picture with the overlay and button pictures
// composited, the segment picture, the annunciator picture and the
// pictures of the slide-switch positions. The calculator window owns one set.
#pragma once
#include <cstddef>
#include <cstdint>

#include "skins/kml_skin.h"

struct kml_picture_t {
  uint32_t* pixels;  // 0xAARRGGBB, top-down rows; none when absent
  int32_t width, height;
};

enum { KML_SWITCH_PICTURES = KML_SWITCHES * KML_SWITCH_POSITIONS };

struct kml_image_set_t {
  kml_picture_t base;
  kml_picture_t segments;
  kml_picture_t annunciators;
  kml_picture_t switch_positions[KML_SWITCH_PICTURES];  // switch * 4 + position
};

// Loads the pictures into an empty set; button sizes of 0, switch sizes and
// a missing orientation are completed in the skin from the pictures. Stops at
// the first failure with false, and then says why in `why` when given (the
// picture's file and what is wrong with it); what was loaded stays in the set.
bool kml_load_images(kml_image_set_t* images, kml_skin_t* skin, const char* kml_path, char* why = nullptr,
                     size_t why_size = 0);
// Frees every picture and empties the set.
void kml_image_set_free(kml_image_set_t* images);
