// The background behind a bitmap skin's transparent pixels.
#pragma once

struct calc_t;

// Opaque black in dark mode, opaque white otherwise, for a bitmap skin (face
// skins draw their own); asks for a repaint when it changes.
void set_background_for_theme(calc_t* calc, bool dark);
