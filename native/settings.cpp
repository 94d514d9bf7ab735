/*
 * Holds the active settings in memory and keeps them in a small binary file of six 32-bit words in
 * the user's data folder. A file is decoded and validated in full before the caller's record is
 * touched. Writing goes the other way: the check value is computed on a copy, the copy is
 * validated and encoded, and then the file is saved. settings_commit ties these together and
 * changes settings_active only after the file has been written, so a failed save leaves the
 * running settings as they were.
 */
#include "native/settings.h"

#include <cstdio>
#include <cstring>

#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "native/platform_process.h"

// The defaults: Show Title Bar and Show Menu Bar, dialect 0, Lanczos, and
// their check value.
static constexpr settings_t settings_default_record = {
    SETTINGS_MAGIC, SETTINGS_VERSION, SETTINGS_SHOW_TITLE_BAR | SETTINGS_SHOW_MENU_BAR, 0, 0x542C5415, SCALING_LANCZOS};

// Starts as the defaults; settings_read_file fills only the record its caller passes.
settings_t settings_active = settings_default_record;

settings_t settings_defaults() { return settings_default_record; }

// Covers each field except check itself, so it gives the same result before and after check is
// filled in.
uint32_t settings_check_value(const settings_t* s) {
  // Unsigned 32-bit products wrap modulo 2^32.
  return (s->flags * 65537u) ^ (s->version * 16777619u) ^ s->magic ^ (s->dialect * 257u) ^ (s->scaling * 8191u);
}

// Besides the check value, it refuses unknown flag bits, Always Resume together with Always New, a
// dialect above 3 and a scaling above 2. A record with a correct check value can therefore still
// be invalid.
bool settings_valid(const settings_t* s) {
  if (s->magic != SETTINGS_MAGIC || s->version != SETTINGS_VERSION) return false;
  if (s->flags & ~SETTINGS_VALID_FLAGS) return false;
  if ((s->flags & SETTINGS_ALWAYS_RESUME) && (s->flags & SETTINGS_ALWAYS_NEW)) return false;
  if (s->dialect > 3 || s->scaling > 2) return false;
  return s->check == settings_check_value(s);
}

// Low byte first whatever the machine's own order: 0x542C5415 is stored as 15 54 2C 54.
static void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

static uint32_t get_u32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would not fit after shifting by 24.
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The word order is the file format: check comes before scaling, and settings_decode reads the
// same offsets, 0 to 20 in steps of 4.
void settings_encode(const settings_t* s, uint8_t bytes[SETTINGS_RECORD_SIZE]) {
  const uint32_t words[6] = {s->magic, s->version, s->flags, s->dialect, s->check, s->scaling};
  for (int i = 0; i < 6; i++) put_u32(bytes + 4 * i, words[i]);
}

// Checks nothing; the caller must pass the result to settings_valid.
void settings_decode(const uint8_t bytes[SETTINGS_RECORD_SIZE], settings_t* s) {
  s->magic = get_u32(bytes);
  s->version = get_u32(bytes + 4);
  s->flags = get_u32(bytes + 8);
  s->dialect = get_u32(bytes + 12);
  s->check = get_u32(bytes + 16);
  s->scaling = get_u32(bytes + 20);
}

// Separates a file that is not there from one that is there but cannot be used. *out is written
// only for a good file.
settings_read_t settings_read_file(const char* path, settings_t* out) {
  if (!path || !*path || platform_path_kind(path) == PLATFORM_PATH_NONE) return SETTINGS_FILE_MISSING;
  FILE* f = platform_file_open_read(path);
  if (!f) return SETTINGS_FILE_BAD;
  uint8_t bytes[SETTINGS_RECORD_SIZE];
  size_t got = fread(bytes, 1, sizeof bytes, f);
  // The file must end exactly after the record, so one byte more or less makes it bad. feof and
  // ferror tell a true end from a read error.
  bool good = got == sizeof bytes && fgetc(f) == EOF && feof(f) && !ferror(f);
  settings_t s = {};
  if (good) {
    settings_decode(bytes, &s);
    good = settings_valid(&s);
  }
  if (fclose(f) != 0) good = false;
  if (!good) return SETTINGS_FILE_BAD;
  *out = s;
  return SETTINGS_FILE_GOOD;
}

void settings_unreadable_text(const char* path, char* out, size_t cap) {
  snprintf(out, cap,
           "The saved settings could not be read. Defaults will be used; the file is preserved until you save "
           "Settings.\n\nSettings file: %s",
           path ? path : "");
}

// The caller's check field is ignored and its record is not changed. Invalid settings are refused
// before the file is touched.
bool settings_write(const char* path, const settings_t* s) {
  settings_t copy = *s;
  copy.check = settings_check_value(&copy);
  if (!settings_valid(&copy)) return false;
  uint8_t bytes[SETTINGS_RECORD_SIZE];
  settings_encode(&copy, bytes);
  return save_file_atomic(path, bytes, sizeof bytes);
}

// Makes the folder when it is missing. On failure out is left empty, provided that it has room for
// the terminator.
bool data_folder_from_value(const char* value, char* out, size_t cap) {
  if (cap) out[0] = 0;
  if (!value || !*value || strlen(value) >= SETTINGS_PATH_MAX) return false;
  int n = snprintf(out, cap, "%s\\VantrelPlus", value);
  if (n < 0 || (size_t)n >= cap || n >= SETTINGS_PATH_MAX) {
    if (cap) out[0] = 0;
    return false;
  }
  // The folder is tested again after a failed creation because another process may have made it in
  // between.
  if (is_directory(out) || make_directory(out) || is_directory(out)) return true;
  out[0] = 0;
  return false;
}

bool data_folder_create(const char* variable, char* out, size_t cap) {
  char value[SETTINGS_PATH_MAX];
  if (!platform_getenv(variable, value, sizeof value)) {
    if (cap) out[0] = 0;
    return false;
  }
  return data_folder_from_value(value, out, cap);
}

// Creates the data folder as a side effect, but not the settings file.
bool settings_path(char* out, size_t cap) {
  char folder[SETTINGS_PATH_MAX];
  if (!data_folder_create("APPDATA", folder, sizeof folder)) {
    if (cap) out[0] = 0;
    return false;
  }
  int n = snprintf(out, cap, "%s\\settings-v1.bin", folder);
  if (n <= 0 || (size_t)n >= cap || n >= SETTINGS_PATH_MAX) {
    if (cap) out[0] = 0;
    return false;
  }
  return true;
}

bool settings_commit(const settings_t* changed) {
  char path[SETTINGS_PATH_MAX];
  if (!settings_path(path, sizeof path)) return false;
  if (!settings_write(path, changed)) return false;
  settings_active = *changed;
  // settings_write filled in the check value only on its own copy, so it is computed again here.
  settings_active.check = settings_check_value(&settings_active);
  return true;
}

// Saves the choice with the other active settings. When the commit fails, settings_active keeps
// the earlier choice.
void settings_card_preview_saved(bool diagrams) {
  settings_t changed = settings_active;
  if (diagrams)
    changed.flags &= ~SETTINGS_CARD_PREVIEWS_TEXT;
  else
    changed.flags |= SETTINGS_CARD_PREVIEWS_TEXT;
  settings_commit(&changed);
}
