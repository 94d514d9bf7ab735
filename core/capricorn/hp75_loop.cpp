// The HP-75's port to the links, its hook chains and the configuration of
// its loop devices.
#include "core/capricorn/hp75_loop.h"

#include <cstring>

#include "core/chips/chip.h"
#include "core/hpil/hpil_loop.h"

// A null callback detaches the link: send_once then skips the link step and hands the frame from
// the outgoing chain straight to the incoming chain. With the in-flight flag cleared,
// hp75_port_deliver drops an answer that arrives late for a frame sent before the change.
void hp75_port_attach(hp75_machine_t* m, hpil_frame_callback_t callback, void* context) {
  m->hpil_port_callback = callback;
  // With no callback the context is dropped too, so hp75_port_attached with two nulls is true
  // after a detach, whatever context was passed.
  m->hpil_port_context = callback ? context : nullptr;
  m->hpil_link = callback ? hp75_port_link_hook : nullptr;
  m->hpil_link_context = callback ? m : nullptr;
  m->hpil_in_flight = false;
}

bool hp75_port_attached(const hp75_machine_t* m, hpil_frame_callback_t callback, void* context) {
  return m->hpil_port_callback == callback && m->hpil_port_context == context;
}

bool hp75_port_busy(const hp75_machine_t* m) { return m->hpil_port_callback && m->hpil_in_flight; }

bool hp75_port_link_hook(void* machine, hpil_frame_t frame) {
  hp75_machine_t* m = (hp75_machine_t*)machine;
  m->batch_countdown = 0;
  // True leaves the frame in flight until hp75_port_deliver brings its answer; false makes
  // send_once clear the flag and carry on with the incoming chain at once.
  return m->hpil_port_callback ? m->hpil_port_callback(m->hpil_port_context, frame) : false;
}

void hp75_port_receive(chip_t* port, uint32_t frame) {
  if (port && port->descriptor && port->descriptor->kind == CHIP_KIND_CAPRICORN_CPU)
    hp75_port_deliver((hp75_machine_t*)port->data, frame);
}

void hp75_port_deliver(hp75_machine_t* m, uint32_t frame) {
  if (!m->hpil_in_flight) return;
  // Cleared before the answer is handled, because the chip may pass the frame on over the link
  // again and set the flag anew; clearing it afterwards would lose that frame's answer.
  m->hpil_in_flight = false;
  int32_t r = hpil_chain_pass(&m->hpil_incoming, (hpil_frame_t)(frame & (HPIL_FRAME_LIMIT - 1)));
  // A negative result means an incoming device absorbed the frame, so the chip gets no answer.
  // hpil_frame_sent is the frame as the chip sent it, before the outgoing devices could change it.
  if (r >= 0) hp75_hpil_answer(m, m->hpil_frame_sent, (hpil_frame_t)r);
}

int32_t hp75_loop_add_hook(hp75_machine_t* m, bool outgoing, hpil_hook_fn frame, void* context) {
  return hpil_chain_add(outgoing ? &m->hpil_outgoing : &m->hpil_incoming, frame, context);
}

void hp75_loop_clear_hooks(hp75_machine_t* m) {
  hpil_chain_clear(&m->hpil_outgoing);
  hpil_chain_clear(&m->hpil_incoming);
}

namespace {

// Where a switched slot's record lies in the state image, its size and the
// bit that tells it was restored.
struct state_place_t {
  int32_t offset;
  int32_t size;
  uint8_t restored_bit;
};

// Indexed by slot, though the records lie in another order: printer at 0, HDRIVE1 at 16, HDRIVE2
// at 556, DOSLINK at 1096 up to 1636 of the 1692 bytes. The restored bits do not follow the slot
// numbers either: slot 1 has bit 0x08.
const state_place_t state_places[HP75_LOOP_SWITCHED] = {
    {HP75_LOOP_PRINTER_STATE, HP75_LOOP_DEVICE_STATE, HP75_RESTORED_HDRIVE1},
    {HP75_LOOP_PRINTER_STATE + HP75_LOOP_DEVICE_STATE, HP75_LOOP_DEVICE_STATE, HP75_RESTORED_HDRIVE2},
    {0, HP75_LOOP_PRINTER_STATE, HP75_RESTORED_PRINTER},
    {HP75_LOOP_PRINTER_STATE + 2 * HP75_LOOP_DEVICE_STATE, HP75_LOOP_DEVICE_STATE, HP75_RESTORED_DOSLINK},
};

// Restores the slot's waiting record into its device, when it has one.
void restore_waiting(hp75_machine_t* m, int slot) {
  const hp75_loop_device_t& d = m->hpil_devices[slot];
  // With no device able to take the record, the waiting bit stays set and hp75_loop_install tries
  // again later.
  if (!(m->hpil_states_waiting & (1u << slot)) || !d.ops || !d.ops->restore_state) return;
  // Cleared before the attempt, so a record the device refuses is not offered again.
  m->hpil_states_waiting &= (uint8_t)~(1u << slot);
  const state_place_t& place = state_places[slot];
  if (d.ops->restore_state(d.device, m->hpil_device_states + place.offset, (size_t)place.size))
    m->hpil_restored |= place.restored_bit;
}

void free_slot(hp75_machine_t* m, int slot) {
  hp75_loop_device_t& d = m->hpil_devices[slot];
  if (d.ops && d.ops->free_device && d.device) d.ops->free_device(d.device);
  d = hp75_loop_device_t{nullptr, nullptr};
}

}  // namespace

// The outgoing chain keeps the replaced device's hook and context until hp75_loop_rebuild, so
// rebuild before the next frame is sent.
void hp75_loop_install(hp75_machine_t* m, hp75_loop_slot_t slot, const hp75_loop_device_ops_t* ops, void* device) {
  if (slot < 0 || slot >= HP75_LOOP_SLOTS) return;
  // Installing the same device again, perhaps with other ops, must not free it.
  if (m->hpil_devices[slot].device != device) free_slot(m, slot);
  m->hpil_devices[slot] = hp75_loop_device_t{ops, ops ? device : nullptr};
  if (slot < HP75_LOOP_SWITCHED) restore_waiting(m, slot);
}

void hp75_loop_free_devices(hp75_machine_t* m) {
  for (int slot = 0; slot < HP75_LOOP_SLOTS; slot++) free_slot(m, slot);
}

void hp75_loop_save_states(hp75_machine_t* m) {
  memset(m->hpil_device_states, 0, sizeof m->hpil_device_states);
  for (int slot = 0; slot < HP75_LOOP_SWITCHED; slot++) {
    const hp75_loop_device_t& d = m->hpil_devices[slot];
    const state_place_t& place = state_places[slot];
    if (m->hpil_device_on[slot] && d.ops && d.ops->save_state)
      d.ops->save_state(d.device, m->hpil_device_states + place.offset, (size_t)place.size);
  }
}

void hp75_loop_restore_states(hp75_machine_t* m) {
  if (!m->hpil_states_written) return;
  m->hpil_states_written = false;
  // Four switched slots give 0x0F, one waiting bit for each.
  m->hpil_states_waiting = (uint8_t)((1u << HP75_LOOP_SWITCHED) - 1);
  for (int slot = 0; slot < HP75_LOOP_SWITCHED; slot++) restore_waiting(m, slot);
}

namespace {

bool present(const hp75_machine_t* m, int slot) {
  const hp75_loop_device_t& d = m->hpil_devices[slot];
  if (!d.ops || !d.ops->frame) return false;
  // The video and loader slots, 4 and 5, have no entry in hpil_device_on, so the slot test must
  // come first.
  return slot >= HP75_LOOP_SWITCHED || m->hpil_device_on[slot];
}

const char* text(const char* s) { return s ? s : ""; }

// A device of a slot, when one is installed.
const hp75_loop_device_ops_t* ops_of(const hp75_machine_t* m, int slot) { return m->hpil_devices[slot].ops; }

void configure_drive(hp75_machine_t* m, const hp75_loop_config_t* c, int i) {
  int slot = HP75_LOOP_HDRIVE1 + i;
  bool on = c->drive_on[i];
  uint8_t bit = i == 0 ? HP75_RESTORED_HDRIVE1 : HP75_RESTORED_HDRIVE2;
  const hp75_loop_device_ops_t* ops = ops_of(m, slot);
  void* device = m->hpil_devices[slot].device;
  // A drive a state restored keeps its record and byte pointers through
  // the mount that follows.
  bool restored = (m->hpil_restored & bit) != 0;
  // The restored bit is read above because hp75_loop_device_fresh clears it. A drive that stays
  // off skips that call and keeps its bit.
  if (on && hp75_loop_device_fresh(m, m->hpil_device_on[slot], bit) && ops && ops->init) ops->init(device);
  if (on && ops && ops->set_path) {
    const char* mounted = ops->path ? text(ops->path(device, 0)) : "";
    bool read_only = ops->read_only ? ops->read_only(device) : false;
    // Unchanged settings leave the mounted image alone; a change of the read-only flag alone is
    // enough to mount again.
    if (strcmp(mounted, text(c->drive_path[i])) != 0 || read_only != c->drive_read_only[i]) {
      if (restored && ops->remount)
        ops->remount(device, text(c->drive_path[i]), c->drive_read_only[i]);
      else
        ops->set_path(device, 0, text(c->drive_path[i]), c->drive_read_only[i]);
    }
  }
  // Stored last, since the freshness test above needs the previous setting.
  m->hpil_device_on[slot] = on;
}

void configure_printer(sim_t* sim, hp75_machine_t* m, const hp75_loop_config_t* c) {
  const hp75_loop_device_ops_t* ops = ops_of(m, HP75_LOOP_PRINTER);
  void* device = m->hpil_devices[HP75_LOOP_PRINTER].device;
  bool fresh = c->printer_on && hp75_loop_device_fresh(m, m->hpil_device_on[HP75_LOOP_PRINTER], HP75_RESTORED_PRINTER);
  if (fresh && ops && ops->init) ops->init(device);
  if (ops && ops->bind) ops->bind(device, sim);
  m->hpil_device_on[HP75_LOOP_PRINTER] = c->printer_on;
}

void configure_doslink(hp75_machine_t* m, const hp75_loop_config_t* c) {
  const hp75_loop_device_ops_t* ops = ops_of(m, HP75_LOOP_DOSLINK);
  void* device = m->hpil_devices[HP75_LOOP_DOSLINK].device;
  bool on = c->doslink_on;
  // Only a device going from off to on without a restored state is closed and initialised; one
  // already on keeps running.
  if (on && hp75_loop_device_fresh(m, m->hpil_device_on[HP75_LOOP_DOSLINK], HP75_RESTORED_DOSLINK) && ops) {
    if (ops->close) ops->close(device);
    if (ops->init) ops->init(device);
  }
  if (ops && ops->set_path) {
    const char* paths[2] = {c->doslink_in, c->doslink_out};
    for (int which = 0; which < 2; which++) {
      const char* now = ops->path ? text(ops->path(device, which)) : "";
      // Setting a path closes the open file, so an unchanged path is left alone. Paths are also
      // set while the device is off.
      if (strcmp(now, text(paths[which])) != 0) ops->set_path(device, which, text(paths[which]), false);
    }
  }
  if (!on && ops && ops->close) ops->close(device);
  m->hpil_device_on[HP75_LOOP_DOSLINK] = on;
}

}  // namespace

// Clearing first keeps devices from being entered twice, and also removes hooks added directly
// through hp75_loop_add_hook, which must be added again.
void hp75_loop_rebuild(hp75_machine_t* m) {
  hp75_loop_clear_hooks(m);
  // Loop order is not slot order: the slots run 4, 0, 1, 2, 3, 5.
  static const int order[] = {HP75_LOOP_VIDEO,   HP75_LOOP_HDRIVE1, HP75_LOOP_HDRIVE2,
                              HP75_LOOP_PRINTER, HP75_LOOP_DOSLINK, HP75_LOOP_LOADER};
  for (int slot : order)
    if (present(m, slot)) hp75_loop_add_hook(m, true, m->hpil_devices[slot].ops->frame, m->hpil_devices[slot].device);
}

// The restored bit counts once: with hpil_restored 0x0A and bit 0x08, a device that was off is not
// fresh and 0x02 remains; the same call again returns true.
bool hp75_loop_device_fresh(hp75_machine_t* m, bool was_on, uint8_t restored_bit) {
  bool fresh = !was_on && !(m->hpil_restored & restored_bit);
  m->hpil_restored &= (uint8_t)~restored_bit;
  return fresh;
}

void hp75_loop_configure(sim_t* sim, const hp75_loop_config_t* config) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m || !config) return;
  configure_drive(m, config, 0);
  configure_drive(m, config, 1);
  configure_printer(sim, m, config);
  configure_doslink(m, config);
  // Runs after the devices are configured, because present reads the on flags they have just
  // stored.
  hp75_loop_rebuild(m);
}
