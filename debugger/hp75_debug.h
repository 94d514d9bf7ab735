// The Internal Debugger's view of an HP-75: code, CPU, memory and return
// stack rows made from the machine record, addresses and names typed by the
// user, RAM edits and the write watches. Everything answers nothing (or
// fails) unless the simulator is an HP-75 whose machine is up.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;

enum { HP75_CODE_BYTES_TEXT = 40, HP75_CODE_TEXT = 241, HP75_WRITE_BYTES_MAX = 64 };

// One instruction of the code panel.
struct hp75_code_row_t {
  uint16_t address;
  uint16_t continuation;
  uint16_t target;
  bool call;          // a JSB
  bool target_known;
  bool valid;
  char bytes[HP75_CODE_BYTES_TEXT];  // "%02X" joined by blanks
  char text[HP75_CODE_TEXT];
};

// A row of the CPU or return-stack panel.
typedef void (*hp75_row_fn)(void* data, const char* label, const char* value);
typedef void (*hp75_stack_row_fn)(void* data, int row, const char* address, const char* value);

bool hp75_debug_is_hp75(sim_t* sim);
// Disassembles count instructions from the address; the rows made.
int hp75_code_rows(sim_t* sim, uint16_t address, hp75_code_row_t* rows, int count);
// "%02X:%04X" with the window's page id for 6000-7FFF, else "%04X"; at
// least 8 bytes.
void hp75_address_text(sim_t* sim, uint16_t address, char* text, size_t size);
// The 16-byte row that holds the address.
bool hp75_memory_row(sim_t* sim, uint16_t address, char* text, size_t size);
bool hp75_cpu_rows(sim_t* sim, hp75_row_fn row, void* data);
bool hp75_return_stack_rows(sim_t* sim, hp75_stack_row_fn row, void* data);
// A hex number up to FFFF (optionally "H" and blanks after it), else a name.
bool hp75_parse_address(sim_t* sim, const char* text, uint16_t* address);
// The name of an address, or the empty text.
const char* hp75_address_name(sim_t* sim, uint16_t address);

// "R52", "R40-R42", "8300", "8300+16", "8300-830F", "NAME": true when the
// watch was added; the outcome as a sentence in message.
bool hp75_set_watch(sim_t* sim, const char* text, char* message, size_t size);
void hp75_clear_watches(sim_t* sim);
// "8300-830F, 9000, R52-R57", or "none".
bool hp75_watch_list(sim_t* sim, char* text, size_t size);

bool hp75_installed_ram(sim_t* sim, uint32_t address);
// Hex bytes separated by blanks or commas, written from the address on;
// refused while running, off installed RAM or past its end.
bool hp75_write_bytes(sim_t* sim, uint16_t address, const char* text);
