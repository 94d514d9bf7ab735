// A window skin built from a face at a pixel size: the layout, the base
// picture and frame, the annunciator labels, the switch position pictures,
// the display's segment map, cell mask and atlas, and the paper area layers. The build owns every
// buffer until the window takes it over (face_install.h).
#pragma once
#include <cstdint>

#include "render/face/face_raster.h"
#include "skins/face/face.h"
#include "skins/face/face_layout.h"
#include "skins/kml_skin.h"

struct segment_atlas_t;
struct key_hints_t;
struct model_keys_t;
struct overlay_t;

enum { SKIN_BUILD_SWITCH_PICTURES = FACE_MAX_SWITCHES * FACE_SWITCH_POSITIONS };

struct skin_build_t {
  face_layout_t layout;
  const face_t* face;
  // Switch slot x 4 + position, each the size of its switch's area.
  uint32_t* switch_pictures[SKIN_BUILD_SWITCH_PICTURES];
  int32_t switch_width[SKIN_BUILD_SWITCH_PICTURES], switch_height[SKIN_BUILD_SWITCH_PICTURES];
  uint32_t* base;           // layout width x height
  uint32_t* frame;          // layout width x height
  uint32_t* annunciators;   // display width x height: the labels' alpha
  uint32_t* segment_map;    // map_width x map_height, four times the cell
  int32_t map_width, map_height;
  uint32_t* cell_mask;      // cell width x height: segment bits per pixel
  segment_atlas_t* atlas;
  face_paper_layers_t paper;  // present only for a face with paper and a print head
};

// What a build takes beside the face: the magnified display, the keyboard
// hints and the keys of another model to lay onto the face (none: left out).
struct skin_build_options_t {
  bool magnify;
  const key_hints_t* hints;
  const model_keys_t* model_keys;
  const overlay_t* overlay;  // the keyboard overlay laid onto the face, or none
};

// Builds the skin at width x height; `skin` gives the model and the DM style.
// A non-null *reusable base of the layout's size is taken over instead of
// rendering the face again (*reusable is then cleared). False, with the
// build freed, when any step fails.
bool face_build_skin(const face_t* face, int32_t width, int32_t height, const skin_build_options_t* options,
                     const kml_skin_t* skin, uint32_t** reusable_base, skin_build_t* build);
// Frees what the build still owns and zeroes it.
void skin_build_free(skin_build_t* build);

// The dot-matrix display of a DM-style skin: the dot area in the display
// and the annunciator labels in three rows and columns right of it.
void face_layout_dm_display(const face_t* face, skin_build_t* build, bool magnify);

// Writes the build's geometry into the skin. A skin without buttons gets
// them (and its display colours, segments, annunciators and switches)
// created; otherwise the build must have the same keys, segments,
// annunciators and switches, else false and the skin is left as it was.
bool kml_apply_build(kml_skin_t* skin, const skin_build_t* build);
