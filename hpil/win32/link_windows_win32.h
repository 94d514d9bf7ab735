// The window procedures of the three link windows (classes VantrelHpil,
// VantrelSerial, VantrelInfrared). The creation parameter of the last two
// is 1 for the 82143A printer variant, 0 for the PIL-Box or infrared one.
#pragma once
#include <windows.h>

LRESULT CALLBACK hpil_tcp_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK serial_link_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK udp_printer_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The open window of a kind (link_window_kind_t) and variant, or none.
HWND link_window_handle(int kind, int variant);
