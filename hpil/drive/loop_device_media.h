// The drives' record access to their image files, and DOSLINK's files.
#pragma once
#include <cstdint>

#include "hpil/drive/loop_device.h"

// Reads the current record into buffer 0 (status 20 or 24 keep the buffer).
void loop_drive_read_record(loop_device_t* d);
// Writes buffer 0 to the current record, completing a LIF header in record 0.
void loop_drive_write_record(loop_device_t* d);
// DDL5: the image anew, 128 records of FF hex.
void loop_drive_format(loop_device_t* d);
// The highest record a seek may reach, setting the status on the way.
uint32_t loop_drive_seek_limit(loop_device_t* d);
// Reads the first bytes of the image; the count read, -1 when it does not open.
int loop_drive_read_header(const char* path, uint8_t* out, int size);
// DOSLINK: the next input byte (-1 at the end or without a file), and one
// byte to the output file.
int loop_doslink_next_byte(loop_device_t* d);
void loop_doslink_put_byte(loop_device_t* d, uint8_t byte);
