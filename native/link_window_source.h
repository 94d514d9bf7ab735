// The link windows' view of the main window's calculator: its chips and the
// slots of its links (udp_links[0] the 82143A printer's UDP link, [1] the
// infrared one).
#pragma once

struct calc_t;
struct link_window_calc_t;

enum { CALC_UDP_PRINTER = 0, CALC_UDP_INFRARED = 1 };

// Fills the view of the calculator; false for none.
bool link_window_calc_of(calc_t* calc, link_window_calc_t* out);
// Makes the link windows work on main_window_state.calc.
void link_window_source_install();
