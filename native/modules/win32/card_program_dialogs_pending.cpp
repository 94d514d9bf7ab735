// The card reader's program-card and data-track dialogs are not built yet:
// the buttons do nothing and report that nothing was done.
#include "native/modules/win32/card_program_dialogs_win32.h"

bool card_read_program_dialog(HWND) { return false; }
bool card_write_program_dialog(HWND) { return false; }
bool hp41_data_track_dialog(HWND, bool) { return false; }
