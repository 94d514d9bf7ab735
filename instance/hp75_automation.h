// The HP-75's chores done for the user: the date prompt answered from the
// computer's clock, ASSIGN IO typed for the Large Screen, and the hidden run
// that types text and runs the machine fast until a test holds, then puts
// the HP-75's clock right for the time it skipped. Also what the HP-75 keeps
// in its memory: its files and the device file of ASSIGN IO.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;
struct sim_t;
struct hp75_machine_t;
struct hp75_date_t;

// --- completion tests (each false while the HP-75 is off or its key FIFO
// holds keys) ---
typedef bool (*hp75_done_fn)(calc_t* calc);
bool hp75_date_prompt_shown(calc_t* calc);
bool hp75_date_prompt_gone(calc_t* calc);
// ":" or ">" alone in column 0, the cursor in column 1.
bool hp75_prompt_ready(calc_t* calc);
// The prompt is ready, or the display status says a command is waiting.
bool hp75_command_done(calc_t* calc);
// Light sleep with an empty FIFO: waiting for a key.
bool hp75_idle(calc_t* calc);

// --- the hidden run ---
struct hp75_hidden_t {
  double rate;  // instructions per emulated second
  uint64_t cycles;
  uint64_t host_us;
  bool scaled;
  bool was_running;
};
void hp75_hidden_begin(calc_t* calc, hp75_hidden_t* run);
// Puts the clock back by the emulated time less the host time that passed;
// the emulated seconds.
double hp75_hidden_end(calc_t* calc, const hp75_hidden_t* run);
// Types the text (none: nothing) and runs until the test holds, then
// `settle` emulated seconds more; false when the budget (a quarter second a
// character and 10 s) is spent or the machine stops moving.
bool hp75_hidden_type(calc_t* calc, double rate, const char* text, hp75_done_fn done, double settle);
// The whole run with a settle of half a second.
bool hp75_hidden_run(calc_t* calc, const char* text, hp75_done_fn done);
// The last display text starting "ERROR" or "WARNING" seen in a hidden
// run; forgetting it.
const char* hp75_last_warning();
void hp75_forget_warning();

// --- the date prompt's answer ---
void hp75_date_answer(const hp75_date_t* date, char* out, size_t size);

// --- the loop ---
// ":TV", ":D1", ":D2", ":PR", ":DL" for the devices present, in loop order.
void hp75_assign_io_list(sim_t* sim, char* out, size_t size);
// The devices present; -1 without a machine and while a link takes the
// loop.
int hp75_loop_device_count(sim_t* sim);

// --- the HP-75's memory ---
// The directory entry of the file (its first 8 characters), 0 when absent.
uint16_t hp75_find_file(const hp75_machine_t* m, const char* name);
bool hp75_file_exists(calc_t* calc, const char* name);

enum { HP75_DEVFILE_MAX = 30 };
struct hp75_device_entry_t {
  char name[3];
  uint8_t flag;  // bit 7 PRINTER IS, bit 0 DISPLAY IS
  uint8_t number;
};
// The records of the device file: their count, 0 without the file, -1 when
// a record breaks the file's rules or more than 30 are there.
int hp75_read_devfile(const hp75_machine_t* m, hp75_device_entry_t out[HP75_DEVFILE_MAX]);
