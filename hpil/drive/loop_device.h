// The HP-75's disc drives on LIF images (HDRIVE1, HDRIVE2, the loader drive)
// and DOSLINK, which carries the HP-75's output to a file and gives it the
// bytes of another. One record type and one frame handler serve all four;
// the kind decides between the disc protocol (DDL and DDT commands, two
// 256-byte buffers, a record and a byte pointer) and the file link. The image
// is opened and closed around every record access.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/hpil/hpil_device.h"

enum { LOOP_DEVICE_PATH_MAX = 1024, LOOP_RECORD = 256, LOOP_DEVICE_STATE_SIZE = 540 };

enum loop_device_kind_t : int32_t { LOOP_DEVICE_DRIVE = 1, LOOP_DEVICE_DOSLINK = 2 };

// Statuses answered to SST.
enum : uint16_t {
  LOOP_STATUS_GOOD = 0,
  LOOP_STATUS_NO_MEDIUM = 20,
  LOOP_STATUS_CANNOT_READ = 24,
  LOOP_STATUS_WRITE_FAILED = 25,
  LOOP_STATUS_SEEK_BEYOND = 28,
  LOOP_STATUS_CANNOT_WRITE = 29
};

struct loop_device_t {
  int32_t kind;
  hpil_device_t device;
  char path[LOOP_DEVICE_PATH_MAX];
  uint8_t medium_present;
  uint8_t read_only;
  uint8_t listen_command;
  uint8_t talk_command;
  int32_t byte_pointer;
  uint16_t record;
  uint16_t record_received;  // the two bytes of a seek
  uint8_t seek_first_byte;
  uint8_t read_ahead;  // 80 hex after DDL6
  uint8_t answer_position;
  uint8_t geometry[12];  // tracks, surfaces, blocks per track: 32-bit big-endian
  uint16_t record_count;
  uint8_t default_geometry[12];
  uint8_t buffer[2][LOOP_RECORD];
  char input_path[LOOP_DEVICE_PATH_MAX];
  char output_path[LOOP_DEVICE_PATH_MAX];
  FILE* input;
  FILE* output;
};

void loop_drive_init(loop_device_t* d, const char* name, uint32_t tracks, uint32_t surfaces, uint32_t per_track);
void loop_doslink_init(loop_device_t* d);
// Mounts the image (none or empty: no medium); keep_position leaves the
// buffers, pointers and status as they are (a drive restored from a state).
void loop_device_mount(loop_device_t* d, const char* path, bool read_only, bool keep_position);
void loop_device_reset_buffers(loop_device_t* d);
// DOSLINK's input (which 0) or output (1) path; closes that file first.
void loop_doslink_set_path(loop_device_t* d, int which, const char* path);
void loop_device_close_files(loop_device_t* d);
// The frame handler of the HP-75's hook chain (user: the record).
int32_t loop_device_frame(void* user, hpil_frame_t frame);

// The 540-byte state record, and taking one back; false when refused.
void loop_device_save_state(const loop_device_t* d, uint8_t out[LOOP_DEVICE_STATE_SIZE]);
bool loop_device_restore_state(loop_device_t* d, const uint8_t* in, size_t length);
