// The HP-75 state image and the resynchronisation after a state load.
#include "core/capricorn/hp75_state.h"

#include <cctype>
#include <cstring>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "core/capricorn/hp75_run.h"
#include "core/capricorn/hp75_video.h"

namespace {

// Maps positions of a flat byte image onto RAM, I/O, video rows, loop device states, Pod memory
// and the memory saved for the Diagnostic ROM. Read and write pick the area by testing ascending
// bounds, so the order of the tests matters. Some positions also start work, such as collecting
// states or clearing the Pod, which is why the image is meant to be walked upwards.
// hp75_after_state_load runs after the last write and brings modules, window and devices into line
// with the bytes.
enum {
  POS_IO = 24576,
  POS_VIDEO = 24832,
  POS_LOOP = 36890,
  POS_POD_SIZE = 38582,
  POS_POD = 38583,
  POS_DIAG = 104119,
  POS_DIAG_IO = POS_DIAG + HP75_RAM_SIZE,
  POS_LAST = 128950
};

// Ignores case in the given name and needs both names to end together: "diag75.bin" matches,
// "DIAG75.BIN2" does not.
bool names_diagnostic(const char* name) {
  const char* want = "DIAG75.BIN";
  for (; *name && *want; name++, want++)
    if (toupper((unsigned char)*name) != *want) return false;
  return !*name && !*want;
}

}  // namespace

static_assert(POS_LOOP - POS_VIDEO == HP75_VIDEO_IMAGE, "the video rows hold the largest saved interface");

bool hp75_state_read(hp75_machine_t* m, int p, uint64_t* value) {
  *value = 0;
  if (p < 0 || p > POS_LAST) return false;
  if (p < POS_IO) {
    *value = m->ram[p];
  } else if (p < POS_VIDEO) {
    *value = hp75_io(m, p - POS_IO);
  } else if (p < POS_LOOP) {
    *value = hp75_video_image_read(m, p - POS_VIDEO);
  } else if (p < POS_POD_SIZE) {
    // The first position refreshes the whole buffer; later positions read that same copy, so they
    // agree with each other.
    if (p == POS_LOOP) hp75_loop_save_states(m);
    *value = m->hpil_device_states[p - POS_LOOP];
  } else if (p == POS_POD_SIZE) {
    *value = m->pod_kb / 8;
  } else if (p < POS_DIAG) {
    uint32_t at = (uint32_t)(p - POS_POD);
    if (m->pod_kb > 64 || at >= m->pod_kb * 1024) return false;
    *value = m->pod_memory[at];
    // A zero byte counts as absent. Writing the size position clears the Pod, so zeros left out of
    // a file still come back as zeros.
    return *value != 0;
  } else {
    if (!m->diag_saved) return false;
    *value = p < POS_DIAG_IO ? m->diag_ram[p - POS_DIAG] : m->diag_io[p - POS_DIAG_IO];
  }
  return true;
}

bool hp75_state_write(hp75_machine_t* m, int p, uint64_t value) {
  if (p < 0 || p > POS_LAST) return false;
  if (p < POS_IO) {
    m->ram[p] = (uint8_t)value;
  } else if (p < POS_VIDEO) {
    hp75_io(m, p - POS_IO) = (uint8_t)value;
  } else if (p < POS_LOOP) {
    hp75_video_image_write(m, p - POS_VIDEO, (uint8_t)value);
  } else if (p < POS_POD_SIZE) {
    if (p == POS_LOOP) m->hpil_states_written = true;
    m->hpil_device_states[p - POS_LOOP] = (uint8_t)value;
  } else if (p == POS_POD_SIZE) {
    memset(m->pod_memory, 0, sizeof m->pod_memory);
    // The size is in units of 8 KB: a stored 4 matches a Pod of 32 KB. A mismatch returns false
    // and leaves pod_kb alone, but the memory is already cleared.
    return value * 8 == m->pod_kb;
  } else if (p < POS_DIAG) {
    uint32_t at = (uint32_t)(p - POS_POD);
    if (m->pod_kb > 64 || at >= m->pod_kb * 1024 || value >= 256) return false;
    m->pod_memory[at] = (uint8_t)value;
  } else {
    if (p < POS_DIAG_IO)
      m->diag_ram[p - POS_DIAG] = (uint8_t)value;
    else
      m->diag_io[p - POS_DIAG_IO] = (uint8_t)value;
    // Only the last byte marks the saved memory as usable; without it hp75_restart makes a cold
    // start.
    if (p == POS_LAST) m->diag_saved = true;
  }
  return true;
}

void hp75_restart(hp75_machine_t* m) {
  // RAM, I/O and timers must be back before hp75_power_on, which carries the I/O bytes across the
  // CPU reset and takes the comparator status from them.
  if (m->diag_saved) {
    memcpy(m->ram, m->diag_ram, sizeof m->ram);
    memcpy(&hp75_io(m, 0), m->diag_io, sizeof m->diag_io);
    m->timer = m->diagnostic_timer[0];
    m->timer_low = m->diagnostic_timer[1] & 0xFF;
    m->comparator = m->diagnostic_timer[2];
    m->comparator_low = m->diagnostic_timer[3] & 0xFF;
    hp75_power_on(m);
  } else {
    hp75_reset(m);
  }
  m->diag_saved = false;
  hp75_fifo_clear(m);
  m->shift_latched = m->ctl_latched = false;
  m->poll_countdown = 0;
  m->step_countdown = 0;
}

void hp75_after_state_load(hp75_machine_t* m) {
  m->clock_prompt_armed = false;
  hp75_video_image_restore(m);
  if (m->up) {
    bool diagnostic = false;
    for (int i = 0; i < HP75_PORTS; i++) {
      // Ends the loaded name before it is read as a string. The test for the Diagnostic ROM comes
      // before the reload because a failing port is emptied there.
      m->port_files[i][HP75_PORT_NAME - 1] = 0;
      diagnostic |= names_diagnostic(m->port_files[i]);
    }
    if (m->pod_kb != 0 && m->pod_kb != 32 && m->pod_kb != 64) m->pod_kb = 0;
    // A Pod takes the place of a module in the third port.
    if (m->pod_kb) m->port_files[2][0] = 0;
    m->ram_module &= 1;
    char msg[200];
    hp75_reload_ports(m, msg, sizeof msg);
    // If the state named the Diagnostic ROM but the reload did not bring it in, the loaded RAM
    // belongs to a program that is absent, so the machine restarts instead of continuing.
    if (!diagnostic || m->diagnostic_rom) {
      if (m->rom_slot)
        hp75_select_page(m, m->rom_slot);
      else
        hp75_default_window(m);
    } else {
      hp75_restart(m);
    }
  }
  hp75_loop_restore_states(m);
  m->poll_countdown = 0;
}
