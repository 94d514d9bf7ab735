// Rebuilding an HP-41 around a new set of port modules, as the real machine
// changes them: the old machine is turned off, a fresh one is built with the
// new modules, what the hardware keeps is carried over, and the new machine is
// turned on. Nothing of the running machine changes unless the whole
// rebuild succeeds.
#pragma once
#include <cstdint>

struct calc_t;
struct sim_t;

enum { PORT_LIST_MAX = 4 };

// (module file path, port 1..4) pairs; the paths are borrowed.
struct port_module_entry_t {
  const char* path;
  int port;
};
struct port_module_list_t {
  int count;
  port_module_entry_t entries[PORT_LIST_MAX];
};

// The argument of module_rebuild_cb: the calculator (still holding the old
// simulator while the callback runs) and the modules to plug.
struct module_rebuild_request_t {
  calc_t* calc;
  const char* paths[PORT_LIST_MAX];
  int ports[PORT_LIST_MAX];
  int count;
};

// The modules of ports 1..4 in port order; false when some module of the
// simulator sits outside those ports.
bool port_module_list(calc_t* calc, port_module_list_t* list);
// An HP-41 (Coconut platform) whose simulator's first chip is the Nut processor.
bool hp41_with_nut(const calc_t* calc);
void port_module_list_sort(port_module_list_t* list);

// True when the calculator now runs with exactly these port modules; false
// and the old machine stays otherwise.
bool hp41_rebuild_with_modules(calc_t* calc, const port_module_list_t* list);
bool hp41_rebuild_modules(calc_t* calc, module_rebuild_request_t* request);
bool module_rebuild_cb(sim_t* fresh, void* request);
// Plugs every (path, port) of a port_module_list_t, then resets the machine.
bool modules_plug_list_cb(sim_t* fresh, void* list);
// Presses ON until the machine is on (asleep with the display enabled) or
// off (asleep with it disabled), at most three times.
void hp41_turn_on_off(sim_t* sim, bool on);
// Starts the HP-41 afresh with cleared memory, with its port modules plugged
// again unless they are to be removed too.
bool hp41_new_session(calc_t* calc, bool remove_modules);
extern const char* const HP41_NEW_SESSION_FAILED;

