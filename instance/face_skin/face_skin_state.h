// What a calculator window keeps of a skin built from a face: the faces, the
// window's copy of the layout with the cell mask, the paper area layers, the
// magnify and keyboard hint flags, the adaptive folder and the picture of the
// previous size kept for turning back.
#pragma once
#include <cstdint>

#include "render/face/face_raster.h"

struct face_t;
struct face_layout_t;
struct overlay_t;

// The base picture of the skin that was shown before the last resize.
struct face_cache_t {
  uint32_t* base;
  const face_t* face;
  int32_t width, height;
  bool magnify;
  const overlay_t* overlay;  // the overlay it was built with (compared only)
};

struct face_skin_state_t {
  face_t* face;    // the face in use (owned)
  face_t* paired;  // the face of the other orientation (owned), or none
  face_layout_t* layout;  // the window's layout copy (owned)
  uint32_t* cell_mask;    // segment bits of each pixel of the digit cell
  int32_t cell_width, cell_height;
  bool magnify_landscape, magnify_portrait;
  bool mappings_shown, mappings_possible;
  char* adaptive_prefix;  // the KML path up to its MODEL-adaptive folder, or none
  face_paper_layers_t paper;  // the paper area of the picture shown
  face_cache_t cache;
};

// Frees everything the state owns and zeroes it.
void face_skin_state_free(face_skin_state_t* state);
