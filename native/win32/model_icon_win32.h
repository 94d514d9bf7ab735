// The main window's icon: a small picture of the calculator it runs.
#pragma once
#include <windows.h>

// After a calculator is opened or its skin changes: new big and small icons
// when the model changed (none without a picture, which shows the class
// icon); the old icons are destroyed.
void model_icon_update(HWND window);
