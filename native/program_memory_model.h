// The Program Memory window's decisions that need no window: where its
// controls go, the file name an export proposes, and which commands are
// enabled.
#pragma once
#include <cstddef>

struct pm_rect_t {
  int x, y, width, height;
};

enum {
  PMW_RELOAD = 2301, PMW_INSERT = 2302, PMW_CHANGE = 2303, PMW_REMOVE = 2304, PMW_APPLY = 2305, PMW_STATUS = 2306,
  PMW_LIST = 2307, PMW_PICKER = 2308, PMW_CHOOSER = 2309, PMW_IMPORT = 2311, PMW_EXPORT = 2312, PMW_UNDO = 2317, PMW_REDO = 2318,
};

// The bottom button row, in the order Reload, Insert Step, Change Step,
// Remove Step, Undo, Redo, Apply.
enum { PMW_BOTTOM_BUTTONS = 7 };

struct pm_layout_t {
  pm_rect_t picker;                       // with a picker only
  pm_rect_t list;                         // the list (and the text editor)
  pm_rect_t chooser;
  pm_rect_t bottom[PMW_BOTTOM_BUTTONS];
  pm_rect_t status;
};

// The layout of a client area of width by height.
void program_memory_layout(int width, int height, bool picker, pm_layout_t* out);
// The name an export proposes for a picker entry: its text up to " (", with
// the characters a file name cannot hold replaced by "_"; empty for ".END.".
void program_export_name(const char* entry, char* out, size_t size);
