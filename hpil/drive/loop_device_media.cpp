/*
 * Moves records between buffer 0 and the image file, formats images and finds how far a seek may
 * go, and passes DOSLINK's bytes. The drive functions report through the device status, and
 * advancing the record number is left to the caller. DOSLINK's files open on first use and stay
 * open until loop_device_close_files or a new path closes them.
 */
#include "hpil/drive/loop_device_media.h"

#include <cstring>

#include "core/util/platform_file.h"
#include "hpil/lif/lif_bytes.h"

namespace {

enum { HEADER_BYTES = 36, FORMAT_RECORDS = 128, LIF_OTHER_VERSION_LIMIT = 0x9FF };

bool lif_header(const uint8_t* h) { return h[0] == 0x80 && h[1] == 0x00; }

uint64_t geometry_product(const uint8_t* g) {
  return (uint64_t)lif_get32(g) * lif_get32(g + 4) * lif_get32(g + 8);
}

// Fills in the drive's geometry in a LIF header that lacks one.
void complete_header(loop_device_t* d) {
  uint8_t* h = d->buffer[0];
  if (d->record != 0 || !lif_header(h)) return;
  bool zero = true;
  // Bytes 22 and 23 are left out of the test, so a value there does not stop the geometry from
  // being filled in.
  for (int i = 20; i < 36; i++)
    if ((i < 22 || i >= 24) && h[i]) zero = false;
  if (zero) {
    h[21] = 1;
    memcpy(h + 24, d->geometry, sizeof d->geometry);
    return;
  }
  // A second form of missing geometry: the last record number repeated in both halves of all three
  // fields. With 512 records that is 511, or 01FF01FF hex.
  uint32_t filler = (uint32_t)((d->record_count - 1) & 0xFFFF) * 0x10001u;
  if (h[20] == 0 && h[21] == 1 && lif_get32(h + 24) == filler && lif_get32(h + 28) == filler &&
      lif_get32(h + 32) == filler) {
    h[18] &= (uint8_t)~0x40;
    memcpy(h + 24, d->geometry, sizeof d->geometry);
  }
}

}  // namespace

int loop_drive_read_header(const char* path, uint8_t* out, int size) {
  FILE* f = platform_file_open_read(path);
  if (!f) return -1;
  int n = (int)fread(out, 1, (size_t)size, f);
  fclose(f);
  return n;
}

void loop_drive_read_record(loop_device_t* d) {
  if (!d->medium_present) {
    d->device.status = LOOP_STATUS_NO_MEDIUM;
    return;
  }
  FILE* f = platform_file_open_read(d->path);
  if (!f) {
    d->device.status = LOOP_STATUS_CANNOT_READ;
    return;
  }
  // A record past the end of the image, or cut short by it, reads as all FF hex with good status,
  // not as an error.
  if (fseek(f, (long)d->record * LOOP_RECORD, SEEK_SET) != 0 || fread(d->buffer[0], 1, LOOP_RECORD, f) != LOOP_RECORD)
    memset(d->buffer[0], 0xFF, LOOP_RECORD);
  fclose(f);
  d->device.status = LOOP_STATUS_GOOD;
}

void loop_drive_write_record(loop_device_t* d) {
  // Runs before the medium is checked, so buffer 0 may gain the geometry even when the write is
  // refused.
  complete_header(d);
  FILE* f = d->medium_present && !d->read_only ? platform_file_open_update(d->path) : nullptr;
  if (!f) {
    d->device.status = LOOP_STATUS_CANNOT_WRITE;
    return;
  }
  bool ok = fseek(f, (long)d->record * LOOP_RECORD, SEEK_SET) == 0 &&
            fwrite(d->buffer[0], 1, LOOP_RECORD, f) == LOOP_RECORD;
  // Closing flushes buffered data and can fail itself, so it counts towards the result; it stands
  // first so that it runs after a failed write too.
  ok = fclose(f) == 0 && ok;
  d->device.status = ok ? LOOP_STATUS_GOOD : LOOP_STATUS_WRITE_FAILED;
}

// Replaces the image with 128 blank records, 32768 bytes, without a LIF header. Buffers and record
// number stay as they are.
void loop_drive_format(loop_device_t* d) {
  d->device.status = LOOP_STATUS_GOOD;
  if (!d->medium_present) {
    d->device.status = LOOP_STATUS_NO_MEDIUM;
    return;
  }
  if (d->read_only) {
    d->device.status = LOOP_STATUS_CANNOT_WRITE;
    return;
  }
  FILE* f = platform_file_open_replace(d->path);
  if (!f) {
    d->device.status = LOOP_STATUS_CANNOT_WRITE;
    return;
  }
  uint8_t blank[LOOP_RECORD];
  memset(blank, 0xFF, sizeof blank);
  bool ok = true;
  for (int i = 0; i < FORMAT_RECORDS && ok; i++) ok = fwrite(blank, 1, sizeof blank, f) == sizeof blank;
  ok = fclose(f) == 0 && ok;
  if (!ok) d->device.status = LOOP_STATUS_WRITE_FAILED;
}

// Gives the highest record a seek may reach and sets the status on the way. Without a readable
// header it falls back to the mounted geometry.
uint32_t loop_drive_seek_limit(loop_device_t* d) {
  uint32_t highest = (uint32_t)d->record_count - 1;
  if (!d->medium_present) {
    d->device.status = LOOP_STATUS_NO_MEDIUM;
    return highest;
  }
  uint8_t h[HEADER_BYTES];
  memset(h, 0, sizeof h);
  int n = loop_drive_read_header(d->path, h, HEADER_BYTES);
  if (n < 0) {
    d->device.status = LOOP_STATUS_CANNOT_READ;
    return highest;
  }
  d->device.status = LOOP_STATUS_GOOD;
  if (n < HEADER_BYTES) return highest;
  // An image that starts like a DOS boot sector gets the full 16-bit range.
  if (h[0] == 0xEB && h[2] == 0x90) return 0xFFFF;
  if (!lif_header(h)) return highest;
  if (lif_get16(h + 20) != 1) return LIF_OTHER_VERSION_LIMIT;
  uint64_t product = geometry_product(h + 24);
  // Turns a block count into the last record: 2464 gives 2463. Up to 65536 blocks fit, one more
  // than the mount accepts.
  if (product >= 1 && product - 1 < 65536) return (uint32_t)(product - 1);
  // The status stays at this value even if seek_byte then accepts a record up to the returned
  // limit.
  d->device.status = LOOP_STATUS_SEEK_BEYOND;
  return LIF_OTHER_VERSION_LIMIT;
}

// Gives -1 for no path, a failed open or the end of the input; a failed open is tried again on the
// next call.
int loop_doslink_next_byte(loop_device_t* d) {
  if (!d->input && d->input_path[0]) d->input = platform_file_open_read(d->input_path);
  if (!d->input) return -1;
  int c = fgetc(d->input);
  return c == EOF ? -1 : c;
}

void loop_doslink_put_byte(loop_device_t* d, uint8_t byte) {
  if (!d->output && d->output_path[0]) d->output = platform_file_open_replace(d->output_path);
  if (!d->output) return;
  fputc(byte, d->output);
  // Flushed after each byte, so the file is up to date while it is still open.
  fflush(d->output);
}
