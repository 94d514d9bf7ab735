// File > Open State: the window's calculator takes the state of a file,
// after its outgoing state was kept as a recovery snapshot. The chosen file
// is held open for reading meanwhile, so that nothing changes it.
#pragma once

struct main_window_state_t;

// True when the window now runs the file's state; every failure is told in
// a box and leaves the calculator as it was.
bool state_restore(main_window_state_t* st, const char* path);
