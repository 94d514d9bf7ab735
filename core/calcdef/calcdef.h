// Calculator definition files (.vcd): the parsed record and its queries.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct chip_t;
struct calcdef_t;

calcdef_t* calcdef_load(sim_t* sim, const char* path);
// The same from bytes in memory (the path is used as the document URL and in messages).
calcdef_t* calcdef_load_memory(sim_t* sim, const char* path, const char* data, size_t len);
void calcdef_free(calcdef_t* calcdef);
const char* calcdef_last_error();

uint32_t calcdef_get_arch(const calcdef_t* calcdef);
uint32_t calcdef_get_arch_variant(const calcdef_t* calcdef);
int32_t calcdef_get_platform(const calcdef_t* calcdef);
const char* calcdef_get_model(const calcdef_t* calcdef);
// The SHA-256 (64 hex digits) its replacement board's firmware image must
// have, or none when the definition gives none.
const char* calcdef_get_board_sha256(const calcdef_t* calcdef);
double calcdef_get_clock_frequency(const calcdef_t* calcdef);
bool calcdef_get_as_flags(const calcdef_t* calcdef);
const char* calcdef_get_copyright(const calcdef_t* calcdef);
const char* calcdef_get_license(const calcdef_t* calcdef);
uint32_t calcdef_data_size(const calcdef_t* calcdef);
// ROM words the definition wrote (its loc elements in "inst" memories).
uint64_t calcdef_rom_word_count(const calcdef_t* calcdef);
const uint64_t* calcdef_get_chargen(const calcdef_t* calcdef, const char* chip_id);
// LCD segment map entry of (digit, segment): register x 256 + bit, or -1 when
// the segment is not wired or the definition has no such entry.
int calcdef_get_lcd_segment(const calcdef_t* calcdef, int digit, int segment);
bool calcdef_get_key_target(calcdef_t* calcdef, int user_keycode, int* hw_keycode, chip_t** chip1, int* number1,
                            chip_t** chip2, int* number2);
bool calcdef_get_switch_target(calcdef_t* calcdef, int sw, int position, int n, chip_t** chip, int* number,
                               int* value);
// Memory set-up: RAM, ROM words, bank groups and chips of the definition.
bool calcdef_init_memory(calcdef_t* calcdef);
// A new ROM bank group number (1, 2, 3 and so on, process-wide).
int sim_alloc_bank_group();

uint32_t arch_from_name(const char* name);
int32_t platform_from_name(const char* name);
int chip_type_from_name(const char* name);
int flag_name_lookup(uint32_t arch, const char* chip_id, const char* name);
