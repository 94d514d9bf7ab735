/*
 * Turns the bytes of a file into a list of HP-75 files, and writes chosen entries back out as a
 * LIF image. Parsing tries a LIF image first, judged by size and the first two bytes, then a
 * single HP-75 file, then a BASIC listing; data that starts like an image does not fall through to
 * the other two. The parsers copy what they keep, so the input can be freed afterwards, and the
 * list owns the copies until hp75_file_list_free. A failed parse releases the list itself. An
 * image entry that cannot be loaded stays listed with a note and chosen false.
 */
#include "hpil/lif/hp75_files.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/clock.h"
#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "hpil/lif/lif_bytes.h"
#include "hpil/lif/lif_image_file.h"
#include "hpil/lif/lif_volume.h"

namespace {

struct kind_t {
  char letter;
  uint16_t type;
  const char* name;
};

const kind_t kinds[] = {
    {'B', 0xE088, "BASIC"},   {'L', 0xE089, "LEX"},      {'T', 0xE052, "text"},         {'W', 0xE08A, "worksheet"},
    {'R', 0xE08B, "ROM file"}, {'A', 0xE053, "appointments"}, {'I', 0x0001, "LIF1 text"},
};

// Given to single HP-75 files, which come without a LIF directory entry to take these bytes from.
const uint8_t default_implementation[6] = {0x80, 0x01, 0x20, 0x20, 0x20, 0x20};
const char* const too_large = "The file is larger than 16 MB, the largest HP-IL disc.";
const char* const out_of_memory = "Out of memory.";

// Returns false in every case, so that a caller can report and return in one statement. A null or
// zero-sized message is skipped, and a long text is cut to fit.
bool fail(char* message, size_t size, const char* format, ...) {
  if (message && size) {
    va_list args;
    va_start(args, format);
    vsnprintf(message, size, format, args);
    va_end(args);
  }
  return false;
}

// The format must take exactly one string; a fixed text is passed as the value of "%s".
void note(hp75_file_t* f, const char* format, const char* value) {
  snprintf(f->note, sizeof f->note, format, value);
}

// The array grows 8, 16, 32 and so on. realloc may move it, so a pointer returned earlier must not
// be used after the next call. When it fails, the old array still belongs to the list. The new
// entry is zeroed, so freeing it before data or lines are set does no harm.
hp75_file_t* add_file(hp75_file_list_t* list) {
  if (list->count == list->capacity) {
    int32_t capacity = list->capacity ? list->capacity * 2 : 8;
    hp75_file_t* grown = (hp75_file_t*)realloc(list->files, (size_t)capacity * sizeof *grown);
    if (!grown) return nullptr;
    list->files = grown;
    list->capacity = capacity;
  }
  hp75_file_t* f = &list->files[list->count++];
  memset(f, 0, sizeof *f);
  return f;
}

uint8_t bcd(int v) { return (uint8_t)((v / 10 % 10) << 4 | v % 10); }

// Seconds of the header's time: whole days from day 1 = 1 January 1900.
void date_from_seconds(uint32_t seconds, uint8_t date[6]) {
  // Day 1 is 1 January 1900, hence the -1; a time of 0 gives 31 December 1899. For example 90061
  // seconds are day 1 plus 3661 seconds: 1 January 1900, 01:01:01.
  int64_t days = days_from_civil(1900, 1, 1) + (int64_t)(seconds / 86400) - 1;
  // Civil date of a day count from 1970-01-01.
  int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // Years are counted from 1 March here, which puts the leap day last; mp is 0 for March and 11
  // for February. For 1 January doy is 306, so mp = 1532 / 153 = 10, day = 306 - 306 + 1 = 1 and
  // month = 10 - 9 = 1.
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  int day = (int)(doy - (153 * mp + 2) / 5 + 1), month = (int)(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  int64_t year = yoe + era * 400 + (month <= 2);
  uint32_t in_day = seconds % 86400;
  int parts[6] = {(int)(year % 100), month, day, (int)(in_day / 3600), (int)(in_day / 60 % 60), (int)(in_day % 60)};
  for (int i = 0; i < 6; i++) date[i] = bcd(parts[i]);
}

// The path's file name up to its first '.'.
void path_stem(const char* path, char* out, size_t size) {
  out[0] = 0;
  if (!path) return;
  const char* name = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') name = p + 1;
  // The first dot ends the stem: "a.b.c" gives "a", and a name that starts with a dot gives an
  // empty stem, which hp75_name_valid refuses.
  size_t n = strcspn(name, ".");
  snprintf(out, size, "%.*s", (int)(n < size - 1 ? n : size - 1), name);
}

bool path_name(const char* path, char name[HP75_FILE_NAME_MAX + 1]) {
  char stem[256];
  path_stem(path, stem, sizeof stem);
  bool too_long = false;
  return hp75_name_valid(stem, strlen(stem), name, &too_long);
}

// --- LIF images ---

// False only when memory ran out.
bool lif_file(const uint8_t* image, const lif_entry_t& e, hp75_file_t* f) {
  bool too_long = false;
  bool valid = hp75_name_valid(e.name, LIF_NAME_LEN, f->name, &too_long);
  // A refused name was left empty by hp75_name_valid. The raw one is shown instead, so that the
  // user can still tell which file the note is about.
  if (!valid) {
    snprintf(f->name, sizeof f->name, "%.8s", e.name);
    for (int n = (int)strlen(f->name); n > 0 && f->name[n - 1] == ' '; n--) f->name[n - 1] = 0;
  }
  f->lif_type = e.type;
  memcpy(f->date, e.date, sizeof f->date);
  memcpy(f->implementation, e.implementation, sizeof f->implementation);
  f->letter = hp75_letter_for_type(e.type);
  char type_name[LIF_TYPE_NAME_MAX];
  // True although the file cannot be loaded: the entry stays in the list with its note, without
  // data and not chosen. False would make parse_lif give up the whole image.
  if (!f->letter) return note(f, "not an HP-75 file (LIF type %s)", lif_type_name(e.type, type_name)), true;
  // The check bounded every file's blocks by the image.
  const uint8_t* at = image + (size_t)e.start * LIF_BLOCK;
  size_t room = (size_t)e.length * LIF_BLOCK;
  size_t length = room;
  if (f->letter == 'I') {
    f->size = (uint32_t)room;
  } else {
    // The length is little-endian, unlike LIF's own numbers, and leaves out the 18-byte header.
    // With 256-byte blocks, d = 300 needs 318 bytes and so two blocks; in a single block the file
    // is reported as damaged. A file without blocks has no header to read, so its bytes are not
    // touched.
    uint32_t d = e.length ? (uint32_t)(at[2] | at[3] << 8) : 0;
    if (e.length == 0 || (size_t)d + HP75_FILE_HEADER > room)
      return note(f, "%s", "damaged: its length is beyond its LIF blocks"), true;
    f->size = d;
    length = d + HP75_FILE_HEADER;
  }
  // Checked after the length, so a file with both faults gets the note about damage, and the size
  // is already set for display.
  if (!valid) return note(f, "%s", "its name is not one the HP-75 takes"), true;
  f->data = (uint8_t*)malloc(length);
  if (!f->data) return false;
  // parse_lif frees the image once the directory is read, so the entry needs its own copy.
  memcpy(f->data, at, length);
  f->length = length;
  f->chosen = true;
  if (too_long) {
    char lif_name[LIF_NAME_LEN + 1];
    snprintf(lif_name, sizeof lif_name, "%s", e.name);
    for (int n = (int)strlen(lif_name); n > 0 && lif_name[n - 1] == ' '; n--) lif_name[n - 1] = 0;
    note(f, "its LIF name %s is longer than 8 characters", lif_name);
  }
  return true;
}

bool parse_lif(const uint8_t* data, size_t length, hp75_file_list_t* list, char* message, size_t size) {
  // This bound comes first because it also keeps the block count and the byte sizes below within
  // their types.
  if (length > LIF_IMAGE_MAX_BYTES) return fail(message, size, "%s", too_large);
  uint32_t blocks = (uint32_t)((length + LIF_BLOCK - 1) / LIF_BLOCK);
  uint8_t* image = (uint8_t*)malloc((size_t)blocks * LIF_BLOCK);
  if (!image) return fail(message, size, "%s", out_of_memory);
  // The last block may be partial. Filling with FF first gives the reader whole blocks with
  // defined contents: 513 bytes become three blocks, the last with 255 bytes of FF.
  memset(image, 0xFF, (size_t)blocks * LIF_BLOCK);
  memcpy(image, data, length);
  lif_volume_info_t info;
  int32_t status = lif_volume_info(image, blocks, &info);
  if (status != LIF_VALID) {
    free(image);
    if (status == LIF_BLANK) return fail(message, size, "%s", "The LIF image is blank: it holds no files.");
    return fail(message, size, "%s", lif_status_text(status, info.detail));
  }
  char label[LIF_LABEL_LEN + 1];
  snprintf(label, sizeof label, "%s", info.label);
  for (int n = (int)strlen(label); n > 0 && label[n - 1] == ' '; n--) label[n - 1] = 0;
  snprintf(list->title, sizeof list->title, "LIF image%s%s", label[0] ? " " : "", label);
  uint32_t entries = lif_directory_entries(&info);
  bool ok = true;
  for (uint32_t i = 0; i < entries && ok; i++) {
    lif_entry_t e;
    // The first end entry closes the directory, whatever follows it. Purged entries are passed
    // over, so an image holding nothing else ends in the "holds no files" message.
    if (!lif_read_entry(image, &info, i, &e) || e.type == LIF_TYPE_END) break;
    if (e.type == LIF_TYPE_PURGED) continue;
    hp75_file_t* f = add_file(list);
    ok = f && lif_file(image, e, f);
  }
  free(image);
  if (!ok) return fail(message, size, "%s", out_of_memory);
  if (list->count == 0) return fail(message, size, "%s", "The LIF image holds no files.");
  return true;
}

// --- a single HP-75 file ---

bool parse_single(const uint8_t* data, size_t length, const char* path, hp75_file_list_t* list) {
  uint32_t d = (uint32_t)(data[2] | data[3] << 8);
  // The caller has made sure of 18 bytes. Up to 255 bytes may follow the file, as when it was
  // padded to a whole block: d = 300 accepts 318 to 573 bytes. The surplus is not copied.
  if (length < (size_t)d + HP75_FILE_HEADER || length > (size_t)d + HP75_FILE_HEADER + 255) return false;
  char letter = (char)data[0];
  uint16_t type = hp75_type_for_letter(letter);
  if (!type) return false;
  char name[HP75_FILE_NAME_MAX + 1];
  bool too_long = false;
  // Bytes 10 to 17 hold the name. When the HP-75 would not take it, the path's stem is tried
  // before the data is refused.
  if (!hp75_name_valid((const char*)data + 10, 8, name, &too_long) && !path_name(path, name)) return false;
  hp75_file_t* f = add_file(list);
  if (!f) return false;
  snprintf(list->title, sizeof list->title, "HP-75 file");
  snprintf(f->name, sizeof f->name, "%s", name);
  f->letter = letter;
  f->lif_type = type;
  f->size = d;
  memcpy(f->implementation, default_implementation, sizeof f->implementation);
  // Little-endian seconds. The top byte is widened to unsigned before the shift, since 128 or more
  // would not fit a signed int.
  date_from_seconds((uint32_t)(data[6] | data[7] << 8 | data[8] << 16 | (uint32_t)data[9] << 24), f->date);
  f->length = (size_t)d + HP75_FILE_HEADER;
  f->data = (uint8_t*)malloc(f->length);
  if (!f->data) {
    // Takes the entry back, because hp75_parse_file goes on to try the same list as a BASIC
    // listing.
    list->count--;
    return false;
  }
  memcpy(f->data, data, f->length);
  f->chosen = true;
  return true;
}

// --- BASIC listings ---

struct line_t {
  // Points into the input and has no terminating 0, so length must be used.
  const char* text;
  size_t length;
};

// The next line and where the one after it starts.
bool next_line(const uint8_t* data, size_t length, size_t* at, line_t* line) {
  if (*at >= length) return false;
  size_t start = *at, end = start;
  while (end < length && data[end] != '\n' && data[end] != '\r') end++;
  size_t next = end;
  if (next < length && data[next] == '\r') next++;
  // CR, LF and CR LF each end one line. In "10 A\r\n20 B" end is 4 and next becomes 6; without the
  // second step the LF would count as an empty line.
  if (next < length && data[next] == '\n' && (next == end || data[end] == '\r')) next++;
  if (next == end && end < length) next++;
  *at = next;
  while (end > start && (data[end - 1] == ' ' || data[end - 1] == '\t')) end--;
  line->text = (const char*)data + start;
  line->length = end - start;
  return true;
}

// Also takes null with a count of 0, as for entries that are not listings.
void free_lines(char** lines, int32_t count) {
  for (int32_t i = 0; i < count; i++) free(lines[i]);
  free(lines);
}

bool parse_listing(const uint8_t* data, size_t length, const char* path, hp75_file_list_t* list, bool* no_memory) {
  // Control characters other than tab, LF and CR mark the data as binary. Bytes from 128 up are
  // let through.
  for (size_t i = 0; i < length; i++)
    if ((data[i] < 32 && data[i] != 9 && data[i] != 10 && data[i] != 13) || data[i] == 127) return false;
  char name[HP75_FILE_NAME_MAX + 1] = "";
  bool named = false, shortened = false;
  char** lines = nullptr;
  int32_t count = 0, capacity = 0;
  size_t at = 0;
  line_t line;
  while (next_line(data, length, &at, &line)) {
    if (line.length == 0) continue;
    if (isdigit((unsigned char)line.text[0])) {
      if (count == capacity) {
        int32_t grown = capacity ? capacity * 2 : 64;
        char** more = (char**)realloc(lines, (size_t)grown * sizeof *more);
        // The old array is still valid when realloc fails, so it can be freed here. no_memory
        // separates this from data that is simply not a listing.
        if (!more) return free_lines(lines, count), *no_memory = true, false;
        lines = more;
        capacity = grown;
      }
      char* copy = (char*)malloc(line.length + 1);
      if (!copy) return free_lines(lines, count), *no_memory = true, false;
      memcpy(copy, line.text, line.length);
      copy[line.length] = 0;
      lines[count++] = copy;
      continue;
    }
    // Unnumbered lines may stand only before the program. One after it, even a numbered line
    // indented by a space, makes the data no listing.
    if (count > 0) return free_lines(lines, count), false;
    if (line.length > 5 && strncmp(line.text, "name:", 5) == 0) {
      size_t skip = 5;
      while (skip < line.length && line.text[skip] == ' ') skip++;
      bool too_long = false;
      // The first valid name wins. Testing named first matters, since hp75_name_valid clears name
      // when it refuses a later one.
      if (!named && hp75_name_valid(line.text + skip, line.length - skip, name, &too_long)) {
        named = true;
        shortened = too_long;
      }
      continue;
    }
    // Other lines before the program must look like "key: value"; this keeps ordinary text from
    // passing as a listing.
    if (!memchr(line.text, ':', line.length)) return free_lines(lines, count), false;
  }
  if (count == 0) return free_lines(lines, count), false;
  // The path's stem is next: "my-prog.bas" gives MY-PROG, while "2nd.bas" starts with a digit and
  // becomes PROGRAM.
  if (!named) {
    char stem[256];
    path_stem(path, stem, sizeof stem);
    bool too_long = false;
    if (hp75_name_valid(stem, strlen(stem), name, &too_long))
      shortened = too_long;
    else
      snprintf(name, sizeof name, "PROGRAM");
  }
  hp75_file_t* f = add_file(list);
  if (!f) return free_lines(lines, count), *no_memory = true, false;
  snprintf(list->title, sizeof list->title, "BASIC listing");
  snprintf(f->name, sizeof f->name, "%s", name);
  // The list owns the lines from here on. data stays null, which keeps a listing out of the
  // loader's image.
  f->lines = lines;
  f->line_count = count;
  f->chosen = true;
  if (shortened) note(f, "%s", "its name is shortened to 8 characters");
  return true;
}

}  // namespace

const char* hp75_kind_name(char letter) {
  if (letter == 0) return "BASIC listing";
  for (const kind_t& k : kinds)
    if (k.letter == letter) return k.name;
  return "HP-75 file";
}

char hp75_letter_for_type(uint16_t type) {
  for (const kind_t& k : kinds)
    if (k.type == type) return k.letter;
  return 0;
}

uint16_t hp75_type_for_letter(char letter) {
  for (const kind_t& k : kinds)
    if (k.letter == letter && k.letter != 'I') return k.type;
  return 0;
}

bool hp75_name_valid(const char* text, size_t length, char name[HP75_FILE_NAME_MAX + 1], bool* too_long) {
  name[0] = 0;
  if (too_long) *too_long = false;
  if (!text) return false;
  // The text may lack a terminating 0, as in a file header, so the search stops at length.
  size_t n = strnlen(text, length);
  while (n > 0 && text[n - 1] == ' ') n--;
  if (too_long) *too_long = n > HP75_FILE_NAME_MAX;
  size_t keep = n < HP75_FILE_NAME_MAX ? n : (size_t)HP75_FILE_NAME_MAX;
  // Just the kept characters are checked: "LONGNAME:X" passes as LONGNAME with *too_long set. A
  // space inside, as in "MY PROG", is refused.
  for (size_t i = 0; i < keep; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c < 0x21 || c > 0x7E || c == '"' || c == '\'' || c == ':') {
      name[0] = 0;
      return false;
    }
    name[i] = (char)toupper(c);
  }
  name[keep] = 0;
  if (keep == 0 || !(isalpha((unsigned char)name[0]) || name[0] == '.')) {
    name[0] = 0;
    return false;
  }
  return true;
}

bool hp75_parse_file(const uint8_t* data, size_t length, const char* path, hp75_file_list_t* list, char* message,
                     size_t size) {
  if (!list) return fail(message, size, "%s", out_of_memory);
  // Former contents are overwritten, not freed; a list in use must go through hp75_file_list_free
  // first.
  memset(list, 0, sizeof *list);
  if (!data || length == 0) return fail(message, size, "The file is empty.");
  if (length >= 2 * LIF_BLOCK && data[0] == 0x80 && data[1] == 0x00) {
    bool ok = parse_lif(data, length, list, message, size);
    if (!ok) hp75_file_list_free(list);
    return ok;
  }
  if (length >= HP75_FILE_HEADER && parse_single(data, length, path, list)) return true;
  bool no_memory = false;
  if (parse_listing(data, length, path, list, &no_memory)) return true;
  hp75_file_list_free(list);
  if (no_memory) return fail(message, size, "%s", out_of_memory);
  return fail(message, size, "%s",
              "This is not an HP-75 file: not a LIF image, an HP-75 file (BASIC, LEX, text ...) or a BASIC listing "
              "with numbered lines.");
}

bool hp75_read_file(const char* path, hp75_file_list_t* list, char* message, size_t size) {
  // Cleared before reading, so that the list can be freed even when the file does not open.
  if (list) memset(list, 0, sizeof *list);
  char* data = nullptr;
  size_t length = 0;
  file_read_status_t r = path ? file_read_all(path, LIF_IMAGE_MAX_BYTES, &data, &length) : FILE_READ_CANNOT_OPEN;
  if (r == FILE_READ_CANNOT_OPEN) return fail(message, size, "The file cannot be opened.");
  if (r == FILE_READ_TOO_LARGE) return fail(message, size, "%s", too_large);
  if (r != FILE_READ_OK) return fail(message, size, "%s", out_of_memory);
  bool ok = hp75_parse_file((const uint8_t*)data, length, path, list, message, size);
  free(data);
  return ok;
}

void hp75_file_list_free(hp75_file_list_t* list) {
  if (!list) return;
  for (int32_t i = 0; i < list->count; i++) {
    free(list->files[i].data);
    free_lines(list->files[i].lines, list->files[i].line_count);
  }
  free(list->files);
  // Leaves an empty list, so a second call finds nothing to free.
  memset(list, 0, sizeof *list);
}

bool hp75_write_loader_image(const hp75_file_list_t* list, const bool* selection, const char* path, char* message,
                             size_t size) {
  const char* shown = path ? path : "";
  if (!list || !path || !*path) return fail(message, size, "The loader's image could not be written to %s.", shown);
  // Two blocks before the directory and the small medium's 16 directory blocks. A file of 318
  // bytes adds 2, making 20.
  uint64_t need = 2 + 16;
  // Counting and writing share this test, so the medium is sized for the same files that are then
  // stored.
  auto taken = [&](int32_t i) {
    const hp75_file_t& f = list->files[i];
    return f.chosen && f.data && f.lif_type && (!selection || selection[i]);
  };
  for (int32_t i = 0; i < list->count; i++)
    if (taken(i)) need += (list->files[i].length + LIF_BLOCK - 1) / LIF_BLOCK;
  if (need >= 64001) return fail(message, size, "The files chosen are larger than 16 MB.");
  uint32_t medium = need <= 512 ? 512 : 64000, directory = need <= 512 ? 16 : 250;
  uint8_t* image = (uint8_t*)malloc((size_t)medium * LIF_BLOCK);
  if (!image) return fail(message, size, "The loader's image could not be written to %s.", shown);
  uint32_t in_use = directory + 2;
  bool ok = lif_format_volume(image, in_use, medium, directory, "LOADER", nullptr) == LIF_VALID;
  for (int32_t i = 0; i < list->count && ok; i++) {
    const hp75_file_t& f = list->files[i];
    if (taken(i))
      ok = lif_create_file(image, medium, &in_use, f.name, f.lif_type, f.implementation, f.date, f.data, f.length) ==
           LIF_VALID;
  }
  // The buffer covers the whole medium, but the file ends with the last block in use. If an
  // earlier step failed, nothing is written to the path.
  ok = ok && save_file_atomic(path, image, (size_t)in_use * LIF_BLOCK);
  free(image);
  if (!ok) return fail(message, size, "The loader's image could not be written to %s.", shown);
  if (message && size) message[0] = 0;
  return true;
}
