// The HP-75's side of the HP-IL loop: the port through which a link reaches
// the machine, the hook chains the loop devices fill, and the loop
// configuration that turns the devices on and off.
#pragma once
#include <cstdint>

#include "core/capricorn/hp75_machine.h"
#include "core/hpil/hpil_frame.h"

struct sim_t;
struct chip_t;

// --- the port (the links reach it through hpil_port.h) ---
// Stores the link's frame function and context; with a function the chip
// sends through hp75_port_link_hook, without one it loops frames back
// itself. Clears the in-flight flag.
void hp75_port_attach(hp75_machine_t* m, hpil_frame_callback_t callback, void* context);
bool hp75_port_attached(const hp75_machine_t* m, hpil_frame_callback_t callback, void* context);
// A link is attached and a frame is out on it, unanswered.
bool hp75_port_busy(const hp75_machine_t* m);
// The chip's link callback (context: the machine): the next instruction runs
// the service step, and the attached link gets the frame.
bool hp75_port_link_hook(void* machine, hpil_frame_t frame);
// The frame a link brings back to the machine whose processor chip is the
// port; none for another chip.
void hp75_port_receive(chip_t* port, uint32_t frame);
// The frame a link brings back: nothing unless a frame is in flight; then
// through the incoming chain to the chip, as the answer to the frame sent.
void hp75_port_deliver(hp75_machine_t* m, uint32_t frame);

// --- the hook chains ---
// Appends to the outgoing (or incoming) chain; the count after it, the
// unchanged count when the chain is full.
int32_t hp75_loop_add_hook(hp75_machine_t* m, bool outgoing, hpil_hook_fn frame, void* context);
void hp75_loop_clear_hooks(hp75_machine_t* m);

// --- the devices ---
// Bits of hpil_restored: the devices whose state a snapshot restored.
enum hp75_loop_restored_t : uint8_t {
  HP75_RESTORED_HDRIVE1 = 0x01,
  HP75_RESTORED_PRINTER = 0x02,
  HP75_RESTORED_DOSLINK = 0x04,
  HP75_RESTORED_HDRIVE2 = 0x08
};

// Puts a device into a slot (none empties it); the chains change at the
// next rebuild.
void hp75_loop_install(hp75_machine_t* m, hp75_loop_slot_t slot, const hp75_loop_device_ops_t* ops, void* device);
// Frees the devices the machine owns and empties every slot.
void hp75_loop_free_devices(hp75_machine_t* m);
// The records of the devices that are on, into the machine's state bytes
// (zeros for the others).
void hp75_loop_save_states(hp75_machine_t* m);
// After a state load that wrote the records: each switched slot's record goes to its device, now
// or when the device is installed; an accepted record sets its restored bit.
void hp75_loop_restore_states(hp75_machine_t* m);
// Both chains afresh: the outgoing chain holds, in loop order, the video
// interface, HDRIVE1, HDRIVE2, the printer, DOSLINK and the loader drive,
// each that is present; the incoming chain is empty. Device states stay.
void hp75_loop_rebuild(hp75_machine_t* m);
// True when the device was off and no snapshot restored it; clears its
// restored bit in any case.
bool hp75_loop_device_fresh(hp75_machine_t* m, bool was_on, uint8_t restored_bit);

struct hp75_loop_config_t {
  bool drive_on[2];
  const char* drive_path[2];  // none: no image
  bool drive_read_only[2];
  bool printer_on;
  bool doslink_on;
  const char* doslink_in;
  const char* doslink_out;
};

// Applies the device settings to the HP-75 of the simulator (nothing for
// another simulator) and rebuilds the chains.
void hp75_loop_configure(sim_t* sim, const hp75_loop_config_t* config);
