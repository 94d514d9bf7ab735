// The process-wide default devices of the HP-IL loop, prepared at start-up.
#pragma once
#include <cstdint>

enum { HPIL_DEVICE_PATH_MAX = 1024 };

// Device bits: 0x1 first disc, 0x2 printer, 0x4 DOS link.
struct hpil_device_settings_t {
  uint32_t devices;
  char disc1[HPIL_DEVICE_PATH_MAX];
  char disc2[HPIL_DEVICE_PATH_MAX];
  uint8_t disc1_read_only;
  uint8_t disc2_read_only;
  char dos_in[HPIL_DEVICE_PATH_MAX];
  char dos_out[HPIL_DEVICE_PATH_MAX];
};

// Keeps a copy as the defaults (none: printer only, no files).
void hpil_set_default_devices(const hpil_device_settings_t* settings);
const hpil_device_settings_t* hpil_default_devices();
