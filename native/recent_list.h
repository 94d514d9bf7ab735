// The recent calculators: up to 8 paths, most recent first, kept in
// recent.cfg in the user's roaming application data folder (one path a
// line, each ended by CR LF).
#pragma once
#include <cstddef>

enum { RECENT_MAX = 8, RECENT_PATH_MAX = 4096, RECENT_FILE_READ_MAX = 33599 };

// "<APPDATA>\VantrelPlus\recent.cfg": the variable 1 to 259 characters and
// the paths under 260; the folder is made when missing.
bool recent_path(char* out, size_t cap);
// Reads the list from the file (at start-up).
void recent_list_read();
// Parses the text of a recent file into the list.
void recent_list_parse(const char* text, size_t len);
int recent_count();
const char* recent_entry(int i);
// Moves the path (or a path equal to it ignoring case) to the front; false
// when nothing changed because it is first already.
bool recent_list_touch(const char* path);
// The same, then saves the list when it changed.
void recent_touch(const char* path);
// Writes the list through an atomic save.
bool recent_save();
// Removes entry i from the list (not from the file until recent_save).
void recent_list_remove(int i);
