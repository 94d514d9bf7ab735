/*
 * Routes presses, moves and releases on the calculator face. A press tries the printer's paper
 * button, then the slide switches, then the keys, and stops at the first that takes it. Each
 * pointer has its own key id, so that its press, move and release address the same key. The static
 * record behind face_drag carries a switch drag and the printer's holders from one event to the
 * next; it has room for one dragged switch at a time.
 */
#include "native/face_mouse.h"

#include <cmath>

#include "instance/calc.h"
#include "instance/calc_keys.h"
#include "instance/hit_test.h"
#include "instance/key_state.h"
#include "instance/paper_area.h"
#include "skins/kml_skin.h"
#include "skins/slide_switch.h"

namespace {

bool usable(const calc_t* calc) { return calc && calc->skin && calc->sim; }

// A slide switch's axis: vertical when it is taller than wide; its length is
// the larger side.
struct switch_axis_t {
  bool vertical;
  int32_t start, length;
};

switch_axis_t axis_of(const kml_switch_t* sw) {
  bool vertical = sw->size.h > sw->size.w;
  return {vertical, vertical ? sw->offset.y : sw->offset.x, vertical ? sw->size.h : sw->size.w};
}

int32_t offset_along(const switch_axis_t& a, int32_t x, int32_t y) { return (a.vertical ? y : x) - a.start; }

int positions_of(const kml_switch_t* sw) {
  int n = 0;
  for (int k = 0; k < KML_SWITCH_POSITIONS; k++)
    if (sw->positions[k]) n++;
  return n;
}

// A switch without ext_flag positions steps to its next position.
void step_switch(calc_t* calc, int j) {
  const kml_switch_t* sw = calc->skin->switches[j];
  uint8_t current = 0;
  sim_get_switch(calc->sim, j, &current);
  // The last step wraps round to the current position, so a switch with a single position finds
  // that one again and the loop still ends.
  for (int step = 1; step <= KML_SWITCH_POSITIONS; step++) {
    int k = (current + step) % KML_SWITCH_POSITIONS;
    if (sw->positions[k]) {
      sim_set_switch(calc->sim, j, (uint8_t)k);
      break;
    }
  }
  calc->repaint = 1;
}

}  // namespace

face_drag_t* face_drag() {
  static face_drag_t drag;
  return &drag;
}

void face_drag_reset() { *face_drag() = face_drag_t{}; }

void face_pointer_event(calc_t* calc, int n, int32_t x, int32_t y, bool down) {
  if (!usable(calc) || n < 0 || n >= FACE_POINTERS) return;
  face_drag_t* drag = face_drag();
  // Pointer 0 gets id -1 and pointer 31 id -32, clear of the ids of face_key_latch_toggle, which
  // run from -1001000 to -999000.
  int32_t id = ~n;
  uint32_t bit = 1u << n;
  // Done for a press as well as a release, so a pointer whose release never arrived does not keep
  // the printer's key down.
  if (drag->printer_pointers & bit) {
    drag->printer_pointers &= ~bit;
    printer_key_up(calc);
  }
  if (!down) {
    if (drag->dragged_switch >= 0 && drag->pointer == n) drag->dragged_switch = -1;
    if (n == 0) calc->mouse_key = CALC_NO_KEY;
    keys_pc_key_up(calc, id);
    return;
  }
  keys_release(calc, id);
  keys_drop_deferred(calc, id);
  if (paper_area_hit(calc, x, y)) {
    printer_key_down(calc);
    drag->printer_pointers |= bit;
    return;
  }
  // A position rectangle moves the switch there; on the position the switch
  // is already in, a press on the switch itself may still start a drag.
  int label = switch_hit(calc, x, y, true);
  int j = switch_rect_hit(calc, x, y);
  if (label == 2 || (label == 1 && j < 0)) return;
  if (j >= 0 && calc->skin->switches[j]) {
    const kml_switch_t* sw = calc->skin->switches[j];
    int set = -1, clear = -1;
    if (switch_ext_flag_positions(calc->sim, j, &set, &clear)) {
      switch_axis_t a = axis_of(sw);
      int32_t offset = offset_along(a, x, y);
      // The press only records where the drag starts; the switch itself moves in drag_switch, once
      // the pointer has gone far enough.
      drag->dragged_switch = j;
      drag->pointer = n;
      drag->offset = offset;
      drag->target = offset >= a.length / 2 ? 1 : 0;
      if (positions_of(sw) > 2) {
        uint8_t current = 0;
        sim_get_switch(calc->sim, j, &current);
        // With more than two positions the drag starts from the simulator's position, not from the
        // half under the pointer, so drag_switch compares its target with where the switch really
        // is.
        drag->target = current;
      }
    } else {
      step_switch(calc, j);
    }
    return;
  }
  const kml_button_t* b = skin_button_at(calc, x, y);
  if (!b) return;
  // The composition draws the mouse's key pressed.
  if (n == 0) calc->mouse_key = skin_button_code(b);
  keys_press(calc, id, skin_button_code(b));
}

void face_mouse_event(calc_t* calc, int32_t x, int32_t y, bool down) { face_pointer_event(calc, 0, x, y, down); }

static void drag_switch(calc_t* calc, int32_t x, int32_t y) {
  face_drag_t* drag = face_drag();
  int j = drag->dragged_switch;
  const kml_switch_t* sw = j < KML_SWITCHES ? calc->skin->switches[j] : nullptr;
  if (!sw) return;
  switch_axis_t a = axis_of(sw);
  int32_t offset = offset_along(a, x, y);
  int p = positions_of(sw);
  int32_t length = a.length;
  int target;
  if (p > 2) {
    double l = length > 0 ? length : 1;
    // Rounds to the nearest of p evenly spaced stops: with 3 positions and length 40, offset 25
    // gives floor(1.25 + 0.5) = 1 and offset 31 gives 2.
    target = (int)std::floor((double)offset * (p - 1) / l + 0.5);
    if (target < 0) target = 0;
    if (target > p - 1) target = p - 1;
  } else {
    target = offset >= length / 2 ? 1 : 0;
  }
  // The pointer must travel a quarter of the length, or 2 pixels on a switch shorter than 12, from
  // the last accepted offset, so jitter at a boundary does not flip the switch back and forth.
  int32_t hysteresis = length < 12 ? 2 : length / 4;
  int32_t moved = offset - drag->offset;
  if (moved < 0) moved = -moved;
  int set = -1, clear = -1;
  if (target == drag->target || moved < hysteresis || !switch_ext_flag_positions(calc->sim, j, &set, &clear))
    return;
  // With two positions the target only names a half, which set and clear turn into a position
  // number; beyond two the target is the position itself.
  int position = p > 2 ? target : (target == 0 ? set : clear);
  sim_set_switch(calc->sim, j, (uint8_t)position);
  drag->target = target;
  drag->offset = offset;
  if (position == set) {
    keys_clear_all(calc);
    calc_paper_motion_reset(calc);
  }
  calc->repaint = 1;
}

void face_pointer_move(calc_t* calc, int n, int32_t x, int32_t y) {
  if (!usable(calc) || n < 0 || n >= FACE_POINTERS) return;
  const face_drag_t* drag = face_drag();
  if (drag->dragged_switch >= 0 && drag->pointer == n) {
    drag_switch(calc, x, y);
    return;
  }
  int32_t id = ~n;
  int index = -1;
  for (int i = 0; i < calc->key_queue_length; i++)
    if (calc->key_queue[i].id == id) {
      index = i;
      break;
    }
  if (index < 0) return;
  const kml_button_t* b = skin_button_at(calc, x, y);
  // Compared by code, not by button, so moving within the key or onto another with the same code
  // does not latch it.
  if (b && skin_button_code(b) == calc->key_queue[index].code) return;
  // Slid off its key: the key stays down, latched, until a right click.
  keys_to_pc_hold(calc, index);
  calc->repaint = 1;
}

bool face_key_latch_toggle(calc_t* calc, int32_t x, int32_t y) {
  if (!usable(calc)) return false;
  const kml_button_t* b = skin_button_at(calc, x, y);
  if (!b) return false;
  int32_t code = skin_button_code(b);
  if (code < FACE_LATCH_CODE_MIN || code > FACE_LATCH_CODE_MAX) return false;
  // Derived from the code alone, so a second call on the same key finds its latch: code 50 gives
  // -999950 both times.
  int32_t id = code - FACE_LATCH_ID_OFFSET;
  if (keys_has_id(calc, id))
    keys_release(calc, id);
  else
    keys_press(calc, id, code);
  return true;
}

int face_latched_key_count(const calc_t* calc) {
  if (!calc) return 0;
  int n = 0;
  for (int i = 0; i < calc->key_queue_length; i++) {
    int32_t id = calc->key_queue[i].id;
    // Judged by the id alone, with both ends of the hold range included.
    if (id >= KEYS_PC_HOLD_MIN && id <= KEYS_PC_HOLD_MAX) n++;
  }
  return n;
}
