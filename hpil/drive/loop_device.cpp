// The frame handling of the drives and DOSLINK: the common addressing of
// core/hpil with the disc commands, the talker's bytes and the listener's.
#include "hpil/drive/loop_device.h"

#include <cstring>

#include "hpil/drive/loop_device_media.h"
#include "hpil/lif/lif_bytes.h"

namespace {

// TALK_ENDED is stored as a talk command that drive_talker_byte has no case for, so each further
// request is answered with ETO.
enum : uint8_t {
  DRIVE_ACCESSORY = 0x10,
  DRIVE_ADDRESS = 2,
  DOSLINK_ACCESSORY = 0x4E,
  DOSLINK_ADDRESS = 0x1D,
  TALK_ENDED = 15,
  READ_AHEAD = 0x80
};

bool is_drive(const loop_device_t* d) { return d->kind == LOOP_DEVICE_DRIVE; }

void set_geometry(uint8_t* g, uint32_t tracks, uint32_t surfaces, uint32_t per_track) {
  lif_put32(g, tracks);
  lif_put32(g + 4, surfaces);
  lif_put32(g + 8, per_track);
}

// The product is cut to 16 bits; loop_device_mount takes a header's geometry only up to 65535
// blocks, so that one fits.
uint16_t count_of(const uint8_t* g) { return (uint16_t)(lif_get32(g) * lif_get32(g + 4) * lif_get32(g + 8)); }

// A path that is empty or ends in a separator or colon names no file, and the drive then counts as
// having no medium.
bool ends_in_name(const char* path) {
  size_t n = strlen(path);
  return n > 0 && path[n - 1] != '/' && path[n - 1] != ':' && path[n - 1] != '\\';
}

void swap_buffers(loop_device_t* d) {
  uint8_t t[LOOP_RECORD];
  memcpy(t, d->buffer[0], LOOP_RECORD);
  memcpy(d->buffer[0], d->buffer[1], LOOP_RECORD);
  memcpy(d->buffer[1], t, LOOP_RECORD);
  d->byte_pointer = 0;
}

// A drive goes back to record 0 with blank buffers but keeps its medium and status. DOSLINK's
// files are closed, and the next byte in either direction opens its file again.
void clear(void* user, hpil_device_t*) {
  loop_device_t* d = (loop_device_t*)user;
  if (is_drive(d))
    loop_device_reset_buffers(d);
  else
    loop_device_close_files(d);
}

void listener_command(void* user, hpil_device_t* device, int n) {
  loop_device_t* d = (loop_device_t*)user;
  // The number is kept only while the device is the listener, because drive_listener_byte later
  // routes each data byte by it.
  if (!is_drive(d) || (device->state & 0xC0) != HPIL_STATE_LISTENER) return;
  d->listen_command = (uint8_t)n;
  switch (n) {
    case 1: d->read_ahead = 0; break;
    case 2: d->byte_pointer = 0, d->read_ahead = 0; break;
    case 4: d->seek_first_byte = 0, d->read_ahead = 0; break;
    case 5: loop_drive_format(d); break;
    case 6:
      // Loading the record first lets the listener replace some bytes and write the others back
      // unchanged.
      d->read_ahead = READ_AHEAD;
      loop_drive_read_record(d);
      break;
    case 7: d->seek_first_byte = 0, d->record = 0, d->byte_pointer = 0; break;
    case 8:
      loop_drive_write_record(d);
      // With read-ahead on, the record number stays, so buffer 0 and the record it was loaded from
      // still match.
      if (!d->read_ahead) d->record++;
      break;
    case 9:
      d->byte_pointer = 0;
      memcpy(d->buffer[1], d->buffer[0], LOOP_RECORD);
      break;
    case 10: swap_buffers(d); break;
    default: break;
  }
}

void talker_command(void* user, hpil_device_t* device, int n) {
  loop_device_t* d = (loop_device_t*)user;
  if (!is_drive(d) || !(device->state & HPIL_STATE_TALKER)) return;
  d->talk_command = (uint8_t)n;
  switch (n) {
    case 0: d->read_ahead = 0; break;
    // The record number always runs one ahead of buffer 0 here: reading record 5 leaves 6, and the
    // byte that empties the buffer loads 6 and leaves 7.
    case 2:
      loop_drive_read_record(d);
      d->read_ahead = 0;
      d->byte_pointer = 0;
      d->record++;
      break;
    case 4: swap_buffers(d); break;
    default: break;
  }
}

// A byte of a multi-byte answer; ETO after the last.
int32_t answer_byte(loop_device_t* d, const uint8_t* bytes, int count) {
  // Relies on send_data having set the position to 0 when the answer began.
  return d->answer_position < count ? (int32_t)bytes[d->answer_position++] : (int32_t)HPIL_ETO;
}

int32_t drive_talker_byte(loop_device_t* d) {
  switch (d->talk_command) {
    case 0:
    case 2: {
      uint8_t b = d->buffer[0][d->byte_pointer & 0xFF];
      // The byte was taken before this refill overwrites the buffer, so the next request finds the
      // following record ready.
      if (++d->byte_pointer > 255) {
        d->byte_pointer = 0;
        loop_drive_read_record(d);
        d->record++;
      }
      return b;
    }
    case 1: {
      uint8_t b = d->buffer[1][d->byte_pointer & 0xFF];
      // Buffer 1 has no record behind it, so it is sent once and the talk then ends.
      if (++d->byte_pointer > 255) {
        d->byte_pointer = 0;
        d->talk_command = TALK_ENDED;
      }
      return b;
    }
    case 3: {
      // Record 0x0123 with byte pointer 5 is sent as 01, 23, 05 hex.
      uint8_t bytes[3] = {(uint8_t)(d->record >> 8), (uint8_t)d->record, (uint8_t)d->byte_pointer};
      return answer_byte(d, bytes, 3);
    }
    case 6: return answer_byte(d, d->geometry, 12);
    case 7: {
      // The answer is the highest record number, not the count: 512 blocks give 511, sent as 01,
      // FF hex.
      uint16_t last = (uint16_t)(d->record_count - 1);
      uint8_t bytes[2] = {(uint8_t)(last >> 8), (uint8_t)last};
      return answer_byte(d, bytes, 2);
    }
    default: return HPIL_ETO;
  }
}

int32_t next_data(void* user, hpil_device_t*) {
  loop_device_t* d = (loop_device_t*)user;
  if (is_drive(d)) return drive_talker_byte(d);
  int c = loop_doslink_next_byte(d);
  return c < 0 ? HPIL_ETO : c;
}

// Starts a transfer: the first byte is fetched at once, since the talker state depends on whether
// there is anything to send.
int32_t send_data(void* user, hpil_device_t* device) {
  loop_device_t* d = (loop_device_t*)user;
  d->answer_position = 0;
  int32_t first = next_data(user, device);
  device->state = (uint8_t)(HPIL_STATE_TALKER | (first == HPIL_ETO ? HPIL_SENDING_IDLE : HPIL_SENDING_DATA));
  return first;
}

// A seek arrives as two bytes, high first: 01 then 2C hex asks for record 300. Only the second
// byte moves the drive, and a target above the limit leaves the record where it was.
void seek_byte(loop_device_t* d, uint8_t byte) {
  if (!d->seek_first_byte) {
    d->record_received = (uint16_t)(byte << 8);
    d->seek_first_byte = 1;
    return;
  }
  uint32_t wanted = (uint32_t)(d->record_received & 0xFF00) | byte;
  d->record_received = (uint16_t)wanted;
  // This call sets the status itself, so it has to come before the beyond-limit status is stored.
  uint32_t highest = loop_drive_seek_limit(d);
  if (wanted > highest)
    d->device.status = LOOP_STATUS_SEEK_BEYOND;
  else
    d->record = (uint16_t)wanted;
  // Cleared after a refused seek too, so the next byte starts a new pair.
  d->seek_first_byte = 0;
}

void drive_listener_byte(loop_device_t* d, hpil_frame_t frame) {
  uint8_t byte = (uint8_t)frame;
  switch (d->listen_command) {
    case 0:
    case 2:
    case 6:
      d->buffer[0][d->byte_pointer & 0xFF] = byte;
      // A full buffer is written and the record advances. With read-ahead the next record is
      // loaded at once, so a partial change to it keeps its other bytes.
      if (++d->byte_pointer > 255) {
        d->byte_pointer = 0;
        loop_drive_write_record(d);
        d->record++;
        if (d->read_ahead) loop_drive_read_record(d);
      } else if (frame & HPIL_END_BIT) {
        loop_drive_write_record(d);
        if (!d->read_ahead) d->record++;
      }
      break;
    case 1:
      d->buffer[1][d->byte_pointer & 0xFF] = byte;
      // Buffer 1 wraps after 256 bytes without touching the image.
      d->byte_pointer = (d->byte_pointer + 1) & 0xFF;
      break;
    case 3: d->byte_pointer = byte; break;
    case 4: seek_byte(d, byte); break;
    default: break;
  }
}

void take_data(void* user, hpil_device_t*, hpil_frame_t frame) {
  loop_device_t* d = (loop_device_t*)user;
  if (is_drive(d))
    drive_listener_byte(d, frame);
  else
    loop_doslink_put_byte(d, (uint8_t)frame);
}

const hpil_device_ops_t loop_device_ops = {
    .clear = clear,
    .listener_command = listener_command,
    .talker_command = talker_command,
    .send_data = send_data,
    .next_data = next_data,
    .take_data = take_data,
    .status_bytes = 1,
};

}  // namespace

// FF hex is also what a formatted or unreadable record holds.
void loop_device_reset_buffers(loop_device_t* d) {
  d->byte_pointer = 0;
  d->seek_first_byte = 0;
  d->record = 0;
  memset(d->buffer, 0xFF, sizeof d->buffer);
}

void loop_drive_init(loop_device_t* d, const char* name, uint32_t tracks, uint32_t surfaces, uint32_t per_track) {
  memset(d, 0, sizeof *d);
  d->kind = LOOP_DEVICE_DRIVE;
  hpil_device_init(&d->device, DRIVE_ADDRESS, DRIVE_ACCESSORY, name);
  set_geometry(d->geometry, tracks, surfaces, per_track);
  // Must be set before the mount below, which starts from the default geometry.
  memcpy(d->default_geometry, d->geometry, sizeof d->geometry);
  d->record_count = count_of(d->geometry);
  loop_device_mount(d, nullptr, false, false);
}

void loop_doslink_init(loop_device_t* d) {
  // The handles are closed before the memset would lose them, so the record must already be zeroed
  // or initialised when this is called.
  loop_device_close_files(d);
  memset(d, 0, sizeof *d);
  d->kind = LOOP_DEVICE_DOSLINK;
  hpil_device_init(&d->device, DOSLINK_ADDRESS, DOSLINK_ACCESSORY, "DOSLINK");
}

void loop_device_mount(loop_device_t* d, const char* path, bool read_only, bool keep_position) {
  snprintf(d->path, sizeof d->path, "%s", path ? path : "");
  d->read_only = read_only;
  d->medium_present = ends_in_name(d->path);
  if (!keep_position) {
    loop_device_reset_buffers(d);
    d->device.status = LOOP_STATUS_GOOD;
  }
  // Each mount starts from the drive's own geometry, so nothing of the previous image's layout
  // remains if the new header is unusable.
  memcpy(d->geometry, d->default_geometry, sizeof d->geometry);
  uint8_t h[36];
  if (d->medium_present && loop_drive_read_header(d->path, h, sizeof h) == (int)sizeof h && h[0] == 0x80 &&
      h[1] == 0 && h[20] == 0 && h[21] == 1) {
    // Tracks, surfaces and blocks per track are multiplied in 64 bits: 77 x 2 x 16 gives 2464 and
    // is taken. Fewer than 4 blocks, or more than the 16-bit record_count can hold, leaves the
    // default.
    uint64_t product = (uint64_t)lif_get32(h + 24) * lif_get32(h + 28) * lif_get32(h + 32);
    if (product >= 4 && product <= 65535) memcpy(d->geometry, h + 24, sizeof d->geometry);
  }
  d->record_count = count_of(d->geometry);
}

// Only stores the path; the file is opened when its first byte is read or written.
void loop_doslink_set_path(loop_device_t* d, int which, const char* path) {
  FILE** file = which ? &d->output : &d->input;
  if (*file) fclose(*file);
  *file = nullptr;
  char* target = which ? d->output_path : d->input_path;
  snprintf(target, LOOP_DEVICE_PATH_MAX, "%s", path ? path : "");
}

void loop_device_close_files(loop_device_t* d) {
  if (d->input) fclose(d->input);
  if (d->output) fclose(d->output);
  // Null handles make a repeated close harmless and let the byte functions open the files again.
  d->input = d->output = nullptr;
}

// The record is passed on as the callbacks' user pointer, which each of them casts back.
int32_t loop_device_frame(void* user, hpil_frame_t frame) {
  loop_device_t* d = (loop_device_t*)user;
  return hpil_device_frame(&d->device, &loop_device_ops, d, frame);
}
