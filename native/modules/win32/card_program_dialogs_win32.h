// The 82104A card reader's program-card and data-track actions of the Ports
// window's buttons. Each answers whether it did its work.
#pragma once
#include <windows.h>

bool card_read_program_dialog(HWND owner);
bool card_write_program_dialog(HWND owner);
// Insert data track... (record false) or Record blank track... (record true).
bool hp41_data_track_dialog(HWND owner, bool record);
