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

// The keys of the model that the Panamatik LP board runs, shown on the face
// while it runs another model than the window's own.
struct shown_model_keys_t {
  bool active;
  int32_t number;          // the board's model number
  face_t* portrait;        // the model's faces (owned), either may be none
  face_t* landscape;
  char name[17];           // the model's name in the board's table ("33e")
  char label[64];          // "Panamatik %s" with the firmware's own name
  char* own_title;         // the skin's own title while the label is shown (owned)
  int32_t row_shift;       // 1: the model's key codes are the face's plus 10
  const char* letters;     // the letters of its extra top row, or none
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
  char* kml_path;  // the face skin's file (owned), beside which faces are found
  shown_model_keys_t shown;
};

// Forgets the shown keys of another model: frees their faces and the kept
// title (the skin's title is not touched).
void shown_model_keys_free(shown_model_keys_t* shown);

// Frees everything the state owns and zeroes it.
void face_skin_state_free(face_skin_state_t* state);
