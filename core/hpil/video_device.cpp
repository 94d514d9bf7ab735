// The HP-IL video interface on the loop's device interface.
#include "core/hpil/video_device.h"

#include <cstring>

namespace {

const char video_id[] = "MC00701A\r\n";
// The NUL that sizeof counts is left out, which gives 10: eight characters, CR and LF. It is also
// the highest id_position a restore accepts.
enum { ID_LENGTH = sizeof video_id - 1 };

// SDC while listener, and DCL: the configured size and plain modes again.
void clear(void* user, hpil_device_t*) {
  video_terminal_t* d = (video_terminal_t*)user;
  // The size comes from the device's own columns and rows, so a screen whose size has come to
  // differ from them goes back to the configured one.
  terminal_resize(&d->screen, d->columns, d->rows);
  d->screen.wrap_insert = d->screen.display_functions = 0;
  d->screen.eight_bit = d->screen.equals_flag = 0;
  terminal_reset(&d->screen);
}

void take_data(void* user, hpil_device_t*, hpil_frame_t frame) {
  terminal_put(&((video_terminal_t*)user)->screen, (uint8_t)frame);
}

const hpil_device_ops_t video_ops = {
    .clear = clear,
    .listener_command = nullptr,
    .talker_command = nullptr,
    .send_data = nullptr,
    .next_data = nullptr,
    .take_data = take_data,
    .status_bytes = 2,
};

// Low byte first: 0x1234 is stored as 34 12, and get_u16 reads it back in that order.
void put_u16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

uint16_t get_u16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

}  // namespace

void video_device_create(video_terminal_t* device, int32_t columns, int32_t rows) {
  memset(device, 0, sizeof *device);
  hpil_device_init(&device->hpil, VIDEO_DEFAULT_ADDRESS, VIDEO_ACCESSORY_ID, video_id);
  device->hpil.primary = 0;
  device->hpil.extended = 1;
  terminal_init(&device->screen, columns, rows);
  // Read back from the screen because it may have clamped the requested size.
  device->columns = device->screen.columns;
  device->rows = device->screen.rows;
}

void video_device_resize(video_terminal_t* device, int32_t columns, int32_t rows) {
  terminal_resize(&device->screen, columns, rows);
  device->columns = device->screen.columns;
  device->rows = device->screen.rows;
}

// Built from the live screen: forty columns in insert mode with the cursor on and the other modes
// off gives 0x8011.
uint16_t video_device_status(const video_terminal_t* device) {
  const terminal_screen_t& s = device->screen;
  uint16_t status = 0x8000;
  if (s.columns == 40) status |= 0x01;
  if (s.eight_bit) status |= 0x02;
  if (s.equals_flag) status |= 0x04;
  if (!s.cursor_on) status |= 0x08;
  if (s.insert) status |= 0x10;
  return status;
}

hpil_frame_t video_device_frame(video_terminal_t* device, hpil_frame_t frame) {
  // The status must be refreshed before the block handles the frame, so that it describes the
  // screen as it is when SST arrives.
  if ((frame & (HPIL_FRAME_LIMIT - 1)) == HPIL_SST) device->hpil.status = video_device_status(device);
  return hpil_device_frame(&device->hpil, &video_ops, device, frame);
}

int32_t video_device_hook(void* device, hpil_frame_t frame) {
  return video_device_frame((video_terminal_t*)device, frame);
}

size_t video_device_saved_size(const video_terminal_t* device) {
  return VIDEO_SAVE_HEADER + terminal_saved_size(&device->screen);
}

size_t video_device_save(const video_terminal_t* device, uint8_t* buffer, size_t size) {
  size_t n = video_device_saved_size(device);
  // Refused before the first write, so a buffer that is too small stays untouched.
  if (!buffer || size < n) return 0;
  // Bytes 12 to 15 carry no field, and clearing the header gives them a fixed value of zero.
  memset(buffer, 0, VIDEO_SAVE_HEADER);
  const hpil_device_t& h = device->hpil;
  buffer[0] = 1;
  buffer[1] = h.primary;
  buffer[2] = h.secondary;
  buffer[3] = h.state;
  buffer[4] = h.id_position;
  buffer[5] = h.status_left;
  put_u16(buffer + 6, h.last_sent);
  put_u16(buffer + 8, h.status);
  buffer[10] = (uint8_t)device->columns;
  buffer[11] = (uint8_t)device->rows;
  terminal_save(&device->screen, buffer + VIDEO_SAVE_HEADER, size - VIDEO_SAVE_HEADER);
  return n;
}

bool video_device_restore(video_terminal_t* device, const uint8_t* data, size_t length) {
  if (!data || length < VIDEO_SAVE_HEADER || data[0] != 1 || data[4] > ID_LENGTH) return false;
  if (data[10] < 1 || data[10] > TERMINAL_COLUMNS_MAX || data[11] < 1 || data[11] > TERMINAL_ROWS_MAX) return false;
  // Placed after the header checks and before any addressing field is written, so a refused screen
  // leaves the addressing and the configured size as they were.
  if (!terminal_restore(&device->screen, data + VIDEO_SAVE_HEADER, length - VIDEO_SAVE_HEADER)) return false;
  hpil_device_t& h = device->hpil;
  h.primary = data[1];
  h.secondary = data[2];
  h.state = data[3];
  h.id_position = data[4];
  h.status_left = data[5];
  // Bits above the frame range are dropped here instead of failing the restore.
  h.last_sent = (hpil_frame_t)(get_u16(data + 6) & (HPIL_FRAME_LIMIT - 1));
  h.status = get_u16(data + 8);
  device->columns = data[10];
  device->rows = data[11];
  return true;
}
