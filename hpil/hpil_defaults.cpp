/*
 * Holds one process-wide copy of the default loop devices, which callers read through a pointer
 * that sees later changes.
 */
#include "hpil/hpil_defaults.h"

#include <cstring>

namespace {
hpil_device_settings_t defaults = {2, {}, {}, 0, 0, {}, {}};
}

void hpil_set_default_devices(const hpil_device_settings_t* settings) {
  if (settings) {
    defaults = *settings;
  } else {
    memset(&defaults, 0, sizeof defaults);
    defaults.devices = 2;
  }
}

const hpil_device_settings_t* hpil_default_devices() { return &defaults; }
