// The HP-75C: one record holding its Capricorn processor, memory map, I/O
// page, ROMs and modules, key FIFO, display controller, timer and beeper.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/hpil/hpil_loop.h"
#include "core/hpil/video_device.h"

struct sim_t;
struct chip_t;

enum {
  HP75_REGISTERS = 64,   // R0..R77 (octal)
  HP75_REGFILE = 72,     // the registers and 8 spill bytes
  HP75_ROM_SIZE = 0x8000,
  HP75_RAM_SIZE = 0x6000,
  HP75_BANK_SIZE = 0x2000,
  HP75_BANKS = 8,
  HP75_LCD_BYTES = 34,
  HP75_KEY_FIFO = 64,
  HP75_MODULES_MAX = 18,
  HP75_PAGES_MAX = 20,
  HP75_PORTS = 3,
  HP75_PORT_NAME = 260,
  HP75_MODULE_NAME = 64,
  HP75_FOLDER_MAX = 4096,
  HP75_FAILURE_MAX = 200,
  HP75_POD_MEMORY = 0x10000,
  HP75_WATCHES = 4,
  HP75_BATCH = 500,
  HP75_POLL_CALLS = 2048
};

// Page ids of the ROM window.
enum {
  HP75_PAGE_ALT = 0x46,
  HP75_PAGE_DIAG = 0x48,
  HP75_PAGE_MEL = 0x4E,
  HP75_PAGE_FIRST_MODULE = 0x30
};

// Status bits.
enum : uint8_t {
  CAP_LSB = 0x01,
  CAP_RDZ = 0x02,
  CAP_Z = 0x04,
  CAP_CY = 0x08,
  CAP_DCM = 0x10,
  CAP_OVF = 0x20,
  CAP_LDZ = 0x40,
  CAP_MSB = 0x80
};

// Return codes of capricorn_execute.
enum capricorn_result_t : int {
  CAP_CONTINUE = 0,
  CAP_LIGHT_SLEEP = 1,
  CAP_DEEP_SLEEP = 2,
  CAP_UNDEFINED = -1,
  CAP_NOP1 = -2
};

// Key FIFO entries: a typed character 1..FFFF, or a key-matrix entry.
enum : uint32_t {
  HP75_KEY_MATRIX = 1u << 16,
  HP75_KEY_SHIFT = 1u << 8,
  HP75_KEY_CTL = 1u << 9
};

// The I/O hook: called for writes to FF80 and reads of 2 or more bytes from
// FF81, before the register changes.
typedef void (*hp75_io_hook_fn)(void* data, uint16_t address, uint8_t value, int count);

// The places of the HP-75's loop, in loop order.
enum hp75_loop_slot_t : int {
  HP75_LOOP_HDRIVE1 = 0,
  HP75_LOOP_HDRIVE2 = 1,
  HP75_LOOP_PRINTER = 2,
  HP75_LOOP_DOSLINK = 3,
  HP75_LOOP_SWITCHED = 4,  // the slots above have an on flag
  HP75_LOOP_VIDEO = 4,     // present while installed
  HP75_LOOP_LOADER = 5,    // present while installed (mounted)
  HP75_LOOP_SLOTS = 6
};

// The steps of a loop device that the HP-75 takes part in; any may be none.
struct hp75_loop_device_ops_t {
  hpil_hook_fn frame;
  // A fresh device takes its initial state.
  void (*init)(void* device);
  // A drive's mounted image (which 0), DOSLINK's input (0) and output (1)
  // paths; empty for none.
  const char* (*path)(void* device, int which);
  bool (*read_only)(void* device);
  // A drive mounts the image with the flag; DOSLINK takes the path (closing
  // the file it had open).
  void (*set_path)(void* device, int which, const char* path, bool read_only);
  // DOSLINK closes its files.
  void (*close)(void* device);
  // The printer's characters go to the simulator's paper.
  void (*bind)(void* device, sim_t* sim);
  // The device's record in the state image (size bytes), and taking one
  // back: true when the record was accepted.
  void (*save_state)(void* device, uint8_t* out, size_t size);
  bool (*restore_state)(void* device, const uint8_t* in, size_t size);
  // A drive restored from a state mounts the image keeping its buffers,
  // pointers and status.
  void (*remount)(void* device, const char* path, bool read_only);
  // Frees a device that the machine owns (none: the installer keeps it).
  void (*free_device)(void* device);
};

// The loop devices' records in the state image: the printer's, then the
// drives' and DOSLINK's, zeros after.
enum {
  HP75_LOOP_PRINTER_STATE = 16,
  HP75_LOOP_DEVICE_STATE = 540,
  HP75_LOOP_STATE_BYTES = 1692
};

struct hp75_loop_device_t {
  const hp75_loop_device_ops_t* ops;  // none: the slot is empty
  void* device;
};

struct hp75_module_t {
  int32_t port;   // 0 system pages, 1..3 front ports; -1 free entry
  int32_t kb;     // 8, 16, 24, 32
  int32_t first_page;
  uint8_t* image;  // owned, kb x 1024 bytes
  char name[HP75_MODULE_NAME];
};

struct hp75_page_t {
  uint8_t id;
  const uint8_t* data;  // 8 KB inside a module image
};

enum { HP75_NAMES_MAX = 640, HP75_NAME_LEN = 24 };

struct hp75_name_t {
  uint16_t address;
  const uint8_t* page;  // the ROM page the name belongs to, or none
  char name[HP75_NAME_LEN];
};

struct hp75_machine_t {
  // --- CPU ---
  uint8_t r[HP75_REGFILE];
  uint8_t arp, drp, e, flags;
  uint8_t rom_slot;
  uint32_t len_dr;
  uint8_t sleep_request;      // set by a write to FF82 during an instruction
  uint16_t inst_pc;           // address of the instruction executing
  // The stretch of addresses without a breakpoint that held PC when the
  // last marked run ended (stop_end: the address just past it), and the one
  // before it, for the stop map of stop_map_version (span 0: none).
  const uint8_t* stop_map_seen;
  uint32_t stop_map_version;
  uint32_t stop_lo, stop_span, stop_lo_before, stop_span_before;
  uint16_t stop_end;

  // --- timer ---
  uint32_t timer_status, comparator_status, timer, timer_low, comparator, comparator_low;
  uint32_t interrupts;
  double tick_fraction;
  bool host_timed;
  double seconds_per_instruction;

  // --- display and keys ---
  uint8_t lcd[HP75_LCD_BYTES];
  uint32_t key;
  uint32_t fifo[HP75_KEY_FIFO];
  uint32_t fifo_head, fifo_tail;
  bool shift_held, ctl_held, shift_latched, ctl_latched;

  // --- memory ---
  const uint8_t* banks[HP75_BANKS];
  // What instruction fetches read: the banks, with a bank of zeros for none.
  const uint8_t* fetch_banks[HP75_BANKS];
  uint8_t rom[HP75_ROM_SIZE];
  uint8_t ram[HP75_RAM_SIZE];
  uint32_t ram_module;
  uint32_t ram_end;
  const uint8_t* window;
  hp75_module_t modules[HP75_MODULES_MAX];
  int32_t module_count;
  hp75_page_t pages[HP75_PAGES_MAX];
  int32_t page_count;
  uint32_t page_changes;
  bool system_rom;
  bool diagnostic_rom;
  char port_files[HP75_PORTS][HP75_PORT_NAME];
  char rom_folder[HP75_FOLDER_MAX];

  // --- power and run ---
  bool up;
  char failure[HP75_FAILURE_MAX];
  uint8_t deep_sleep, light_sleep;
  int32_t batch_countdown;
  int32_t step_countdown;
  bool slot5;
  bool awake;
  bool service_now;
  uint64_t instructions;
  int32_t poll_countdown;
  uint32_t display_changes;
  uint8_t display_cache[32 + 1 + 3 * 4];
  bool clock_prompt_armed;

  // --- I/O hook and beeper ---
  hp75_io_hook_fn io_hook;
  void* io_hook_data;
  int32_t tone_id;
  bool tone_running;
  bool duration_captured;
  uint64_t tone_target, tone_start, tone_duration;
  uint32_t click_period;  // 0: no click train
  uint32_t click_count;
  uint64_t click_at;

  // --- write watches ---
  int32_t watch_count;
  uint16_t watch_first[HP75_WATCHES], watch_last[HP75_WATCHES];
  bool watch_hit;
  uint16_t watch_hit_address;
  uint8_t watch_hit_byte;
  uint64_t register_watches;
  char watch_text[112];

  // --- HP-IL interface chip: its bytes, and the loop it reaches ---
  uint8_t hpil[10];  // R0-R7, the control latch, the last byte written to R2
  hpil_hook_chain_t hpil_outgoing;  // the virtual devices in loop order
  hpil_hook_chain_t hpil_incoming;
  hpil_frame_callback_t hpil_link;  // what the chip calls to send over a link, none without one
  void* hpil_link_context;
  hpil_frame_callback_t hpil_port_callback;  // the attached link's own frame function
  void* hpil_port_context;
  bool hpil_in_flight;  // a frame is out on the link and unanswered
  hpil_frame_t hpil_frame_sent;
  hp75_loop_device_t hpil_devices[HP75_LOOP_SLOTS];  // the loop's devices, installed from above
  bool hpil_device_on[HP75_LOOP_SWITCHED];
  uint8_t hpil_restored;  // hp75_loop_restored_t: devices a snapshot brought back
  // The loop devices' records of the state image, and the switched slots
  // (bit n slot n) whose record waits for its device to be restored.
  uint8_t hpil_device_states[HP75_LOOP_STATE_BYTES];
  uint8_t hpil_states_waiting;
  bool hpil_states_written;  // the state image wrote the records: restore them

  // --- video interface (the Large Screen), the first loop device while present ---
  video_terminal_t video;
  bool video_present;
  uint8_t video_image[4 + VIDEO_SAVE_MAX];  // the state image's video rows
  bool video_image_pending;                 // written, to be restored at the next state load

  // --- Expansion Pod ---
  uint32_t pod_kb;
  uint8_t pod_registers[16];
  uint8_t pod_status[4];
  uint32_t pod_memic;
  uint8_t pod_memory[HP75_POD_MEMORY];

  // --- Diagnostic ROM save ---
  bool diag_saved;
  uint8_t diag_ram[HP75_RAM_SIZE];
  uint8_t diag_io[256];
  uint32_t diagnostic_timer[4];

  // --- address names ---
  hp75_name_t names[HP75_NAMES_MAX];
  int32_t name_count;
  uint32_t name_stamp;
  bool names_built;

  chip_t* chip;
};

// --- the machine in a simulator ---
hp75_machine_t* capricorn_machine(sim_t* sim);
hp75_machine_t* capricorn_cpu_state(sim_t* sim);

// --- registers ---
inline uint16_t hp75_pc(const hp75_machine_t* m) { return (uint16_t)(m->r[4] | m->r[5] << 8); }
inline void hp75_set_pc(hp75_machine_t* m, uint16_t pc) {
  m->r[4] = (uint8_t)pc;
  m->r[5] = (uint8_t)(pc >> 8);
}
inline uint16_t hp75_sp(const hp75_machine_t* m) { return (uint16_t)(m->r[6] | m->r[7] << 8); }
// Bytes after DR that a multi-byte operation covers when DRP is n.
inline uint32_t capricorn_len_for(uint32_t n) { return n >= 32 ? 7 - (n & 7) : 1 - (n & 1); }

// --- the processor ---
// Runs up to n instructions; returns a capricorn_result_t code.
int capricorn_execute(hp75_machine_t* m, int n);
// The same, stopping also before an instruction whose address has its bit
// set in stop_map (bit a & 7 of byte a >> 3; none: no marks); *ran is the
// number of instructions run. The code is that of the last one run.
// The stretches of addresses without a mark that it looked up are kept for
// the next call while the map's version stays map_version.
int capricorn_execute_marked(hp75_machine_t* m, int n, const uint8_t* stop_map, uint32_t map_version, int* ran);
// The same, each instruction first adding 1 to the simulator's cycle count
// and then calling its trace hook while one is set.
int capricorn_execute_traced(hp75_machine_t* m, sim_t* sim, int n, const uint8_t* stop_map, uint32_t map_version,
                             int* ran);
// Pushes PC and continues at the word stored at the vector (4, 6, 8).
void capricorn_interrupt(hp75_machine_t* m, uint16_t vector);
// Clears the registers and pointers, ROM slot 0, PC from address 0000; also
// clears FF82 and the global interrupt enable.
void capricorn_cpu_reset(hp75_machine_t* m);

// --- the memory map ---
void hp75_read(hp75_machine_t* m, uint16_t address, uint8_t* dst, int n);
// 0, or 1 / 2 when a write to FF82 asks for light or deep sleep.
int hp75_write(hp75_machine_t* m, uint16_t address, const uint8_t* bytes, int n);
uint8_t hp75_byte(const hp75_machine_t* m, uint16_t address);
uint16_t hp75_word(const hp75_machine_t* m, uint16_t address);
void hp75_debug_write(hp75_machine_t* m, uint16_t address, uint8_t value);
// The stored I/O byte of FF00 + offset.
inline uint8_t& hp75_io(hp75_machine_t* m, int offset) { return m->rom[0x7F00 + (offset & 0xFF)]; }
void hp75_select_page(hp75_machine_t* m, uint8_t id);
void hp75_default_window(hp75_machine_t* m);
// Re-points the banks after the ROM, the window or the memory module changed.
void hp75_map_banks(hp75_machine_t* m);

// --- the Expansion Pod registers (FF60-FF6F) ---
void hp75_pod_read(hp75_machine_t* m, uint16_t address, uint8_t* dst, int n);
void hp75_pod_write(hp75_machine_t* m, uint16_t address, const uint8_t* bytes, int n);

// --- the HP-IL interface chip (FF10-FF17) ---
uint8_t hp75_hpil_read(hp75_machine_t* m, int reg);
// A write of R2 sends a frame.
void hp75_hpil_write(hp75_machine_t* m, int reg, uint8_t value);
bool hp75_hpil_in_flight(const hp75_machine_t* m);
// The chip asks for interrupt vector 6.
bool hp75_hpil_interrupt(const hp75_machine_t* m);
void hp75_hpil_reset(hp75_machine_t* m);
// Sends a frame round the loop, and goes on passing the frames that come
// back while the chip passes them on.
void hp75_hpil_send(hp75_machine_t* m, hpil_frame_t frame);
// A link's answer to the frame sent, after the incoming chain: the chip takes
// it in, and passes it on when it does not keep it.
void hp75_hpil_answer(hp75_machine_t* m, hpil_frame_t sent, hpil_frame_t received);
