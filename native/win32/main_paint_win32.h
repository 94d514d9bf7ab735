// The main window's paint and its caches.
#pragma once
#include <windows.h>

// Frees the scaled copy of the picture (when the window goes or the
// calculator changes).
void main_paint_caches_free();
// The paint appends "first-paint <seconds>" after the first paint and
// "first-frame <seconds>" after the first one that drew a calculator (wall
// clock, seconds since 1970) to the file that the environment variable
// VL_PAINT_LOG names, when it is set, so that start-up can be timed.
