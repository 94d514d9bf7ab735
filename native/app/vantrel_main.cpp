// The program's entry point.
#include <windows.h>

#include "native/win32/shell_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) { return shell_main(instance, show); }
