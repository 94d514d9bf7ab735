// The Keyboard message of the main window (Help > Keyboard): the calculator's
// key map described, the speed-boost keys, and its key table.
#pragma once
#include <cstddef>

struct calc_t;

enum { KEYBOARD_MESSAGE_MAX = 16384 };

// The map mode of the settings, made the key map's mode (a change of the
// settings takes effect at the next key).
int keymap_mode_from_settings();
// The message into out (KEYBOARD_MESSAGE_MAX bytes serve); each block goes
// on only while the text so far fits.
void keyboard_message_text(const calc_t* calc, char* out, size_t size);
