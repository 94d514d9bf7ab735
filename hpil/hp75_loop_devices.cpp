/*
 * Connects the drives, the printer and DOSLINK to the loop slots of an HP-75 through three tables
 * of functions that take the device as a plain pointer. The install functions allocate a zeroed
 * device, set it up and hand it to a slot together with its table, whose free_device entry has to
 * match the way the device was allocated. A slot with a non-null ops pointer counts as taken.
 * State is saved and restored through the same tables.
 */
#include "hpil/hp75_loop_devices.h"

#include <cstdlib>
#include <cstring>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/sim/sim.h"
#include "hpil/drive/loop_device.h"
#include "hpil/printer/loop_printer.h"

namespace {

enum : uint32_t { DRIVE_TRACKS = 125, DRIVE_SURFACES = 8, DRIVE_PER_TRACK = 64 };

// printer.context points at lines in the same object, so a printer_t must stay where it was
// allocated.
struct printer_t {
  loop_printer_t printer;
  loop_printer_lines_t lines;
  sim_t* sim;
};

// --- drives ---

void drive_init(void* device) {
  loop_device_t* d = (loop_device_t*)device;
  char name[HPIL_DEVICE_ID_MAX];
  // The name is copied out first, because loop_drive_init sets up the same device that holds it.
  memcpy(name, d->device.id, sizeof name);
  name[HPIL_DEVICE_ID_MAX - 1] = 0;
  loop_drive_init(d, name, DRIVE_TRACKS, DRIVE_SURFACES, DRIVE_PER_TRACK);
}

const char* device_path(void* device, int which) {
  loop_device_t* d = (loop_device_t*)device;
  // A drive has one path, whatever which says; for DOSLINK 0 is the input and any other value the
  // output.
  if (d->kind == LOOP_DEVICE_DRIVE) return d->path;
  return which ? d->output_path : d->input_path;
}

bool drive_read_only(void* device) { return ((loop_device_t*)device)->read_only != 0; }

void drive_set_path(void* device, int, const char* path, bool read_only) {
  // This and drive_remount differ only in the last argument of the mount.
  loop_device_mount((loop_device_t*)device, path, read_only, false);
}

void drive_remount(void* device, const char* path, bool read_only) {
  loop_device_mount((loop_device_t*)device, path, read_only, true);
}

void device_save(void* device, uint8_t* out, size_t size) {
  // A buffer that is too small is left untouched, without a report to the caller.
  if (size >= LOOP_DEVICE_STATE_SIZE) loop_device_save_state((const loop_device_t*)device, out);
}

bool device_restore(void* device, const uint8_t* in, size_t size) {
  return loop_device_restore_state((loop_device_t*)device, in, size);
}

void device_free(void* device) {
  loop_device_close_files((loop_device_t*)device);
  free(device);
}

const hp75_loop_device_ops_t drive_ops = {
    .frame = loop_device_frame,
    .init = drive_init,
    .path = device_path,
    .read_only = drive_read_only,
    .set_path = drive_set_path,
    .close = nullptr,
    .bind = nullptr,
    .save_state = device_save,
    .restore_state = device_restore,
    .remount = drive_remount,
    .free_device = device_free,
};

// --- DOSLINK ---

void doslink_init(void* device) { loop_doslink_init((loop_device_t*)device); }

void doslink_set_path(void* device, int which, const char* path, bool) {
  loop_doslink_set_path((loop_device_t*)device, which, path);
}

void doslink_close(void* device) { loop_device_close_files((loop_device_t*)device); }

const hp75_loop_device_ops_t doslink_ops = {
    .frame = loop_device_frame,
    .init = doslink_init,
    .path = device_path,
    .read_only = nullptr,
    .set_path = doslink_set_path,
    .close = doslink_close,
    .bind = nullptr,
    .save_state = device_save,
    .restore_state = device_restore,
    .remount = nullptr,
    .free_device = device_free,
};

// --- the printer ---

int32_t printer_frame(void* device, hpil_frame_t frame) { return loop_printer_frame(&((printer_t*)device)->printer, frame); }

// Sets no way out for the lines: print and its context come from printer_bind, which therefore
// follows on a new printer.
void printer_init(void* device) {
  printer_t* p = (printer_t*)device;
  loop_printer_init(&p->printer);
  p->printer.character = loop_printer_take;
  p->printer.context = &p->lines;
}

// A printed line goes out through the processor chip to the paper.
void printer_print(void* context, printed_line_t* line) {
  // The line belongs to this function: it goes on to sim_send_chip_output, or is freed when there
  // is no machine or chip to take it.
  sim_t* sim = (sim_t*)context;
  hp75_machine_t* m = sim ? capricorn_machine(sim) : nullptr;
  if (m && m->chip)
    sim_send_chip_output(sim, m->chip, line);
  else
    free(line);
}

void printer_bind(void* device, sim_t* sim) {
  printer_t* p = (printer_t*)device;
  p->sim = sim;
  p->printer.character = loop_printer_take;
  p->printer.context = &p->lines;
  p->lines.print = printer_print;
  p->lines.context = sim;
}

void printer_save(void* device, uint8_t* out, size_t size) {
  if (size >= LOOP_PRINTER_STATE_SIZE) loop_printer_save_state(&((printer_t*)device)->printer, out);
}

bool printer_restore(void* device, const uint8_t* in, size_t size) {
  return loop_printer_restore_state(&((printer_t*)device)->printer, in, size);
}

void printer_free(void* device) { free(device); }

const hp75_loop_device_ops_t printer_ops = {
    .frame = printer_frame,
    .init = printer_init,
    .path = nullptr,
    .read_only = nullptr,
    .set_path = nullptr,
    .close = nullptr,
    .bind = printer_bind,
    .save_state = printer_save,
    .restore_state = printer_restore,
    .remount = nullptr,
    .free_device = printer_free,
};

bool install_drive(hp75_machine_t* m, hp75_loop_slot_t slot, const char* name) {
  loop_device_t* d = (loop_device_t*)calloc(1, sizeof *d);
  if (!d) return false;
  loop_drive_init(d, name, DRIVE_TRACKS, DRIVE_SURFACES, DRIVE_PER_TRACK);
  hp75_loop_install(m, slot, &drive_ops, d);
  return true;
}

}  // namespace

bool hp75_loop_devices_install(sim_t* sim) {
  hp75_machine_t* m = sim ? capricorn_machine(sim) : nullptr;
  // A simulator without an HP-75 machine counts as success, since it needs none of these devices.
  if (!m) return true;
  bool ok = true;
  // The install stands before && ok, so an earlier failure does not keep a later device from being
  // tried. Calling again fills just the slots still empty.
  if (!m->hpil_devices[HP75_LOOP_HDRIVE1].ops) ok = install_drive(m, HP75_LOOP_HDRIVE1, "HDRIVE1") && ok;
  if (!m->hpil_devices[HP75_LOOP_HDRIVE2].ops) ok = install_drive(m, HP75_LOOP_HDRIVE2, "HDRIVE2") && ok;
  if (!m->hpil_devices[HP75_LOOP_PRINTER].ops) {
    printer_t* p = (printer_t*)calloc(1, sizeof *p);
    if (p) {
      printer_init(p);
      printer_bind(p, sim);
      hp75_loop_install(m, HP75_LOOP_PRINTER, &printer_ops, p);
    }
    ok = p && ok;
  }
  if (!m->hpil_devices[HP75_LOOP_DOSLINK].ops) {
    loop_device_t* d = (loop_device_t*)calloc(1, sizeof *d);
    if (d) {
      loop_doslink_init(d);
      hp75_loop_install(m, HP75_LOOP_DOSLINK, &doslink_ops, d);
    }
    ok = d && ok;
  }
  return ok;
}

bool hp75_loader_drive(sim_t* sim, const char* image_path) {
  hp75_machine_t* m = sim ? capricorn_machine(sim) : nullptr;
  if (!m) return false;
  // Without a path the slot is emptied, and the loop is rebuilt so that it matches the slots
  // again.
  if (!image_path) {
    hp75_loop_install(m, HP75_LOOP_LOADER, nullptr, nullptr);
    hp75_loop_rebuild(m);
    return true;
  }
  if (m->hpil_devices[HP75_LOOP_LOADER].ops) return false;
  loop_device_t* d = (loop_device_t*)calloc(1, sizeof *d);
  if (!d) return false;
  loop_drive_init(d, "LOADER", DRIVE_TRACKS, DRIVE_SURFACES, DRIVE_PER_TRACK);
  // The loader's image is mounted read-only, and before the install, so the drive enters the loop
  // with its image already set.
  loop_device_mount(d, image_path, true, false);
  hp75_loop_install(m, HP75_LOOP_LOADER, &drive_ops, d);
  hp75_loop_rebuild(m);
  return true;
}

void hp75_doslink_close(sim_t* sim) {
  hp75_machine_t* m = sim ? capricorn_machine(sim) : nullptr;
  const hp75_loop_device_t* d = m ? &m->hpil_devices[HP75_LOOP_DOSLINK] : nullptr;
  // An empty slot or a table without a close entry makes this call do nothing.
  if (d && d->ops && d->ops->close) d->ops->close(d->device);
}
