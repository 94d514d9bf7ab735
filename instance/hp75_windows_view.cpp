/*
 * Turns machine state, loop settings and file lists into plain structs of text and flags that a
 * window can show without further logic. The three fillers zero their output before anything else,
 * so a field they skip reads as off, empty or null. The modules view works from the live machine,
 * the devices view from a copy of the settings, and the last two functions serve the load dialog:
 * one decides whether it opens, the other fills a row.
 */
#include "instance/hp75_windows_view.h"

#include <cstdio>
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "core/util/platform_file.h"
#include "hpil/lif/hp75_files.h"
#include "hpil/lif/lif_image_file.h"
#include "hpil/lif/lif_volume.h"
#include "instance/calc.h"
#include "instance/hp75_loop_settings.h"

namespace {

bool in_folder(const char* folder, const char* file) {
  char path[HP75_FOLDER_MAX + 32];
  // snprintf returns the length it needed, so a path too long for the buffer counts as absent
  // instead of being probed in cut-off form.
  int n = snprintf(path, sizeof path, "%s/%s", folder, file);
  return n > 0 && (size_t)n < sizeof path && platform_path_kind(path) == PLATFORM_PATH_FILE;
}

}  // namespace

bool hp75_modules_view(calc_t* calc, hp75_modules_view_t* v) {
  memset(v, 0, sizeof *v);
  hp75_machine_t* m = calc && calc->sim ? capricorn_machine(calc->sim) : nullptr;
  if (!m) return false;
  for (int n = 1; n <= 3; n++) {
    hp75_port_view_t& p = v->ports[n - 1];
    hp75_port_label(m, n, p.label, sizeof p.label);
    // The label's exact wording is the test for a free port, so this string must match what
    // hp75_port_label writes.
    bool empty = strcmp(p.label, "Empty") == 0;
    // An attached pod takes port 3, which turns off list, load and remove there; ports 1 and 2 are
    // unaffected.
    bool pod_port = n == 3 && m->pod_kb;
    p.load = empty ? "Load" : "Replace";
    p.list_enabled = p.load_enabled = !pod_port;
    p.remove_enabled = !empty && !pod_port;
  }
  const hp75_catalog_entry_t* catalog = hp75_module_catalog();
  // Stores catalog indices, not entries: if just the files of entries 0 and 2 are present, catalog
  // starts 0, 2 and the count is 2.
  for (int i = 0; i < HP75_CATALOG_COUNT; i++)
    if (in_folder(m->rom_folder, catalog[i].file)) v->catalog[v->catalog_count++] = i;
  if (m->ram_module) {
    snprintf(v->memory_text, sizeof v->memory_text, "In: 24 KB of memory (16 KB built in and the 8 KB module).");
    v->memory_button = "Remove";
  } else {
    snprintf(v->memory_text, sizeof v->memory_text, "Empty: 16 KB of memory, built in.");
    v->memory_button = "Add";
  }
  if (m->pod_kb) {
    snprintf(v->pod_text, sizeof v->pod_text,
             "Attached, in port 3: its ROM and %u KB of electronic disc (\":XMEM\").", m->pod_kb);
    v->pod_button = "Take Away";
    v->pod_button_enabled = true;
    // pod_size_enabled stays false from the memset, so the size can't be changed while the pod is
    // attached.
    v->pod_size_index = m->pod_kb == 64 ? 1 : 0;
  } else {
    bool rom = hp75_pod_rom_available(m);
    snprintf(v->pod_text, sizeof v->pod_text, "%s",
             rom ? "Not attached. It takes port 3, which must be empty."
                 : "Not attached. Its ROM (EXPPOD.BIN) is not in the ROM folder.");
    v->pod_button = "Attach";
    v->pod_button_enabled = rom;
    v->pod_size_enabled = true;
  }
  return true;
}

void hpil_devices_view(const calc_t* calc, hpil_devices_view_t* v) {
  memset(v, 0, sizeof *v);
  hpil_device_settings_t s;
  hpil_copy_settings(calc, &s);
  uint32_t refused = hpil_refused_devices(calc);
  for (int i = 0; i < 2; i++) {
    hpil_drive_view_t& d = v->drives[i];
    const char* path = i ? s.disc2 : s.disc1;
    uint32_t bit = i ? HPIL_DEVICE_DRIVE2 : HPIL_DEVICE_DRIVE1;
    // Follows the setting alone, so a drive refused because another window has it still shows as
    // on, with its controls enabled.
    d.on = (s.devices & bit) != 0;
    snprintf(d.path, sizeof d.path, "%s", path[0] ? path : "No medium");
    // The refusal text comes before the image check. With no path and no refusal the description
    // stays empty.
    if (refused & bit)
      snprintf(d.description, sizeof d.description, "In use by another window: this HP-75 has no HDRIVE%d.", i + 1);
    else if (path[0] && !lif_describe_image(path, d.description, sizeof d.description))
      snprintf(d.description, sizeof d.description, "Not a LIF disc image");
    d.protect_checked = (i ? s.disc2_read_only : s.disc1_read_only) != 0;
    d.choose_enabled = d.new_enabled = d.on;
    d.eject_enabled = d.protect_enabled = d.on && path[0];
  }
  v->printer_on = (s.devices & HPIL_DEVICE_PRINTER) != 0;
  v->doslink_on = (s.devices & HPIL_DEVICE_DOSLINK) != 0;
  snprintf(v->dos_in, sizeof v->dos_in, "%s", s.dos_in[0] ? s.dos_in : "None: the HP-75 reads nothing");
  snprintf(v->dos_out, sizeof v->dos_out, "%s%s", s.dos_out[0] ? s.dos_out : "None: what the HP-75 sends is dropped",
           (refused & HPIL_DEVICE_DOSLINK) ? " (in use by another window: no DOSLINK here)" : "");
  v->in_none_enabled = s.dos_in[0] != 0;
  v->out_none_enabled = s.dos_out[0] != 0;
  v->clear_enabled = v->doslink_on;
}

// An empty list, or a single chosen file, needs no dialog.
bool hp75_load_needs_dialog(const hp75_file_list_t* list) {
  if (list->count > 1) return true;
  for (int i = 0; i < list->count; i++)
    if (!list->files[i].chosen) return true;
  return false;
}

void hp75_load_row(const hp75_file_list_t* list, int index, hp75_load_row_t* row) {
  memset(row, 0, sizeof *row);
  const hp75_file_t& f = list->files[index];
  snprintf(row->name, sizeof row->name, "%s", f.name);
  if (f.lif_type) {
    char type[LIF_TYPE_NAME_MAX];
    snprintf(row->type, sizeof row->type, "%s", f.letter ? hp75_kind_name(f.letter) : lif_type_name(f.lif_type, type));
    snprintf(row->bytes, sizeof row->bytes, "%u", f.size);
  } else {
    snprintf(row->type, sizeof row->type, "-");
  }
  const uint8_t* d = f.date;  // year, month, day, hour, minute, second
  // The bytes hold one decimal digit per half, so %02x prints them as they read: 84 07 15 09 30 in
  // hex gives "07/15/84 09:30". Month and day both zero means no date.
  if (d[1] || d[2]) snprintf(row->date, sizeof row->date, "%02x/%02x/%02x %02x:%02x", d[1], d[2], d[0], d[3], d[4]);
  row->description = f.note;
  // A file that isn't chosen starts unticked and can't be ticked.
  row->checkable = f.chosen;
  row->checked = f.chosen;
}
