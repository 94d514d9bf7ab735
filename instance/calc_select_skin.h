// Exchanging the skin of a running calculator for another skin of its model.
#pragma once
#include <cstddef>

struct calc_t;

// Opens the KML's skin in a hidden instance and exchanges every skin member
// with the window's, which keeps its running simulator. False with one
// sentence in text when there is no window, a key is held with the mouse,
// the skin fails its check or open, or it belongs to another model; the
// window is then unchanged.
bool select_skin_apply(calc_t* calc, const char* kml_path, char* text, size_t size);
