// The mouse (pointer 0; pointers 1 to 31 work the same) on the calculator
// face: keys, slide switches, the printer's paper button, and keys latched
// down. Points are in the picture's pixels.
#pragma once
#include <cstdint>

struct calc_t;

enum { FACE_POINTERS = 32 };

// The mouse's hold on the face of the main window's calculator: the slide
// switch being dragged and the pointers holding the printer's key.
struct face_drag_t {
  int32_t dragged_switch = -1;  // -1 when no slide switch is being dragged
  int32_t pointer = 0;          // the pointer dragging it
  int32_t offset = 0;           // its last offset along the switch
  int32_t target = 0;           // and its last target position
  uint32_t printer_pointers = 0;  // pointers 0..31 holding the printer's key (one bit each)
};
// The main window's record; face_drag_reset empties it when the window's
// calculator changes.
face_drag_t* face_drag();
void face_drag_reset();
// Key codes that can be latched down, and the id offset of a latched key.
enum { FACE_LATCH_CODE_MIN = -1000, FACE_LATCH_CODE_MAX = 1000, FACE_LATCH_ID_OFFSET = 1000000 };

// Press or release of a pointer at a picture point. Nothing without a
// calculator, skin or simulator, or for a pointer above 31.
void face_pointer_event(calc_t* calc, int pointer, int32_t x, int32_t y, bool down);
void face_mouse_event(calc_t* calc, int32_t x, int32_t y, bool down);
// The pointer moved with its button down.
void face_pointer_move(calc_t* calc, int pointer, int32_t x, int32_t y);
// Latches the key under the point, or releases it when latched; true when a
// latchable key lay there.
bool face_key_latch_toggle(calc_t* calc, int32_t x, int32_t y);
int face_latched_key_count(const calc_t* calc);
