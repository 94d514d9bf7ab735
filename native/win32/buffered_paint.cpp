/*
 * The first call hands back a context and two handles, which the caller keeps and passes unchanged
 * to the second; that one copies the drawing out and releases everything.
 */
#include "native/win32/buffered_paint.h"

HDC begin_buffered_paint(HDC dc, int width, int height, HBITMAP* bitmap, HGDIOBJ* previous) {
  if (bitmap) *bitmap = nullptr;
  if (previous) *previous = nullptr;
  if (width < 1 || height < 1 || !bitmap || !previous) return nullptr;
  HDC memory_dc = CreateCompatibleDC(dc);
  if (!memory_dc) return nullptr;
  HBITMAP made = CreateCompatibleBitmap(dc, width, height);
  if (!made) {
    DeleteDC(memory_dc);
    return nullptr;
  }
  *previous = SelectObject(memory_dc, made);
  *bitmap = made;
  return memory_dc;
}

void end_buffered_paint(HDC dc, HDC memory_dc, int width, int height, HBITMAP bitmap, HGDIOBJ previous) {
  if (!memory_dc) return;
  BitBlt(dc, 0, 0, width, height, memory_dc, 0, 0, SRCCOPY);
  // A bitmap still selected into a context cannot be deleted, so the old object goes back first.
  SelectObject(memory_dc, previous);
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory_dc);
}
