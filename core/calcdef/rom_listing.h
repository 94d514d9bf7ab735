// ROM-related files: finding them, and checking a ROM listing file against
// the ROM a simulator has loaded.
#pragma once
#include <cstddef>

struct sim_t;

// The listing keeps at most LISTING_LINES_MAX lines, one per ROM word index
// (address + page size x bank), enough for every family's ROM.
enum { ROM_PATH_MAX = 259, LISTING_LINE_MAX = 79, LISTING_LINES_MAX = 1 << 18 };

// The path of a ROM-related file (heap string, the caller frees it): the name
// as given when it is a regular file, else with the extension appended, else
// in each directory of the search path (also with the extension), whose
// directories are separated by ':' or ';' (a drive's "C:" is no separator). None without a name; a name that is not found gives none and
// "can't find %s file '%s'" on standard error.
char* rom_find_file(const char* name, const char* extension, const char* search_path);
// Compare each line of a listing file that the family's listing parser
// accepts with the loaded ROM, reporting missing and differing words on
// standard error, and keep the lines in the simulator's per-word listing
// array; a line whose word index is past the bound (or that finds no memory)
// is reported there and not kept. False only when the file cannot be opened.
bool sim_check_listing(sim_t* sim, const char* path);
// The kept listing line of the ROM word at index, or none.
const char* sim_listing_line(const sim_t* sim, size_t index);
