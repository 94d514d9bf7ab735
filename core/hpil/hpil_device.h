// What every virtual HP-IL device has in common: its addressing block and
// the handling of the frames that address, identify and clear it, and the
// talker's and listener's share of data frames. A device supplies the steps
// that differ from device to device through a table of functions; the frame
// handler of a device calls hpil_device_frame with its block and that table.
#pragma once
#include <cstdint>

#include "core/hpil/hpil_frame.h"

enum { HPIL_DEVICE_ID_MAX = 16 };

// Addressing and talker states.
enum : uint8_t {
  HPIL_STATE_LISTENER = 0x80,
  HPIL_STATE_TALKER = 0x40,
  HPIL_STATE_LISTENER_SECONDARY = 0x20,  // waiting for its secondary address
  HPIL_STATE_TALKER_SECONDARY = 0x10,
  HPIL_STATE_SENDING = 0x03,             // the talker's sending mode
  HPIL_SENDING_IDLE = 0,
  HPIL_SENDING_ANSWER = 1,  // a single answer frame is out
  HPIL_SENDING_DATA = 2,    // data bytes are being sent
  HPIL_SENDING_TEXT = 3     // status or device ID bytes are being sent
};

// Bit 7 of an address: assigned by auto addressing.
enum : uint8_t { HPIL_ADDRESS_ASSIGNED = 0x80 };

struct hpil_device_t {
  uint8_t accessory_id;     // answered to SAI
  uint8_t default_address;  // taken back on AAU
  char id[HPIL_DEVICE_ID_MAX];  // device ID text, zero-terminated; empty: SDI passes
  uint16_t status;
  uint8_t primary;    // low five bits the address
  uint8_t secondary;  // low five bits the extended address
  uint8_t state;
  uint8_t id_position;  // next ID character to send, 0 when none
  uint8_t status_left;
  uint8_t extended;  // extended addressing allowed
  hpil_frame_t last_sent;
};

// The steps of one kind of device. Any may be none: the frame then passes as
// it came (SDA), nothing is taken (listener bytes) or done (the others).
struct hpil_device_ops_t {
  // SDC while listener, or DCL.
  void (*clear)(void* user, hpil_device_t* device);
  // DDL n and DDT n (n 0-31); the command frame passes on in any case.
  void (*listener_command)(void* user, hpil_device_t* device, int n);
  void (*talker_command)(void* user, hpil_device_t* device, int n);
  // SDA to the active talker: the frame that answers it (the first data
  // byte, or ETO); the device sets the sending mode it takes.
  int32_t (*send_data)(void* user, hpil_device_t* device);
  // Sending mode 2: the next data byte, or ETO when none is left.
  int32_t (*next_data)(void* user, hpil_device_t* device);
  // A data byte that reached the active listener.
  void (*take_data)(void* user, hpil_device_t* device, hpil_frame_t frame);
  // Status bytes answered to SST, most significant first (0 counts as 1).
  uint8_t status_bytes;
};

// A device at power-up: not addressed, at its default address.
void hpil_device_init(hpil_device_t* device, uint8_t default_address, uint8_t accessory_id, const char* id);
// Handles one frame arriving from upstream; returns the frame the device
// passes downstream.
hpil_frame_t hpil_device_frame(hpil_device_t* device, const hpil_device_ops_t* ops, void* user, hpil_frame_t frame);
