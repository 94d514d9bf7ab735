/*
 * Keeps the choice of HP-IL devices in step between the stored text values, the process-wide
 * defaults and each calculator's own copy. The stored values are read over built-in defaults; a
 * calculator's first application copies the defaults, and later ones use what hpil_apply_settings
 * put in the copy. An application claims the files to be written, leaves refused devices off the
 * loop and hands the rest to the simulator, which has to stand still meanwhile. The edit functions
 * change just the struct they are given, so an edit reaches a calculator or the store once
 * hpil_apply_settings or hpil_save_settings receives that struct.
 */
#include "instance/hp75_loop_settings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/sim/sim.h"
#include "core/util/strings.h"
#include "hp75/hp75_options.h"
#include "hp75/hp75_services.h"
#include "hpil/hp75_loop_devices.h"
#include "hpil/lif/lif_image_file.h"
#include "hpil/lif/lif_volume.h"
#include "instance/calc.h"
#include "instance/settings_store.h"

namespace {

const char* const key = "HP75";
const char* const assign_again = " ASSIGN IO names the devices again.";

// The CLAIM_ values are slots in calc->claims, one for each device that writes a file; the printer
// has none. MEDIA bounds the medium index, so 0 to 6 are accepted.
enum { CLAIM_DRIVE1 = 0, CLAIM_DRIVE2 = 1, CLAIM_DOSLINK = 2, MEDIA = 7 };

// Hands `ok` back unchanged, so a caller can set the status and return its result in one
// statement. A null or zero-sized status skips the text but not the result.
bool say(char* status, size_t size, bool ok, const char* format, ...) __attribute__((format(printf, 4, 5)));
bool say(char* status, size_t size, bool ok, const char* format, ...) {
  if (status && size) {
    va_list args;
    va_start(args, format);
    vsnprintf(status, size, format, args);
    va_end(args);
  }
  return ok;
}

// Any drive number other than 2 means drive 1, here and in drive_read_only; neither checks the
// range.
char* drive_path(hpil_device_settings_t* s, int drive) { return drive == 2 ? s->disc2 : s->disc1; }
uint8_t* drive_read_only(hpil_device_settings_t* s, int drive) {
  return drive == 2 ? &s->disc2_read_only : &s->disc1_read_only;
}

// The longest path accepted has HPIL_DEVICE_PATH_MAX - 1 characters, which leaves room for the
// closing zero. A null path passes.
bool path_fits(const char* path, char* status, size_t size) {
  if (path && strlen(path) >= HPIL_DEVICE_PATH_MAX) return say(status, size, false, "The path of that file is too long.");
  return true;
}

// A stored value replaces the default only when it is there.
void read_path(const char* name, char* path) {
  // Read into a local buffer because hp75_registry_read empties its buffer when the value is
  // missing; reading straight into `path` would wipe the default.
  char text[HPIL_DEVICE_PATH_MAX];
  if (hp75_registry_read(name, text, sizeof text)) snprintf(path, HPIL_DEVICE_PATH_MAX, "%s", text);
}

// Claims the file when the device wants it; a refusal sets the device's bit.
void* claim_for(const lif_claim_ops_t* ops, bool wanted, const char* path, uint32_t bit, uint32_t* refused) {
  // A device without a file, or a process without claim operations, is not refused: it goes on
  // without a claim. Only a claim that was tried and failed sets the bit.
  if (!ops || !wanted || !path[0]) return nullptr;
  void* claim = ops->claim(path);
  if (!claim) *refused |= bit;
  return claim;
}

}  // namespace

bool hp75_registry_read(const char* name, char* buf, size_t size) {
  if (!buf || !size) return false;
  buf[0] = 0;
  const settings_store_t* store = settings_store();
  if (!store || !store->read_text) return false;
  // A negative result means no usable value, and the buffer is emptied again whatever the store
  // left in it.
  if (store->read_text(store->data, key, name, buf, size) >= 0) return true;
  buf[0] = 0;
  return false;
}

bool hp75_registry_write(const char* name, const char* text) {
  const settings_store_t* store = settings_store();
  return store && store->write_text && store->write_text(store->data, key, name, text);
}

// The option changes for this process even when the store cannot keep it; the result of the write
// is not looked at.
bool hp75_toggle_host_clock() {
  bool on = !hp75_host_clock_enabled();
  hp75_set_host_clock(on);
  hp75_registry_write("HostClock", on ? "1" : "0");
  return on;
}

void hpil_device_defaults_read(const char* hp75_folder, char separator, hpil_device_settings_t* out) {
  memset(out, 0, sizeof *out);
  out->devices = HPIL_DEVICE_PRINTER;
  // A folder too long for the device paths gets no default files rather
  // than paths cut short, which would name another folder.
  if (hp75_folder && hp75_folder[0] && strlen(hp75_folder) + sizeof "\\EMU_OUT.DAT" <= HPIL_DEVICE_PATH_MAX) {
    // The sizeof in the test counts the closing zero, so 13 bytes are set aside for the separator
    // and the longest of the three names.
    out->devices = HPIL_DEVICE_DRIVE1 | HPIL_DEVICE_PRINTER | HPIL_DEVICE_DOSLINK;
    snprintf(out->disc1, sizeof out->disc1, "%s%cHDRIVE1.DAT", hp75_folder, separator);
    snprintf(out->dos_in, sizeof out->dos_in, "%s%cEMU_IN.DAT", hp75_folder, separator);
    snprintf(out->dos_out, sizeof out->dos_out, "%s%cEMU_OUT.DAT", hp75_folder, separator);
  }
  char text[HPIL_DEVICE_PATH_MAX];
  // HpilDevices decides for the whole group: when it is missing or empty, the other stored values
  // are not read and the defaults above stand.
  if (!hp75_registry_read("HpilDevices", text, sizeof text) || !text[0]) return;
  // The flags are stored as a decimal number: "13" is 8 + 4 + 1, which turns on drive 2, DOSLINK
  // and drive 1 and leaves the printer off. Bits beyond the four devices are dropped.
  out->devices = (uint32_t)strtoul(text, nullptr, 10) & HPIL_DEVICE_BITS;
  read_path("HpilDisc1", out->disc1);
  read_path("HpilDisc2", out->disc2);
  read_path("HpilDosIn", out->dos_in);
  read_path("HpilDosOut", out->dos_out);
  out->disc1_read_only = hp75_registry_read("HpilDisc1ReadOnly", text, sizeof text) && strcmp(text, "1") == 0;
  out->disc2_read_only = hp75_registry_read("HpilDisc2ReadOnly", text, sizeof text) && strcmp(text, "1") == 0;
}

void hpil_device_settings_write(const hpil_device_settings_t* s) {
  char devices[16];
  // Written in decimal because hpil_device_defaults_read parses it in base 10.
  snprintf(devices, sizeof devices, "%u", s->devices & HPIL_DEVICE_BITS);
  hp75_registry_write("HpilDevices", devices);
  hp75_registry_write("HpilDisc1", s->disc1);
  hp75_registry_write("HpilDisc2", s->disc2);
  hp75_registry_write("HpilDisc1ReadOnly", s->disc1_read_only ? "1" : "0");
  hp75_registry_write("HpilDisc2ReadOnly", s->disc2_read_only ? "1" : "0");
  hp75_registry_write("HpilDosIn", s->dos_in);
  hp75_registry_write("HpilDosOut", s->dos_out);
}

void hpil_copy_settings(const calc_t* calc, hpil_device_settings_t* out) {
  *out = calc ? calc->hpil_settings : *hpil_default_devices();
}

uint32_t hpil_calc_devices(const calc_t* calc) { return calc ? calc->hpil_settings.devices : 0; }

uint32_t hpil_refused_devices(const calc_t* calc) { return calc ? calc->hpil_refused : 0; }

// Does not stop the simulator itself; hpil_apply_settings does that around the call. Without an
// HP-75 machine nothing changes, not even the application count.
void hp75_apply_loop_devices(calc_t* calc) {
  hp75_machine_t* m = calc && calc->sim ? capricorn_machine(calc->sim) : nullptr;
  if (!m) return;
  // The first application is the opening: the window starts from the defaults.
  if (calc->hpil_applied == 0) {
    calc->hpil_settings = *hpil_default_devices();
    calc->hpil_settings.devices &= HPIL_DEVICE_BITS;
  }
  calc->hpil_applied++;
  const hpil_device_settings_t& s = calc->hpil_settings;
  calc->printer_chip = (s.devices & HPIL_DEVICE_PRINTER) ? m->chip : nullptr;

  // Only files that will be written are claimed: a write-protected drive needs no claim, and of
  // DOSLINK's two files just the output is claimed.
  const lif_claim_ops_t* ops = lif_claim_ops();
  uint32_t refused = 0;
  void* claims[CALC_CLAIMS] = {};
  claims[CLAIM_DRIVE1] =
      claim_for(ops, (s.devices & HPIL_DEVICE_DRIVE1) && !s.disc1_read_only, s.disc1, HPIL_DEVICE_DRIVE1, &refused);
  claims[CLAIM_DRIVE2] =
      claim_for(ops, (s.devices & HPIL_DEVICE_DRIVE2) && !s.disc2_read_only, s.disc2, HPIL_DEVICE_DRIVE2, &refused);
  claims[CLAIM_DOSLINK] = claim_for(ops, (s.devices & HPIL_DEVICE_DOSLINK) != 0, s.dos_out, HPIL_DEVICE_DOSLINK, &refused);
  // The new claims are taken before the old go, so a file kept stays held.
  for (int i = 0; i < calc->claim_count && i < CALC_CLAIMS; i++)
    if (calc->claims[i] && ops) ops->release(calc->claims[i]);
  // Unused and refused slots are stored as null, which the release loop skips at the next
  // application.
  for (int i = 0; i < CALC_CLAIMS; i++) calc->claims[i] = (claim_t*)claims[i];
  calc->claim_count = CALC_CLAIMS;
  calc->hpil_refused = refused;

  // A refused device is left off the loop but keeps its bit in the settings, so the next
  // application tries its file again.
  uint32_t on = s.devices & ~refused;
  hp75_loop_config_t config = {};
  config.drive_on[0] = (on & HPIL_DEVICE_DRIVE1) != 0;
  config.drive_on[1] = (on & HPIL_DEVICE_DRIVE2) != 0;
  // These paths point into the calculator's own settings, not into the struct a caller passed to
  // hpil_apply_settings.
  config.drive_path[0] = s.disc1;
  config.drive_path[1] = s.disc2;
  config.drive_read_only[0] = s.disc1_read_only != 0;
  config.drive_read_only[1] = s.disc2_read_only != 0;
  config.printer_on = (on & HPIL_DEVICE_PRINTER) != 0;
  config.doslink_on = (on & HPIL_DEVICE_DOSLINK) != 0;
  config.doslink_in = s.dos_in;
  config.doslink_out = s.dos_out;
  hp75_loop_configure(calc->sim, &config);
}

// The settings are kept even when there is no HP-75 machine to apply them to. Setting hpil_applied
// to 1 beforehand stops hp75_apply_loop_devices from taking this for the opening and overwriting
// them with the defaults.
void hpil_apply_settings(calc_t* calc, const hpil_device_settings_t* settings) {
  if (!calc || !settings) return;
  calc->hpil_settings = *settings;
  calc->hpil_settings.devices &= HPIL_DEVICE_BITS;
  if (!calc->sim || !capricorn_machine(calc->sim)) return;
  if (calc->hpil_applied == 0) calc->hpil_applied = 1;  // keep the settings just taken
  // The state is remembered so that a simulator that was already stopped stays stopped after the
  // change.
  bool running = sim_running(calc->sim);
  sim_stop(calc->sim);
  hp75_apply_loop_devices(calc);
  if (running) sim_start(calc->sim);
}

// Works on a masked copy, so the defaults, the calculator and the store get the same devices and
// the caller's struct is untouched. `settings` must not be null.
void hpil_save_settings(calc_t* calc, const hpil_device_settings_t* settings) {
  hpil_device_settings_t s = *settings;
  s.devices &= HPIL_DEVICE_BITS;
  hpil_set_default_devices(&s);
  if (calc) hpil_apply_settings(calc, &s);
  hpil_device_settings_write(&s);
}

void hpil_clear_pointer(calc_t* calc) {
  if (!calc || !calc->sim || !capricorn_machine(calc->sim)) return;
  bool running = sim_running(calc->sim);
  sim_stop(calc->sim);
  hp75_doslink_close(calc->sim);
  if (running) sim_start(calc->sim);
}

bool hpil_edit_loop_bit(hpil_device_settings_t* s, uint32_t bit, char* status, size_t size) {
  // Flips the flag: devices 0x7 with bit 0x8 become 0xF, and a second call brings back 0x7. Pass
  // one flag at a time, since the switch below matches single flags; an unknown bit is masked
  // away, changes nothing and is refused with an empty status.
  s->devices ^= bit & HPIL_DEVICE_BITS;
  bool on = (s->devices & bit) != 0;
  const char* text = "";
  switch (bit) {
    case HPIL_DEVICE_DRIVE1:
      text = on ? "HDRIVE1 is on the loop, first." : "HDRIVE1 is off the loop.";
      break;
    case HPIL_DEVICE_DRIVE2:
      text = on ? "HDRIVE2 is on the loop, after HDRIVE1." : "HDRIVE2 is off the loop.";
      break;
    case HPIL_DEVICE_PRINTER:
      text = on ? "The printer is on the loop." : "The printer is off the loop.";
      break;
    case HPIL_DEVICE_DOSLINK:
      text = on ? "DOSLINK is on the loop." : "DOSLINK is off the loop.";
      break;
    default:
      return say(status, size, false, "%s", "");
  }
  return say(status, size, true, "%s%s", text, assign_again);
}

// The image is examined before the settings change, so a refusal leaves the drive with its old
// medium. `description` then carries the reason, otherwise the details for the status. The drive's
// write protection stays as it was.
bool hpil_edit_drive_image(hpil_device_settings_t* s, int drive, const char* path, char* status, size_t size) {
  if (!path_fits(path, status, size)) return false;
  char description[400];
  if (!lif_describe_image(path, description, sizeof description)) return say(status, size, false, "%s", description);
  snprintf(drive_path(s, drive), HPIL_DEVICE_PATH_MAX, "%s", path);
  return say(status, size, true, "HDRIVE%d holds %s (%s).", drive, path, description);
}

bool hpil_edit_drive_new(hpil_device_settings_t* s, int drive, int medium, const char* path, char* status,
                         size_t size) {
  if (!path_fits(path, status, size)) return false;
  if (medium < 0 || medium >= MEDIA) return say(status, size, false, "%s", "There is no such medium.");
  // A path already in a drive is refused, with one exception: the drive being filled may have its
  // own image made anew, provided it is not write protected. With drive 1 and the path in disc2,
  // taken2 is true and nothing is written.
  bool taken1 = str_equal_nocase(path, s->disc1) && !(drive == 1 && !s->disc1_read_only);
  bool taken2 = str_equal_nocase(path, s->disc2) && !(drive == 2 && !s->disc2_read_only);
  if (taken1 || taken2) return say(status, size, false, "That image is in a drive already: eject it first.");
  // On failure lif_new_image has the status buffer to itself, and the drive keeps its old path and
  // protection.
  if (!lif_new_image(path, medium, status, size)) return false;
  snprintf(drive_path(s, drive), HPIL_DEVICE_PATH_MAX, "%s", path);
  *drive_read_only(s, drive) = 0;
  return say(status, size, true, "HDRIVE%d holds a new, empty %s: %s.", drive, lif_standard_media()[medium].text, path);
}

// Clears the protection with the path, so the next medium starts writable. The drive's device bit
// is left alone: the drive stays on the loop, empty.
bool hpil_edit_drive_eject(hpil_device_settings_t* s, int drive, char* status, size_t size) {
  drive_path(s, drive)[0] = 0;
  *drive_read_only(s, drive) = 0;
  return say(status, size, true, "HDRIVE%d has no medium.", drive);
}

// Changes the flag alone. It counts at the next application, where a protected drive is configured
// read-only and no longer claims its file.
bool hpil_edit_drive_protect(hpil_device_settings_t* s, int drive, bool on, char* status, size_t size) {
  *drive_read_only(s, drive) = on ? 1 : 0;
  if (on) return say(status, size, true, "HDRIVE%d is write protected: the HP-75 reads it, and cannot change it.", drive);
  return say(status, size, true, "HDRIVE%d can be written.", drive);
}

// `which` 0 is the input and any other value the output. The empty case is settled first, so
// clearing a file skips the path checks.
bool hpil_edit_doslink_file(hpil_device_settings_t* s, int which, const char* path, char* status, size_t size) {
  bool none = !path || !path[0];
  if (!none && !path_fits(path, status, size)) return false;
  if (which == 0) {
    snprintf(s->dos_in, sizeof s->dos_in, "%s", none ? "" : path);
    return say(status, size, true, "%s", none ? "DOSLINK has no input file." : "DOSLINK reads this file from its start.");
  }
  // The output is written from its start, so naming the input or a drive's image here would
  // destroy it. Case is ignored in the comparison.
  if (!none && (str_equal_nocase(path, s->dos_in) || str_equal_nocase(path, s->disc1) || str_equal_nocase(path, s->disc2)))
    return say(status, size, false, "DOSLINK cannot write a file it reads or a drive's image.");
  snprintf(s->dos_out, sizeof s->dos_out, "%s", none ? "" : path);
  return say(status, size, true, "%s",
             none ? "DOSLINK has no output file." : "DOSLINK writes this file, from its start, when the HP-75 next sends.");
}
