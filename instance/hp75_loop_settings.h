// The HP-75's loop device settings: the process-wide defaults kept in the
// HP75 settings key, each window's own copy applied to its machine with
// claims on the files it writes, and the edits the HP-IL Devices window makes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "hpil/hpil_defaults.h"

struct calc_t;

enum : uint32_t {
  HPIL_DEVICE_DRIVE1 = 0x1,
  HPIL_DEVICE_PRINTER = 0x2,
  HPIL_DEVICE_DOSLINK = 0x4,
  HPIL_DEVICE_DRIVE2 = 0x8,
  HPIL_DEVICE_BITS = 0xF
};

// Text values under the HP75 settings key: the read gives the empty text
// when the value is missing, of another type or too long, and returns
// whether it was there.
bool hp75_registry_read(const char* name, char* buf, size_t size);
bool hp75_registry_write(const char* name, const char* text);

// Turns the HP-75 clock option over and stores it as `HostClock` "0" or
// "1"; the new state.
bool hp75_toggle_host_clock();

// The start-up defaults: drive 1, the printer and DOSLINK on files in the
// HP-75 data folder (none when it could not be made: the printer alone),
// replaced by the stored values when `HpilDevices` is stored.
void hpil_device_defaults_read(const char* hp75_folder, char separator, hpil_device_settings_t* out);
// The seven stored values of the settings.
void hpil_device_settings_write(const hpil_device_settings_t* settings);

// The calculator's settings, or the defaults without one.
void hpil_copy_settings(const calc_t* calc, hpil_device_settings_t* out);
// The devices of the calculator's settings, 0 without one.
uint32_t hpil_calc_devices(const calc_t* calc);
// The devices whose file another window holds, 0 without a calculator.
uint32_t hpil_refused_devices(const calc_t* calc);
// Takes the settings (devices masked to the four bits) and, for an HP-75,
// applies them with the simulator stopped for the change.
void hpil_apply_settings(calc_t* calc, const hpil_device_settings_t* settings);
// The new defaults for every HP-75 opened after: kept, applied to the
// calculator (none: only kept) and stored.
void hpil_save_settings(calc_t* calc, const hpil_device_settings_t* settings);
// DOSLINK starts its files again: both closed, with the simulator stopped.
void hpil_clear_pointer(calc_t* calc);

// --- the window's edits, on a copy of the settings ---
// Each gives the status text (or the refusal, returning false: nothing is
// to be saved). Drives are 1 and 2.
bool hpil_edit_loop_bit(hpil_device_settings_t* s, uint32_t bit, char* status, size_t size);
bool hpil_edit_drive_image(hpil_device_settings_t* s, int drive, const char* path, char* status, size_t size);
// A new image of medium 0-6 written at the path and taken, writable.
bool hpil_edit_drive_new(hpil_device_settings_t* s, int drive, int medium, const char* path, char* status,
                         size_t size);
bool hpil_edit_drive_eject(hpil_device_settings_t* s, int drive, char* status, size_t size);
bool hpil_edit_drive_protect(hpil_device_settings_t* s, int drive, bool on, char* status, size_t size);
// DOSLINK's input (which 0) or output (1); none or empty: no file.
bool hpil_edit_doslink_file(hpil_device_settings_t* s, int which, const char* path, char* status, size_t size);
