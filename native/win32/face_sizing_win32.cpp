/*
 * Passes the client size, window state and proportions setting to face_size_to_window, and
 * repaints without erasing the background only when that returns true.
 */
#include "native/win32/face_sizing_win32.h"

#include "native/face_sizing.h"
#include "native/win32/shell_win32.h"

void window_layout_face(HWND window) {
  RECT client = {0, 0, 0, 0};
  GetClientRect(window, &client);
  const face_window_size_t size = {client.right - client.left, client.bottom - client.top, IsIconic(window) != 0,
                                   IsZoomed(window) != 0, shell.keep_proportions};
  if (face_size_to_window(main_window_state.calc, &size)) InvalidateRect(window, nullptr, FALSE);
}
