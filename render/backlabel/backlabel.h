// Back-label pictures: whether a model has the reference label of its back,
// its natural size, and the label drawn at any scale into an ARGB buffer.
// The HP-41C, 41CV and 41CX labels (the alpha keyboard) are built from items
// here; the other models' labels are vector artwork that this program does
// not carry yet, so they have no picture.
#pragma once
#include <cstdint>

enum {
  BACKLABEL_SIDE_MAX = 16384,
  BACKLABEL_LAYOUTS = 32,
  BACKLABEL_PORTRAIT_NAME_MAX = 32,
};

// The index (0..31) of the model in the table of models that share an
// artwork layout, or -1.
int backlabel_layout_index(const char* model);
// The layout whose artwork the model (or its portrait name) shows, or none.
const char* backlabel_layout_name(const char* model);

bool backlabel_has_picture(const char* model);
// With want_portrait, the model's "-portrait" name when a picture exists
// under it (formatted into a per-thread buffer, valid until the thread's next
// call); otherwise the model name itself.
const char* backlabel_portrait_name(const char* model, bool want_portrait);
bool backlabel_has_portrait(const char* model);
// The natural size at scale 1; false without a picture.
bool backlabel_size(const char* model, int32_t* width, int32_t* height);
// A new width x height buffer (malloc; the caller frees it) showing the
// picture at scale (1/64..16) with its pixel (x_origin, y_origin) at the top
// left; null on bad arguments, without a picture, or on failure.
uint32_t* backlabel_render(const char* model, double scale, int32_t x_origin, int32_t y_origin, int32_t width,
                           int32_t height);
