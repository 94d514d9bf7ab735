// Placeholder until the Large Screen is built: no Large Screen font is known
// yet.
#include "hp75/hp75_options.h"

int video_font_index(const char* name) { return -1; }
const char* video_font_name(int index) { return nullptr; }
void video_set_font(calc_t* calc, int index) {}
