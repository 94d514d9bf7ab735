// The transient status text shown over the calculator for 15 s.
#pragma once
#include <cstdint>

#include "native/main_window_state.h"

enum : uint64_t { STATUS_TEXT_SHOW_MS = 15000 };

// Shows the text (at most 399 characters) from now on and asks for a repaint.
void status_text_show(main_window_state_t* st, const char* text, uint64_t now);
