// Painting a window through a memory device context: the picture is drawn
// into an off-screen bitmap and copied into the window in one piece.
#pragma once
#include <windows.h>

// A memory context with a width x height bitmap compatible with dc selected
// into it (the bitmap and the object it replaced come back through the out
// arguments); null for a size below 1 or when either cannot be made.
HDC begin_buffered_paint(HDC dc, int width, int height, HBITMAP* bitmap, HGDIOBJ* previous);
// Copies the whole picture to (0, 0) of dc, then puts the previous object
// back and deletes the bitmap and the memory context.
void end_buffered_paint(HDC dc, HDC memory_dc, int width, int height, HBITMAP bitmap, HGDIOBJ previous);
