/*
 * Opens the link window that belongs to a menu command, or shows the one already open. A table
 * ties the command id to the window's class, kind, variant and first placement, and an id outside
 * the table is left to other handlers.
 */
#include "native/win32/link_commands_win32.h"

#include "hpil/link_windows.h"
#include "hpil/win32/link_windows_win32.h"
#include "native/link_window_source.h"
#include "native/tool_window_kind.h"
#include "native/win32/tool_window_win32.h"

namespace {

// Link kind and variant together identify a window: 127 and 153 share class and kind, and only the
// variant tells them apart.
struct link_command_row_t {
  int id;
  int tool_kind;
  const wchar_t* class_name;
  int link_kind;
  int variant;
  int x, y, width, height;
};

const link_command_row_t rows[] = {
    {124, TOOL_VIRTUAL_HPIL, L"VantrelHpil", LINK_WINDOW_TCP, LINK_VARIANT_LINK, 160, 160, 480, 300},
    {154, TOOL_PILBOX_SERIAL, L"VantrelSerial", LINK_WINDOW_SERIAL, LINK_VARIANT_LINK, CW_USEDEFAULT, CW_USEDEFAULT, 480, 260},
    {127, TOOL_INFRARED_UDP, L"VantrelInfrared", LINK_WINDOW_UDP, LINK_VARIANT_LINK, CW_USEDEFAULT, CW_USEDEFAULT, 480, 245},
    {153, TOOL_PRINTER_UDP, L"VantrelInfrared", LINK_WINDOW_UDP, LINK_VARIANT_PRINTER, CW_USEDEFAULT, CW_USEDEFAULT, 480, 245},
    {155, TOOL_PRINTER_SERIAL, L"VantrelSerial", LINK_WINDOW_SERIAL, LINK_VARIANT_PRINTER, CW_USEDEFAULT, CW_USEDEFAULT, 480, 260},
};

}  // namespace

bool link_command(HWND window, int id) {
  for (const link_command_row_t& r : rows) {
    if (r.id != id) continue;
    link_window_source_install();
    HWND w = link_window_handle(r.link_kind, r.variant);
    if (!w)
      w = tool_window_create(window, r.tool_kind, r.class_name, nullptr, r.x, r.y, r.width, r.height, 0,
                             (void*)(INT_PTR)r.variant);
    if (w) ShowWindow(w, SW_SHOW);
    // The command counts as handled even if no window could be made.
    return true;
  }
  return false;
}
