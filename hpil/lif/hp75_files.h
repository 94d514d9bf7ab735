// HP-75 programs from files of the computer: a LIF image holding HP-75
// files, a single HP-75 file as the HP-75 stores it, or a BASIC listing with
// numbered lines, read into a list of files to offer; and the LIF image
// (volume LOADER) that the HP-75 copies the chosen files from.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  HP75_FILE_NAME_MAX = 8,
  HP75_FILE_HEADER = 18,
  HP75_FILE_NOTE_MAX = 80,
  HP75_FILE_TITLE_MAX = 32
};

struct hp75_file_t {
  char name[HP75_FILE_NAME_MAX + 1];
  char letter;  // the kind, 0 for a listing
  uint32_t size;
  uint16_t lif_type;
  uint8_t date[6];  // BCD: year modulo 100, month, day, hour, minute, second
  uint8_t implementation[6];
  uint8_t* data;  // HP-75 files: the header and the data
  size_t length;
  char** lines;  // listings: the program lines
  int32_t line_count;
  bool chosen;  // the file can be loaded
  char note[HP75_FILE_NOTE_MAX + 1];
};

struct hp75_file_list_t {
  hp75_file_t* files;
  int32_t count;
  int32_t capacity;
  char title[HP75_FILE_TITLE_MAX + 1];
};

// The kind's name: "BASIC listing" for 0, the table's name, else "HP-75 file".
const char* hp75_kind_name(char letter);
// The letter of a LIF type, 0 when none.
char hp75_letter_for_type(uint16_t type);
// The LIF type of a letter for a single HP-75 file (0 for I and unknown).
uint16_t hp75_type_for_letter(char letter);
// True when the text (trailing spaces ignored) is a name the HP-75 takes;
// its first 8 characters upper-cased go to name, *too_long tells whether
// more remained.
bool hp75_name_valid(const char* text, size_t length, char name[HP75_FILE_NAME_MAX + 1], bool* too_long);
bool hp75_read_file(const char* path, hp75_file_list_t* list, char* message, size_t size);
bool hp75_parse_file(const uint8_t* data, size_t length, const char* path, hp75_file_list_t* list, char* message,
                     size_t size);
void hp75_file_list_free(hp75_file_list_t* list);
// Writes the chosen HP-75 files (selection[i] true, none: every chosen one)
// into a LIF image at the path.
bool hp75_write_loader_image(const hp75_file_list_t* list, const bool* selection, const char* path, char* message,
                             size_t size);
