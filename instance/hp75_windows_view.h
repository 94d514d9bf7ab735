// What the HP-75 Modules window and the HP-IL Devices window show, read
// afresh from the calculator at every refresh: texts, button labels and
// which controls are enabled. The Win32 windows only put them on screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/capricorn/hp75_modules.h"
#include "hpil/hpil_defaults.h"

struct calc_t;
struct hp75_file_list_t;

struct hp75_port_view_t {
  char label[96];
  const char* load;  // "Load" or "Replace"
  bool list_enabled, load_enabled, remove_enabled;
};

struct hp75_modules_view_t {
  hp75_port_view_t ports[3];
  // The catalog entries whose file is in the ROM folder, in catalog order.
  int catalog[HP75_CATALOG_COUNT];
  int catalog_count;
  char memory_text[96];
  const char* memory_button;  // "Add" or "Remove"
  char pod_text[128];
  const char* pod_button;  // "Attach" or "Take Away"
  bool pod_button_enabled, pod_size_enabled;
  int pod_size_index;  // 0 for 32 KB, 1 for 64 KB
};

// False without an HP-75.
bool hp75_modules_view(calc_t* calc, hp75_modules_view_t* view);

struct hpil_drive_view_t {
  char path[HPIL_DEVICE_PATH_MAX];  // or "No medium"
  char description[400];
  bool on, protect_checked, choose_enabled, new_enabled, eject_enabled, protect_enabled;
};

struct hpil_devices_view_t {
  hpil_drive_view_t drives[2];
  bool printer_on, doslink_on;
  char dos_in[HPIL_DEVICE_PATH_MAX + 40];
  char dos_out[HPIL_DEVICE_PATH_MAX + 80];
  bool in_none_enabled, out_none_enabled, clear_enabled;
};

// From the calculator's settings (the defaults without one).
void hpil_devices_view(const calc_t* calc, hpil_devices_view_t* view);

// --- the Load Program dialog ---
// More than one file, or one the HP-75 cannot take: the user chooses.
bool hp75_load_needs_dialog(const hp75_file_list_t* list);
struct hp75_load_row_t {
  char name[12];
  char type[24];
  char bytes[16];
  char date[20];
  const char* description;
  bool checked, checkable;
};
void hp75_load_row(const hp75_file_list_t* list, int index, hp75_load_row_t* row);
