// HP-41 user code held in ROM words (one byte per word): decoding one
// instruction, the user-code programs that a ROM page's function table
// lists, the bounds of the routine around an address, and a routine's
// listing.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;

// A ROM location: (bank + 1) << 16 | address.
inline uint32_t hp41_rom_key(int bank, uint32_t address) { return ((uint32_t)(bank + 1) << 16) | (address & 0xFFFF); }

// The length in words of the instruction at a ROM address (below limit),
// 0 when it cannot be read or is incomplete; out_is_end (optional) is set
// for an END; the text is optional.
size_t usercode_decode(sim_t* sim, int bank, uint32_t address, uint32_t limit, char* text, size_t capacity,
                       bool* out_is_end);

typedef void (*rom_program_fn)(void* data, uint32_t key, const char* name);

// Calls back with the key and name of every user-code program with a global
// label that the page's function table lists; the table's entry count, or -1
// when the table is not valid or a read fails before it is known.
int rom_program_labels(sim_t* sim, int bank, int page, rom_program_fn callback, void* data);
// rom_program_labels for every bank and the pages 3 to 15.
void rom_programs_each(sim_t* sim, rom_program_fn callback, void* data);

struct routine_bounds_t {
  uint32_t address;
  uint32_t start;  // the highest program label at or below the address, 0 when none
  uint32_t end;    // the lowest label above it, else the end of the page (or of the module's next page)
};
routine_bounds_t routine_bounds(sim_t* sim, int bank, uint32_t address);

// The listing of the routine that starts at the key's address (lines
// "%u  %s", with bytes a tab and the words); newly allocated (free()), none
// when the address does not start a routine.
char* hp41_rom_function_listing(sim_t* sim, uint32_t packed_address, bool with_bytes);
