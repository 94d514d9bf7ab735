// The main window's title from the skin's title or model.
#pragma once
#include <cstddef>

enum { WINDOW_TITLE_MAX = 512 };

// "%s%s - Vantrel+" of "HP-" (for a name starting with a digit) and the
// title, or the model when the title is empty; "Vantrel+" without either.
// Cut to cap - 1 bytes on a whole character.
void window_title_format(const char* title, const char* model, char* out, size_t cap);
