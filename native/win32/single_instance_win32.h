// Single instance on Win32: the named mutex, the hand-off to a running
// window by WM_COPYDATA, and the receiver of the main window.
#pragma once
#include <windows.h>

#include "native/startup_request.h"

// Runs the sender's part of start-up; false when this process is to end
// (with 0) because a running window took the request or a box said why.
bool single_instance_startup(const startup_request_t* request);
// WM_COPYDATA of the main window: TRUE when the request was taken.
BOOL copydata_handle(HWND window, const COPYDATASTRUCT* data);
