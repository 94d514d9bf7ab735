// Two passes that rewrite a laid-out face before it is rasterised: the
// keyboard hints (plates with the names of the PC keys that type each
// calculator key) and the keys of another calculator model laid onto the
// face's keys.
#pragma once
#include <cstdint>

#include "skins/face/face.h"
#include "skins/face/face_layout.h"

enum { KEY_HINTS_MAX = 96, KEY_HINT_LABEL = 16, KEY_HINT_PAPER_CODE = 255 };

// The hints of one build: up to 96 key codes, each with one or two labels
// (the second may be empty), and the font that draws them.
struct key_hints_t {
  const uint8_t* font;
  uint64_t font_size;
  int32_t count;
  int32_t codes[KEY_HINTS_MAX];
  char labels[KEY_HINTS_MAX][2][KEY_HINT_LABEL];
};

// Another model's face whose key legends replace the face's own.
struct model_keys_t {
  const face_t* face;
  char name[64];
  const uint8_t* font;
  uint64_t font_size;
  int32_t row_shift;    // 1: the model's codes are the face's codes plus 10
  const char* letters;  // the top-row letters, or none
};

// Adds the hint plates; true (the layout unchanged) when no key has a hint,
// false when a label cannot be measured or memory runs out.
bool face_layout_key_hints(const key_hints_t* hints, face_layout_t* layout);
// Lays the model's key legends onto the face's keys; false without keys,
// when the model's face cannot be laid out or memory runs out.
bool face_show_model_keys(const model_keys_t* keys, face_layout_t* layout);
