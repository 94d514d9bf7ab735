// Replacing the beeper's sound device (tests put a recording device in place).
#pragma once
#include "core/sound/sound_device.h"

// Uses `ops` for the device opened next; none puts the platform's back.
// Returns the previous replacement.
const sound_device_ops_t* beeper_set_device(const sound_device_ops_t* ops);
