// The Settings window's logic: its controls and their places, the control
// states a settings record gives, and the record that OK makes of them.
#pragma once
#include <cstdint>

#include "native/settings.h"

enum {
  SETTINGS_CTRL_ALWAYS_ON_TOP = 10,  // check boxes 10..17
  SETTINGS_CTRL_SHOW_MENU_BAR = 17,
  SETTINGS_CTRL_DIALECT_FIRST = 30,  // radio buttons 30..33
  SETTINGS_CTRL_SCALING = 40,
  SETTINGS_CTRL_PAPER = 41,
  SETTINGS_CTRL_CHOOSE = 42,
  SETTINGS_CTRL_KEYBOARD = 43,
  SETTINGS_CTRL_BEEP = 44,
  SETTINGS_CHECKS = 8,
  SETTINGS_DIALECTS = 4,
  SETTINGS_CONTROLS_MAX = 40,
  SETTINGS_WIDTH = 606,
};

// What the window shows for the calculator in it.
struct settings_window_kind_t {
  bool beep_box;        // the calculator can beep
  bool paper_list;      // no calculator, or one whose printer prints
  bool paper_41_style;  // an HP-41-style printer
  bool dialect_enabled[SETTINGS_DIALECTS];
};

enum settings_control_kind_t : int {
  SETTINGS_GROUP,
  SETTINGS_CHECK,
  SETTINGS_LABEL,
  SETTINGS_LIST,
  SETTINGS_RADIO,
  SETTINGS_DEFAULT_BUTTON,
  SETTINGS_BUTTON,
};

struct settings_control_t {
  int id;
  settings_control_kind_t kind;
  const char* text;  // for a list, its items separated by '\n'
  int x, y, w, h;
};

// The window's height: 800 with the Allow Beep box, else 773.
int settings_window_height(const settings_window_kind_t* kind);
// The controls in creation (and Tab) order; returns the count.
int settings_window_controls(const settings_window_kind_t* kind, settings_control_t* out, int cap);

// The state of the controls.
struct settings_controls_t {
  bool checks[SETTINGS_CHECKS];  // 10..17
  bool beep;                     // Allow Beep (when the box exists)
  int choose;                    // list 42
  int scaling;                   // list 40
  int paper;                     // list 41 (when it exists)
  int keyboard;                  // list 43
  int dialect;                   // the checked radio button 0..3
};

settings_controls_t settings_controls_from(const settings_t* s, const settings_window_kind_t* kind);
// OK: the record the controls make of the active one (check value not set).
settings_t settings_from_controls(const settings_t* old, const settings_controls_t* c,
                                  const settings_window_kind_t* kind);

extern const char settings_write_failed_text[];
