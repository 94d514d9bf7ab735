// The 540-byte state record of a drive or DOSLINK that the HP-75's state
// image carries.
#include <cstring>

#include "hpil/drive/loop_device.h"
#include "hpil/lif/lif_bytes.h"

// Restore refuses a record with another number in byte 2, so a change of the layout needs a new
// one here.
enum : uint8_t { STATE_VERSION = 1 };

// Bytes 0 to 27 hold the fields, with 23 to 27 left zero, and the two 256-byte buffers follow at
// 28 and 284, which ends the record at 540.
void loop_device_save_state(const loop_device_t* d, uint8_t out[LOOP_DEVICE_STATE_SIZE]) {
  memset(out, 0, LOOP_DEVICE_STATE_SIZE);
  out[0] = 'I';
  out[1] = 'P';
  out[2] = STATE_VERSION;
  out[3] = (uint8_t)d->kind;
  lif_put16(out + 4, d->device.status);
  out[6] = d->device.primary;
  out[7] = d->device.secondary;
  out[8] = d->device.state;
  out[9] = d->device.id_position;
  out[10] = d->device.status_left;
  lif_put16(out + 11, d->device.last_sent);
  out[13] = d->listen_command;
  out[14] = d->talk_command;
  out[15] = (uint8_t)d->byte_pointer;
  lif_put16(out + 16, d->record);
  lif_put16(out + 18, d->record_received);
  out[20] = d->seek_first_byte;
  out[21] = d->read_ahead;
  out[22] = d->answer_position;
  memcpy(out + 28, d->buffer[0], LOOP_RECORD);
  memcpy(out + 284, d->buffer[1], LOOP_RECORD);
}

// The checks all come before the first write, so a refused record leaves the device as it was.
bool loop_device_restore_state(loop_device_t* d, const uint8_t* in, size_t length) {
  if (!in || length < LOOP_DEVICE_STATE_SIZE || in[0] != 'I' || in[1] != 'P' || in[2] != STATE_VERSION ||
      in[3] != (uint8_t)d->kind || in[9] >= HPIL_DEVICE_ID_MAX || in[10] >= 2)
    return false;
  d->device.status = lif_get16(in + 4);
  d->device.primary = in[6];
  d->device.secondary = in[7];
  d->device.state = in[8];
  d->device.id_position = in[9];
  d->device.status_left = in[10];
  // The mask keeps the restored frame below HPIL_FRAME_LIMIT whatever the two bytes hold.
  d->device.last_sent = (hpil_frame_t)(lif_get16(in + 11) & (HPIL_FRAME_LIMIT - 1));
  d->listen_command = in[13];
  d->talk_command = in[14];
  d->byte_pointer = in[15];
  d->record = lif_get16(in + 16);
  d->record_received = lif_get16(in + 18);
  d->seek_first_byte = in[20];
  d->read_ahead = in[21];
  d->answer_position = in[22];
  memcpy(d->buffer[0], in + 28, LOOP_RECORD);
  memcpy(d->buffer[1], in + 284, LOOP_RECORD);
  // The record carries no file positions, so DOSLINK drops its open files here.
  if (d->kind == LOOP_DEVICE_DOSLINK) loop_device_close_files(d);
  return true;
}
