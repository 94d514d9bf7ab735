/*
 * Locates ROM-related files along a search path, and compares a listing with the ROM words a
 * simulator holds. A search builds candidate paths one by one and returns a heap copy of the first
 * that is a regular file. A listing check joins the pieces of each text line and passes it to the
 * family's parser through sim->ops. Each bank the parsed line names is then compared and the text
 * filed under its word index. The simulator owns those copies in listing_lines, whose length is
 * listing_line_count, and sim_listing_line reads them back.
 */
#include "core/calcdef/rom_listing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"

// dir + sep + name + ext into buf when it fits and names a regular file.
static bool try_path(char* buf, const char* dir, const char* sep, const char* name, const char* ext) {
  // snprintf returns the length it wanted, so a result above ROM_PATH_MAX means buf holds a cut
  // path, which must not be tested as a file.
  int n = snprintf(buf, ROM_PATH_MAX + 1, "%s%s%s%s", dir, sep, name, ext);
  return n >= 0 && n <= ROM_PATH_MAX && is_regular_file(buf);
}

// The end of one directory of a search path: the next ':' or ';', where
// the ':' of a drive ("C:\" or "C:/") belongs to the directory.
static const char* search_path_separator(const char* dir) {
  for (const char* p = dir; *p; p++) {
    // A drive's colon can only be the second character, after a letter, with a slash behind it:
    // "C:/roms;D:/x" splits at ';', while "ab:/x" splits at its colon.
    bool drive = p == dir + 1 && ((dir[0] | 0x20) >= 'a' && (dir[0] | 0x20) <= 'z') && (p[1] == '\\' || p[1] == '/');
    if ((*p == ':' && !drive) || *p == ';') return p;
  }
  return nullptr;
}

char* rom_find_file(const char* name, const char* extension, const char* search_path) {
  if (!name || !*name) return nullptr;
  const char* ext = extension ? extension : "";
  char buf[ROM_PATH_MAX + 1];
  if (try_path(buf, "", "", name, "") || try_path(buf, "", "", name, ext)) return new_string(buf);
  for (const char* dir = search_path; dir && *dir;) {
    const char* colon = search_path_separator(dir);
    size_t len = colon ? (size_t)(colon - dir) : strlen(dir);
    char d[ROM_PATH_MAX + 1];
    // A directory too long for d is passed over and the search goes on with the next one.
    if (len <= ROM_PATH_MAX) {
      memcpy(d, dir, len);
      d[len] = '\0';
      if (try_path(buf, d, "/", name, "") || try_path(buf, d, "/", name, ext)) return new_string(buf);
    }
    if (!colon) break;
    dir = colon + 1;
  }
  diag_error("can't find %s file '%s'\n", ext, name);
  return nullptr;
}

// Keep a copy of the line for the word at index; false when the index is
// past the table's bound or memory runs out.
static bool store_listing_line(sim_t* sim, size_t index, const char* line) {
  if (index >= LISTING_LINES_MAX) return false;
  if (index >= sim->listing_line_count) {
    size_t count = index + 1;
    char** grown = (char**)realloc(sim->listing_lines, count * sizeof(char*));
    if (!grown) return false;
    // Slots between the old end and index become null: storing index 5 in an empty array leaves 0
    // to 4 reading as no line.
    memset(grown + sim->listing_line_count, 0, (count - sim->listing_line_count) * sizeof(char*));
    sim->listing_lines = grown;
    sim->listing_line_count = count;
  }
  char* copy = new_string(line);
  if (!copy) return false;
  // The old line goes only once its copy exists, so running out of memory keeps it.
  free(sim->listing_lines[index]);
  sim->listing_lines[index] = copy;
  return true;
}

const char* sim_listing_line(const sim_t* sim, size_t index) {
  return sim->listing_lines && index < sim->listing_line_count ? sim->listing_lines[index] : nullptr;
}

static const char* stored_line(sim_t* sim, size_t index) {
  const char* line = sim_listing_line(sim, index);
  // The result is printed with %s, so an absent line becomes an empty string.
  return line ? line : "";
}

static void check_line(sim_t* sim, const char* line) {
  int banks = 0, address = 0;
  rom_word_t word = 0;
  if (!sim->ops->parse_listing_line || !sim->ops->parse_listing_line(line, &banks, &address, &word)) return;
  int bank_count = sim->ops->get_max_rom_bank(sim);
  size_t page_size = (size_t)sim->ops->get_rom_page_size(sim);
  for (int bank = 0; bank < bank_count && bank < 32; bank++) {
    if (!(banks & (1 << bank))) continue;
    // With a page size of 4096, address 5 in bank 2 is word 5 + 4096 * 2 = 8197.
    size_t index = (size_t)address + page_size * (size_t)bank;
    rom_word_t rom = 0;
    if (!sim->ops->read_rom(sim, (uint8_t)bank, (uint32_t)address, &rom)) {
      diag_error("listing line for which there was no code in object file, bank %d address %o\n", bank, address);
      diag_error("src: %s\n", stored_line(sim, index));
    } else if (rom != word) {
      diag_error("listing line for which object code does not match object file, bank %d address %o\n", bank,
              address);
      diag_error("src: %s\n", stored_line(sim, index));
      diag_error("object file: %04o\n", rom);
    }
    // The line is kept after a reported difference too, so the array shows the listing's text and
    // not proof of a match.
    if (!store_listing_line(sim, index, line))
      diag_error("listing line not kept (word %llu of at most %d), bank %d address %o\n", (unsigned long long)index,
                 (int)LISTING_LINES_MAX, bank, address);
  }
}

bool sim_check_listing(sim_t* sim, const char* path) {
  FILE* f = platform_file_open_read(path);
  if (!f) {
    diag_error("error opening listing file\n");
    return false;
  }
  char buf[1024];
  char line[LISTING_LINE_MAX + 1];
  size_t used = 0;
  bool truncated = false;
  // Read whole lines; a line is kept to its first 79 characters.
  while (fgets(buf, sizeof buf, f)) {
    size_t n = strlen(buf);
    bool end = n > 0 && buf[n - 1] == '\n';
    if (end) buf[--n] = '\0';
    if (!truncated) {
      // Only the room left is copied: a line of 100 characters keeps 79, and its remaining pieces
      // are read but dropped.
      size_t take = n < LISTING_LINE_MAX - used ? n : LISTING_LINE_MAX - used;
      memcpy(line + used, buf, take);
      used += take;
      truncated = used == LISTING_LINE_MAX;
    }
    // Without a line end, and with more file to come, this was one piece of a longer line, so the
    // next read continues it.
    if (!end && !feof(f)) continue;
    line[used] = '\0';
    while (used > 0 && (line[used - 1] == ' ' || line[used - 1] == '\t' || line[used - 1] == '\r')) line[--used] = '\0';
    check_line(sim, line);
    used = 0;
    truncated = false;
  }
  fclose(f);
  return true;
}
