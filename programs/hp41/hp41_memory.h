// HP-41 program memory read out of a running calculator: a snapshot of all
// RAM registers, the program list, the bytes and listing of one program, the
// memory figures, the program step under the program pointer, raw program
// files; and the writes: append, replace, delete, with every register
// written back with a rollback when a write fails. Every read goes through
// the simulator's RAM requests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "programs/hp41/hp41_usercode.h"

struct sim_t;

enum {
  HP41_REGISTERS = 1024,
  HP41_MAIN_FIRST = 192,   // first register of main memory
  HP41_MAIN_MAX = 320,     // registers of main memory at most
  HP41_REG_LINE = 15,      // e: the line number
  HP41_REG_CHAIN = 13,     // c: .END. and curtain
  HP41_REG_POINTER = 12,   // b: program pointer and returns
  HP41_REG_RETURNS = 11,   // a: returns
  HP41_REG_KEYS_LOW = 10,  // key bit maps
  HP41_LISTING_LINES = 2304,
  HP41_NAME_MAX = 64,
  HP41_LISTING_TEXT = 96,
  HP41_STREAM_MAX = 512 * 7,  // the program area below the highest curtain
  HP41_STATUS_POINTER_ROM = 10,  // bits of the "s" register
  HP41_STATUS_RUNNING = 13,
};

// What the program tools need of the calculator window around a simulator;
// the window installs them. Every slot may be none.
struct hp41_host_ops_t {
  void (*release_all_keys)(void* owner) = nullptr;
  bool (*key_held)(void* owner) = nullptr;        // a calculator key is held
  void (*memory_changed)(void* owner) = nullptr;  // programs or registers were written
};

struct hp41_calc_t {
  sim_t* sim = nullptr;
  void* owner = nullptr;
  const hp41_host_ops_t* host = nullptr;
};

// All RAM registers, 7 bytes each (byte 0 bits 0-7), and which of them the
// RAM read found present.
struct hp41_ram_snapshot_t {
  uint8_t bytes[HP41_REGISTERS * 7];
  uint8_t present[HP41_REGISTERS];
};
typedef std::unique_ptr<hp41_ram_snapshot_t> hp41_snapshot_ptr;

struct hp41_memory_info_t {
  int32_t free_bytes;
  int32_t bytes_to_top;
  int32_t data_registers;
  int32_t registers_needed;
};

struct program_entry_t {
  char name[HP41_NAME_MAX];
  uint64_t size;
};

struct hp41_listing_line_t {
  uint32_t number;
  uint32_t offset;
  uint32_t length;
  char text[HP41_LISTING_TEXT];
};

struct hp41_listing_t {
  char name[HP41_NAME_MAX];
  uint32_t byte_count;
  uint32_t line_count;
  hp41_listing_line_t lines[HP41_LISTING_LINES];
};

// A program cut out of the stream from the top of memory to the .END..
struct hp41_program_span_t {
  size_t start;
  size_t end;          // after its END
  size_t total;        // the stream's length (through the .END.)
  bool has_previous;   // the position of the END before it, relative to start
  int64_t previous_end;
};

struct hp41_user_code_check_t {
  uint32_t status;  // 0 native, 1 usable but not native, 2 unusable
  bool consistent;
  bool no_distance;
  bool numbers_nulled;
  bool nulls_between_digits;
  uint64_t byte_count;  // through the last END
};

struct hp41_raw_check_t {
  hp41_user_code_check_t code;
  int32_t registers_needed;  // -1 when no calculator was compared
};

// --- registers as bytes ---
uint64_t hp41_register_value(const hp41_ram_snapshot_t* s, int reg);
void hp41_set_register_value(hp41_ram_snapshot_t* s, int reg, uint64_t value);
int hp41_end_register(const hp41_ram_snapshot_t* s);
int hp41_curtain(const hp41_ram_snapshot_t* s);
// The byte at absolute position 7 x register + byte.
inline uint8_t& hp41_byte_at(hp41_ram_snapshot_t* s, int64_t position) { return s->bytes[position]; }

// --- reading ---
bool hp41_is_calculator(const hp41_calc_t* calc);
hp41_snapshot_ptr hp41_ram_snapshot(const hp41_calc_t* calc);
bool hp41_snapshot_valid(const hp41_ram_snapshot_t* s);
int hp41_first_free_register(const hp41_ram_snapshot_t* s);
size_t hp41_program_memory_bytes(const hp41_calc_t* calc, uint8_t* out, bool keep_keys, bool* out_end_added);
size_t hp41_list_programs(const hp41_calc_t* calc, program_entry_t* entries, size_t capacity);
size_t hp41_program_bytes(const hp41_calc_t* calc, size_t n, uint8_t* out, size_t capacity);
size_t hp41_all_program_bytes(const hp41_calc_t* calc, uint8_t* out, size_t capacity);
// The stream from the byte below the curtain through the .END. register.
size_t hp41_memory_stream(const hp41_ram_snapshot_t* s, uint8_t* out, size_t capacity);
bool hp41_program_extract(const hp41_ram_snapshot_t* s, size_t n, hp41_program_span_t* out);
int hp41_program_listing_ex(const hp41_calc_t* calc, size_t n, hp41_listing_t* listing, uint8_t* out_bytes,
                            size_t capacity);
int hp41_program_listing(const hp41_calc_t* calc, size_t n, hp41_listing_t* listing);
char* hp41_program_export_text(const hp41_calc_t* calc, size_t n);
bool hp41_memory_info(const hp41_calc_t* calc, int32_t extra_bytes, hp41_memory_info_t* out);
uint32_t hp41_pointer_step(sim_t* sim, uint32_t* out_program, bool exact);
int hp41_main_memory_registers(const hp41_calc_t* calc);

// --- raw files and import ---
bool hp41_export_program(const hp41_calc_t* calc, const char* path, size_t n);
bool hp41_export_all_programs(const hp41_calc_t* calc, const char* path);
bool hp41_import_raw_file(const hp41_calc_t* calc, const char* path);
bool hp41_check_raw_file(const hp41_calc_t* calc, const char* path, hp41_raw_check_t* out);
bool hp41_check_raw(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, hp41_raw_check_t* out);
bool hp41_import_programs(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, char* message,
                          size_t capacity);
bool hp41_import_programs_file(const hp41_calc_t* calc, const char* path, char* message, size_t capacity);
// A raw file, or listing text for names ending ".lst" or ".txt", as bytes
// (at most 8192) into out; 0 when it cannot be read.
size_t hp41_read_program_file(const char* path, uint8_t* out, size_t capacity);

// --- append ---
uint32_t hp41_check_user_code(const uint8_t* bytes, size_t length, hp41_user_code_check_t* out);
bool hp41_write_program(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, bool write);
bool hp41_append_raw(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, bool write);
bool hp41_append_program(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, bool write, char* message,
                         size_t capacity);
bool hp41_program_name_used(const hp41_calc_t* calc, const char* name);
void hp41_unique_program_name(const hp41_calc_t* calc, const char* prefix, uint16_t counter, char out[8]);
void hp41_make_global_label(const char* name, uint8_t out[11]);
bool hp41_write_back(const hp41_calc_t* calc, const hp41_ram_snapshot_t* before, const hp41_ram_snapshot_t* image);
bool hp41_write_register_bytes(const hp41_calc_t* calc, int reg, const uint8_t bytes[7]);
// The first chip's "s" register: false when it cannot be read.
bool hp41_status_bits(sim_t* sim, uint64_t* out);
// True when no user program runs and no key is held.
bool hp41_ready_for_edit(const hp41_calc_t* calc);

// --- shared by the readers and writers ---
// Writes text into the caller's message buffer (when there is one); false.
bool hp41_say(char* message, size_t capacity, const char* text);
// Releases every held calculator key through the host (when it can).
void hp41_release_keys(const hp41_calc_t* calc);
// The two link bytes of a global label or END at distance d (in bytes) from
// the previous one.
void hp41_link_bytes(uint32_t d, uint8_t* first, uint8_t* second);

// --- replacement and packing ---
bool hp41_replace_program(const hp41_calc_t* calc, size_t n, const uint8_t* bytes, size_t length, char* message,
                          size_t capacity);
bool hp41_delete_selected_program(const hp41_calc_t* calc, size_t n, char* message, size_t capacity);
bool hp41_replace_selected_program(const hp41_calc_t* calc, size_t n, const uint8_t* bytes, size_t length,
                                   char* message, size_t capacity);
bool hp41_same_instruction(const uint8_t* a, const uint8_t* b, size_t length);
void hp41_label_keys(const uint8_t* bytes, size_t length, int64_t out[81]);
