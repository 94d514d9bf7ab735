// The HP-IL video interface: a loop device that feeds every byte it takes as
// listener into its character screen, answers its status (the screen's
// modes) and its device ID, and keeps a saved form for the HP-75 snapshot.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/hpil/hpil_device.h"
#include "core/hpil/terminal_screen.h"

enum {
  VIDEO_ACCESSORY_ID = 0x32,
  VIDEO_DEFAULT_ADDRESS = 0x1F,
  VIDEO_SAVE_HEADER = 16,
  VIDEO_SAVE_MAX = VIDEO_SAVE_HEADER + TERMINAL_SAVE_MAX
};

struct video_terminal_t {
  hpil_device_t hpil;  // addressing block; the ID is "MC00701A" CR LF
  terminal_screen_t screen;
  int32_t columns, rows;  // the configured size, which a device clear takes back
};

// A fresh device: not addressed, at address 1F, with a screen of that size
// (clamped), which becomes the configured size.
void video_device_create(video_terminal_t* device, int32_t columns, int32_t rows);
// Resizes the screen; the configured size follows it.
void video_device_resize(video_terminal_t* device, int32_t columns, int32_t rows);
// The status word answered to SST: bit 15, then 0 forty columns, 1 eight-bit
// mode, 2 the "=" flag, 3 cursor off, 4 insert mode.
uint16_t video_device_status(const video_terminal_t* device);
// One frame from upstream; the frame passed downstream.
hpil_frame_t video_device_frame(video_terminal_t* device, hpil_frame_t frame);
// A loop hook over a device (context: the device).
int32_t video_device_hook(void* device, hpil_frame_t frame);

// The saved device: 16 bytes, then the saved screen. Save returns the length,
// 0 when it does not fit; restore takes the addressing and the configured
// size only when everything is in range, and says whether it did.
size_t video_device_saved_size(const video_terminal_t* device);
size_t video_device_save(const video_terminal_t* device, uint8_t* buffer, size_t size);
bool video_device_restore(video_terminal_t* device, const uint8_t* data, size_t length);
