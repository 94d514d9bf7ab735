/*
 * Keeps the recent paths in one fixed array, the newest at index 0, and mirrors them to a text
 * file. recent_list_read finds the file through recent_path and replaces the array by way of
 * recent_list_parse. Touching and removing change only memory, and recent_touch adds the save when
 * the order changed. The array and its count are shared by all of these functions without a lock,
 * so calls must not overlap.
 */
#include "native/recent_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "core/util/text_encoding.h"
#include "native/platform_process.h"

namespace {
// Slots 0 to count - 1 are valid, and later slots may still hold old text.
char entries[RECENT_MAX][RECENT_PATH_MAX];
int count;
}  // namespace

bool recent_path(char* out, size_t cap) {
  if (cap) out[0] = 0;
  char value[RECENT_PATH_MAX];
  if (!platform_getenv("APPDATA", value, sizeof value)) return false;
  size_t n = strlen(value);
  if (n < 1 || n > 259) return false;
  char folder[RECENT_PATH_MAX];
  int m = snprintf(folder, sizeof folder, "%s\\VantrelPlus", value);
  if (m <= 0 || m >= 260) return false;
  // The second directory test accepts a folder that someone else made between the first test and
  // the attempt to make it.
  if (!is_directory(folder) && !make_directory(folder) && !is_directory(folder)) return false;
  m = snprintf(out, cap, "%s\\recent.cfg", folder);
  // The folder adds 12 characters and the file name 11, so a variable of 236 characters gives the
  // longest accepted path, 259.
  if (m <= 0 || m >= 260 || (size_t)m >= cap) {
    if (cap) out[0] = 0;
    return false;
  }
  return true;
}

// A line that can name a file: a full path (from a drive, a server or, on
// POSIX, the root) in well-formed UTF-8 without control characters or the
// characters that no Windows path holds. The list holds only full paths.
static bool usable_path(const char* text, size_t n) {
  bool drive = n >= 3 && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z') && text[1] == ':' &&
               (text[2] == '\\' || text[2] == '/');
  bool server = n >= 3 && text[0] == '\\' && text[1] == '\\';
  // text[0] is read without a length test, so n must be at least 1.
  if (!drive && !server && text[0] != '/') return false;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)text[i];
    // A colon may stand only at index 1, so "C:\a:b" is refused at index 4.
    if (c < 0x20 || c == 0x7f || strchr("<>\"|?*", c) || (c == ':' && i != 1)) return false;
  }
  return utf8_valid(text, n);
}

void recent_list_parse(const char* text, size_t len) {
  count = 0;
  size_t i = 0;
  while (i < len && count < RECENT_MAX) {
    size_t start = i;
    while (i < len && text[i] != '\r' && text[i] != '\n') i++;
    size_t n = i - start;
    // A line that is too long or unusable is skipped whole and takes no slot. The strict limit
    // leaves room for the terminator.
    if (n > 0 && n < RECENT_PATH_MAX && usable_path(text + start, n)) {
      memcpy(entries[count], text + start, n);
      entries[count][n] = 0;
      count++;
    }
    while (i < len && (text[i] == '\r' || text[i] == '\n')) i++;
  }
}

void recent_list_read() {
  count = 0;
  char path[RECENT_PATH_MAX];
  if (!recent_path(path, sizeof path)) return;
  FILE* f = platform_file_open_read(path);
  if (!f) return;
  static char text[RECENT_FILE_READ_MAX];
  // Eight entries of 4095 characters with their line ends take 8 * 4097 = 32776 bytes, so a saved
  // list fits the buffer.
  size_t len = fread(text, 1, sizeof text, f);
  fclose(f);
  recent_list_parse(text, len);
}

int recent_count() { return count; }
// The pointer leads into the array, so its text can change with the next touch, removal or read.
const char* recent_entry(int i) { return i >= 0 && i < count ? entries[i] : nullptr; }

bool recent_list_touch(const char* path) {
  char p[RECENT_PATH_MAX];
  // The copy comes first because path may point into entries, which the shift below overwrites.
  str_copy_bounded(p, path ? path : "", sizeof p);
  if (!p[0]) return false;
  int match = -1;
  for (int i = 0; i < count; i++)
    if (str_equal_nocase(entries[i], p)) match = i;
  if (match == 0) return false;
  // The shift ends at the slot to be overwritten. With 5 entries that is slot 3 for a match at 3
  // and slot 5 for a new path; with 8 entries a new path drops slot 7.
  int last = match > 0 ? match : (count < RECENT_MAX ? count : RECENT_MAX - 1);
  // Runs downwards so that each entry is copied before its slot is overwritten.
  for (int i = last; i > 0; i--) memcpy(entries[i], entries[i - 1], RECENT_PATH_MAX);
  memcpy(entries[0], p, RECENT_PATH_MAX);
  if (match < 0 && count < RECENT_MAX) count++;
  return true;
}

void recent_touch(const char* path) {
  if (recent_list_touch(path)) recent_save();
}

bool recent_save() {
  char path[RECENT_PATH_MAX];
  if (!recent_path(path, sizeof path)) return false;
  std::string text;
  for (int i = 0; i < count; i++) {
    text += entries[i];
    text += "\r\n";
  }
  return save_file_atomic(path, text.data(), text.size());
}

void recent_list_remove(int i) {
  if (i < 0 || i >= count) return;
  for (int k = i; k + 1 < count; k++) memcpy(entries[k], entries[k + 1], RECENT_PATH_MAX);
  count--;
}
