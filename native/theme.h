// The decisions of window theming: whether the system asks for dark apps,
// which undocumented theme functions a Windows build offers, the title-bar
// attribute, which dialogs are themed, and the window region that gives a
// window without title bar the outline of its face.
#pragma once
#include <cstdint>
#include <vector>

// The settings store the dark-mode decision reads (the registry on Windows).
struct theme_store_ops_t {
  // False when the high-contrast query fails; else whether it is on.
  bool (*high_contrast)(void* user, bool* on);
  // A value's type (REG_DWORD is 4) and bytes; false when the key or value is missing.
  bool (*read_value)(void* user, const char* key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size);
  void* user;
};

enum { THEME_REG_DWORD = 4 };

extern const char theme_personalize_key[];

// True when the high-contrast query succeeds and reports it off, and
// "AppsUseLightTheme" is a 4-byte REG_DWORD equal to 0.
bool theme_is_dark_preferred(const theme_store_ops_t* store);

// Which form of the app-wide dark-mode switch (ordinal 135) to look up.
enum theme_switch_form_t : int { THEME_SWITCH_NONE = 0, THEME_SWITCH_1809 = 1, THEME_SWITCH_1903 = 2 };
theme_switch_form_t theme_switch_form(uint32_t build, bool under_wine);
// The immersive dark title-bar attribute of a build: 19, 20, or 0 for none.
int theme_title_bar_attribute(uint32_t build);

// Dialogs of class "#32770" are themed fully only when all their children
// are "Button" or "Static" controls and one is a "Button" (message boxes).
bool theme_dialog_is_message_box(const char* const* child_classes, int count);
// The windows theme_window handles: class names beginning with "Vantrel",
// and "#32770".
bool theme_window_handled(const char* class_name);
// The program's own windows that paint their whole client area.
bool theme_window_paints_itself(const char* class_name);
// The controls theme_child handles (compared without case).
bool theme_child_handled(const char* class_name);

struct region_rect_t {
  int32_t left, top, right, bottom;
};

// The rectangles of the window region of a face picture (w x h ARGB, rows
// top-down) on background colour `background` (compared on the lower 24
// bits), in window coordinates with the client area at (dx, dy) and
// client_w x client_h. False (no region) when the runs cover less than half
// of the picture, when a side is over WINDOW_REGION_MAX_SIDE, or when memory
// runs out.
enum { WINDOW_REGION_MAX_SIDE = 32768 };
bool window_region_rects(const uint32_t* pixels, int32_t w, int32_t h, uint32_t background, int32_t dx, int32_t dy,
                         int32_t client_w, int32_t client_h, std::vector<region_rect_t>* out);
