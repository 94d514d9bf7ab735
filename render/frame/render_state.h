// The pictures and painting state of a calculator window (the `render`
// member of calc_t): the skin's pictures, the composed frame and its content
// version, the display atlas and digit geometry, pressed-key pictures and
// the theme background.
#pragma once
#include <cstdint>

#include "render/render_rect.h"
#include "skins/kml_images.h"

struct segment_atlas_t;
struct dm_cache_t;
struct face_t;
struct face_layout_t;

enum { RENDER_BUTTON_SLOTS = 256 };

struct render_state_t {
  // The skin's pictures: base picture (its size is the picture size),
  // segment picture, annunciator image and the switch position pictures.
  kml_image_set_t images;
  uint32_t* frame;         // the composed picture, the base picture's size
  uint64_t frame_version;  // content version of the frame; 0 while it is incomplete

  segment_atlas_t* atlas;
  // Display digit geometry: set for face skins by the skin installation,
  // zero for bitmap skins.
  render_rect_t digits;
  // The digit offset and cell size as a bitmap skin declared them.
  render_rect_t saved_digits;
  uint8_t magnify;  // the magnified display of the face or skin now shown

  uint32_t theme_background;  // opaque colour behind a bitmap skin, 0 none

  // Per switch, an offset added to the switch rectangle's corner.
  int32_t switch_offset_x[KML_SWITCHES], switch_offset_y[KML_SWITCHES];

  // Face skins: the face in use, the window's layout of it, for each button
  // slot 1 + its layout key (0 none), and the pressed-key pictures made on
  // first use. Owned by the face installation.
  const face_t* face;
  const face_layout_t* layout;
  uint8_t face_key_of_slot[RENDER_BUTTON_SLOTS];
  uint32_t* pressed_keys[RENDER_BUTTON_SLOTS];

  dm_cache_t* dm;  // the computed dot-matrix display of a DM-style skin, else none
};

// Frees every picture the state owns (the face and layout belong to the face
// installation) and zeroes it.
void render_state_free(render_state_t* state);
// Drops the pressed-key pictures (when the skin changes).
void render_drop_pressed_keys(render_state_t* state);
// Allocates the frame for the base picture's size; false when short of memory.
bool render_frame_alloc(render_state_t* state);
