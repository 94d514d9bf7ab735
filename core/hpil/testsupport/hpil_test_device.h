// A device for HP-IL tests: it records every frame that reaches it and,
// unless told to absorb or to stay passive, answers as a virtual device
// (addressing, identification, a talker's data bytes, a listener's bytes).
// It also fills a slot of the HP-75's loop and records what the loop
// configuration asks of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/hpil/hpil_device.h"

struct hpil_test_device_t {
  hpil_device_t block{};
  bool absorb = false;   // every frame is absorbed
  bool passive = false;  // frames pass unchanged (only recorded)
  std::vector<hpil_frame_t> seen;
  // As a device: the talker's data bytes, and what it was asked and given.
  std::vector<hpil_frame_t> data;
  size_t next = 0;
  std::vector<hpil_frame_t> taken;
  int clears = 0;
  std::vector<int> listener_commands, talker_commands;
  // As an HP-75 loop slot.
  int inits = 0, closes = 0, binds = 0, path_sets = 0;
  std::string path[2];
  bool read_only = false;
};

// A fresh device with its ID text and default address.
void hpil_test_device_init(hpil_test_device_t* device, const char* id = "", uint8_t default_address = 0);
// The device's frame hook (user: the device).
int32_t hpil_test_device_hook(void* device, hpil_frame_t frame);
// Its steps as an HP-75 loop device.
const hp75_loop_device_ops_t* hpil_test_loop_ops();
