// Help > About.
#pragma once
#include <windows.h>

void about_box_show(HWND owner);
