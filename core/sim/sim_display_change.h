// What a display chip knows of its words when it hands them over, kept in
// the simulator's display_changed: the callback may then skip comparing them
// with the ones it holds from the previous hand-off. A chip that says so
// sets it just before its own hand-off and back to unknown right after, so
// that no other hand-off sees it; it is unknown from the simulator's start.
#pragma once

#include <cstdint>

enum : uint8_t {
  SIM_DISPLAY_SAME = 0,     // the words of the previous hand-off
  SIM_DISPLAY_UNKNOWN = 1,  // may or may not differ from them
  SIM_DISPLAY_NEW = 2,      // differ from them
};
