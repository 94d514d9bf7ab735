// The Program Memory window's decisions that need no window: where its
// controls go, which commands are enabled, the texts it moves between the
// draft, the text editor and the clipboard, the in-place editors' filter and
// the file name an export proposes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct program_view_t;

struct pm_rect_t {
  int x, y, width, height;
};

enum {
  PMW_RELOAD = 2301, PMW_INSERT = 2302, PMW_CHANGE = 2303, PMW_REMOVE = 2304, PMW_APPLY = 2305, PMW_STATUS = 2306,
  PMW_LIST = 2307, PMW_PICKER = 2308, PMW_CHOOSER = 2309, PMW_EDIT_TEXT = 2310, PMW_IMPORT = 2311,
  PMW_EXPORT = 2312, PMW_COPY = 2313, PMW_PASTE = 2314, PMW_CONVERT = 2315, PMW_CELL_COMBO = 2316,
  PMW_UNDO = 2317, PMW_REDO = 2318, PMW_EXPORT_ALL = 2319, PMW_CANCEL = 2320, PMW_NEW = 2321,
};

// The bottom button row, in the order Reload, Insert Step, Change Step,
// Remove Step, Undo, Redo, Apply; the top row Edit as Text, Import...,
// Export..., Export All..., Copy, Paste.
enum { PMW_BOTTOM_BUTTONS = 7, PMW_TOP_BUTTONS = 6, PMW_SEPARATORS = 5 };
// The text editor's limit in characters and the clipboard's in bytes.
enum { PMW_EDITOR_MAX = 262144, PMW_CLIPBOARD_MAX = 512 * 1024 };

struct pm_layout_in_t {
  int width, height;
  bool picker;              // HP-41 and HP-95C
  bool new_button;          // HP-41
  bool text_shown;          // the text editor replaces the list
  int convert_text_width;   // the width of "Convert Text to Steps" in the dialog font
};

struct pm_layout_t {
  pm_rect_t label, picker, new_button;  // with a picker only (New... on the HP-41)
  pm_rect_t top[PMW_TOP_BUTTONS];
  pm_rect_t cancel, convert;            // while the text editor is shown
  pm_rect_t list;                       // the list (and the text editor)
  pm_rect_t chooser;
  pm_rect_t bottom[PMW_BOTTOM_BUTTONS];
  pm_rect_t separators[PMW_SEPARATORS];
  pm_rect_t status;
  int columns[3];                       // Step, Key code, Mnemonic
};

// The layout of a client area.
void program_memory_layout(const pm_layout_in_t* in, pm_layout_t* out);

struct pm_state_in_t {
  bool loaded;          // the draft loaded
  bool row_selected;
  bool text_shown;
  bool hp41;
  bool edited;          // the draft holds an unapplied edit
  int picker_entries;
  const char* undo_label;
  const char* redo_label;
};

struct pm_states_t {
  bool reload, insert, change, remove, apply, chooser, edit_text, undo, redo, export_all, new_program, picker;
  char undo_tip[64], redo_tip[64];
};

// Which controls are enabled, and the Undo and Redo tooltips.
void program_memory_states(const pm_state_in_t* in, pm_states_t* out);

// The text editor's text (free with free()): every lone LF becomes CR LF;
// none when the text is not UTF-8 or longer than the editor holds.
char* program_editor_text(const char* text);
// The clipboard's Unicode text (the whole block of `available` units) as
// UTF-8; false when it does not end within the block, is over 512 KiB or
// cannot be UTF-8.
bool program_clipboard_text(const uint16_t* units, size_t available, std::string* out);

// The HP-55's prefix key ("31" f or "32" g) when a row holds only it; none
// otherwise (and on every other model).
const char* program_hp55_prefix(const program_view_t* view, int row);
// The list's Mnemonic of a row: on the HP-55, a row after a prefix row reads
// as the step the two make; every other row its own mnemonic.
std::string program_row_mnemonic(const program_view_t* view, int row);
// The chooser's text of choice i, "key codes: mnemonic", the mnemonic read
// after an HP-55 prefix key when one is given and makes a step with it.
std::string program_choice_text(const program_view_t* view, int i, const char* prefix);

// The in-place combo shows the entries whose text holds the typed text
// (ignoring case, anywhere in it).
bool program_choice_matches(const char* entry, const char* typed);
// The instruction a cell edit applies: a chosen entry's key codes, or the
// typed text ("=" and the text on the HP-41); false with the reason.
bool program_cell_instruction(bool hp41, const char* chosen_codes, const char* typed, std::string* out,
                              const char** reason);

// The bytes a .raw export writes: the draft's program, or every program
// (all); refused while edits are pending or the text editor is shown. False
// with the reason (out empty).
bool program_memory_raw_bytes(const program_view_t* view, bool text_shown, bool all, std::vector<uint8_t>* out,
                              const char** reason);

// The name an export proposes for a picker entry: its text up to " (", with
// the characters a file name cannot hold replaced by "_"; empty for ".END.".
void program_export_name(const char* entry, char* out, size_t size);
