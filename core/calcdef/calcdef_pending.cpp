// Placeholder until the definition reader is built: no definition loads, and
// every query answers "none".
#include "core/calcdef/calcdef.h"

// Stands in for the definition reader so that callers can link and run while every load fails.
// Both loaders end in calcdef_load, which sets the one error text and returns null; until the
// first load that text is empty. The queries ignore their arguments, so they accept a null record.
// These functions have the same names as those of the real reader, so one program cannot link
// both.
static const char* calcdef_error = "";

calcdef_t* calcdef_load(sim_t* sim, const char* path) {
  calcdef_error = "calculator definitions are not available";
  return nullptr;
}

calcdef_t* calcdef_load_memory(sim_t* sim, const char* path, const char* data, size_t len) {
  return calcdef_load(sim, path);
}

void calcdef_free(calcdef_t* calcdef) {}
const char* calcdef_last_error() { return calcdef_error; }

uint32_t calcdef_get_arch(const calcdef_t* calcdef) { return 0; }
uint32_t calcdef_get_arch_variant(const calcdef_t* calcdef) { return 0; }
int32_t calcdef_get_platform(const calcdef_t* calcdef) { return 0; }
const char* calcdef_get_model(const calcdef_t* calcdef) { return nullptr; }
double calcdef_get_clock_frequency(const calcdef_t* calcdef) { return 0; }
bool calcdef_get_as_flags(const calcdef_t* calcdef) { return false; }
const char* calcdef_get_copyright(const calcdef_t* calcdef) { return nullptr; }
const char* calcdef_get_license(const calcdef_t* calcdef) { return nullptr; }
uint32_t calcdef_data_size(const calcdef_t* calcdef) { return 0; }
const uint64_t* calcdef_get_chargen(const calcdef_t* calcdef, const char* chip_id) { return nullptr; }

// The output arguments are left untouched, so a caller must test the result before reading them.
bool calcdef_get_key_target(calcdef_t* calcdef, int user_keycode, int* hw_keycode, chip_t** chip1, int* number1,
                            chip_t** chip2, int* number2) {
  return false;
}

bool calcdef_get_switch_target(calcdef_t* calcdef, int sw, int position, int n, chip_t** chip, int* number,
                               int* value) {
  return false;
}

bool calcdef_init_memory(calcdef_t* calcdef) { return false; }

uint32_t arch_from_name(const char* name) { return 0; }
int32_t platform_from_name(const char* name) { return 0; }
int chip_type_from_name(const char* name) { return -1; }
// A miss is -1 because 0 could be a valid row number.
int flag_name_lookup(uint32_t arch, const char* chip_id, const char* name) { return -1; }

// Creation of a simulator needs a definition, so none is made yet.
#include "core/sim/sim.h"
#include "core/util/clock.h"

sim_t* sim_init(const char* definition_path, sim_display_fn display, void* display_data) {
  timer_init();
  // Called only for its error text, which calcdef_last_error then returns; the result is null in
  // any case.
  calcdef_load(nullptr, definition_path);
  return nullptr;
}
