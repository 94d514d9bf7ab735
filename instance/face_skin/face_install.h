// A window taking over a skin built from a face, and the opening of a
// calculator whose KML skin names a face (or a portrait and landscape pair).
#pragma once
#include <cstdint>

#include "instance/face_skin/skin_build.h"

struct calc_t;

// Hands the build's pictures, switch pictures and layout to the window;
// the build keeps nothing but its face pointer.
void skin_install_build(calc_t* calc, skin_build_t* build);
// Loads the face (and its pair) that the window's skin names, builds it at
// its design size and installs it. Failures are one line on standard error;
// the window is then left without a face.
bool face_install_from_kml(calc_t* calc, const char* kml_path);
// Builds the window's face again at the picture size with its magnify flag
// and keyboard hints, and installs it; false (the skin unchanged) when that
// fails.
bool skin_reapply(calc_t* calc);
// Frees the cached previous skin.
void face_drop_cache(calc_t* calc);
// The options of a build for this window: its keyboard hints when they are
// shown (filled into `hints`), and while the window shows the keys of the
// model its LP board runs, that model's face for a build of width x height
// (filled into `keys`).
skin_build_options_t face_build_options(const calc_t* calc, bool magnify, key_hints_t* hints, int32_t width,
                                        int32_t height, model_keys_t* keys);

// The design size rounded to whole units, compact mode ignored; 0 without a
// face.
int32_t face_natural_width(const face_t* face);
int32_t face_natural_height(const face_t* face);
