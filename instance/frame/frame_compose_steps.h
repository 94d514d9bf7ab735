// Steps of render_compose_frame that live in files of their own.
#pragma once
#include <cstdint>

struct calc_t;
struct kml_button_t;

// The HP-75's LCD or Large Screen; false when a painter could not finish.
bool frame_compose_hp75(calc_t* calc, uint32_t background, uint32_t foreground);
// The keys held down, drawn pressed.
void frame_compose_pressed_keys(calc_t* calc);
