// The settings record: the program's global preferences, 24 bytes of six
// little-endian 32-bit words, kept in settings-v1.bin in the user's roaming
// application data folder. One record is active per process; it changes
// only through a successful write of the file.
#pragma once
#include <cstddef>
#include <cstdint>

enum { SETTINGS_RECORD_SIZE = 24, SETTINGS_PATH_MAX = 4096 };

constexpr uint32_t SETTINGS_MAGIC = 0x564C5753;  // "SWLV" in file order
constexpr uint32_t SETTINGS_VERSION = 2;
constexpr uint32_t SETTINGS_VALID_FLAGS = 0x9DF7F;

enum settings_flags_t : uint32_t {
  SETTINGS_ALWAYS_ON_TOP = 0x1,
  SETTINGS_ACTIVATION_FOLLOWS_MOUSE = 0x2,
  SETTINGS_SINGLE_INSTANCE = 0x4,
  SETTINGS_AUTO_SAVE_FILES = 0x8,
  SETTINGS_AUTO_SAVE_ON_EXIT = 0x10,
  SETTINGS_SHOW_TITLE_BAR = 0x20,
  SETTINGS_SHOW_MENU_BAR = 0x40,
  SETTINGS_ALWAYS_RESUME = 0x100,
  SETTINGS_ALWAYS_NEW = 0x200,
  SETTINGS_CARD_PREVIEWS_TEXT = 0x400,
  SETTINGS_SINGLE_INSTANCE_PER_MODEL = 0x800,
  SETTINGS_KEYMAP_ALPHABETIC = 0x1000,
  SETTINGS_PAPER_DOT_MATRIX = 0x4000,
  SETTINGS_PAPER_PRINTER_FONT = 0x8000,
  SETTINGS_BLUE_PRINT = 0x10000,
  SETTINGS_BEEP_OFF = 0x80000,
};

// Smooth-scaling methods of a zoomed face.
enum settings_scaling_t : uint32_t { SCALING_LANCZOS = 0, SCALING_HALFTONE = 1, SCALING_NEAREST = 2 };

struct settings_t {
  uint32_t magic;
  uint32_t version;
  uint32_t flags;    // settings_flags_t
  uint32_t dialect;  // disassembly dialect 0..3
  uint32_t check;
  uint32_t scaling;  // settings_scaling_t
};

// The record in use by this process (the defaults until a good file is read).
extern settings_t settings_active;

settings_t settings_defaults();
uint32_t settings_check_value(const settings_t* s);
bool settings_valid(const settings_t* s);

void settings_encode(const settings_t* s, uint8_t bytes[SETTINGS_RECORD_SIZE]);
void settings_decode(const uint8_t bytes[SETTINGS_RECORD_SIZE], settings_t* s);

enum settings_read_t : int { SETTINGS_FILE_MISSING = 0, SETTINGS_FILE_GOOD = 1, SETTINGS_FILE_BAD = 2 };
// Reads the file: GOOD with the record when it holds exactly one valid record
// and closes cleanly; BAD (the record untouched) for an existing file that
// cannot be opened or read, is short or long, or holds an invalid record.
settings_read_t settings_read_file(const char* path, settings_t* out);
// The warning start-up shows for a settings file it could not take, naming
// the file.
void settings_unreadable_text(const char* path, char* out, size_t cap);

// Writes a copy of the record with a fresh check value through an atomic
// save; false, writing nothing, when the copy is not valid.
bool settings_write(const char* path, const settings_t* s);

// "<value>\VantrelPlus" for the value of an environment variable, created
// when missing. False for an empty value, a path of 4096 characters or
// more, or a folder that neither exists nor could be made.
bool data_folder_from_value(const char* value, char* out, size_t cap);
// The same for the variable's value (APPDATA or LOCALAPPDATA).
bool data_folder_create(const char* variable, char* out, size_t cap);
// "<APPDATA>\VantrelPlus\settings-v1.bin".
bool settings_path(char* out, size_t cap);

// The writers' common order: write `changed` (with a fresh check value) and
// make it the active record only when the write succeeded.
bool settings_commit(const settings_t* changed);

// The Card Library's choice of card previews (diagrams, or text): written
// into the settings file, and active only when the write succeeded; silent
// on failure.
void settings_card_preview_saved(bool diagrams);
