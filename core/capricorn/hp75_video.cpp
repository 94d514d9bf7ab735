// The HP-75's video interface and its rows of the state image.
#include "core/capricorn/hp75_video.h"

#include <cstring>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"

namespace {

// Puts a video interface on the machine's loop and carries its saved form through the state image.
// m->video_image serves both directions: reads fill it from the device, and writes collect in it
// until hp75_video_image_restore hands it to the device. m->video_present decides whether the rest
// of the program sees a device at all.
const hp75_loop_device_ops_t video_loop_ops = {
    .frame = video_device_hook,
    .init = nullptr,
    .path = nullptr,
    .read_only = nullptr,
    .set_path = nullptr,
    .close = nullptr,
    .bind = nullptr,
    .save_state = nullptr,
    .restore_state = nullptr,
    .remount = nullptr,
    .free_device = nullptr,
};

void join_loop(hp75_machine_t* m) {
  m->video_present = true;
  hp75_loop_install(m, HP75_LOOP_VIDEO, &video_loop_ops, &m->video);
  hp75_loop_rebuild(m);
}

uint32_t image_length(const uint8_t* image) {
  return (uint32_t)image[0] | (uint32_t)image[1] << 8 | (uint32_t)image[2] << 16 | (uint32_t)image[3] << 24;
}

}  // namespace

video_terminal_t* capricorn_video_device(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  return m && m->video_present ? &m->video : nullptr;
}

bool hp75_video_create(sim_t* sim, int32_t columns, int32_t rows) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return false;
  // An existing interface keeps its size and contents; the columns and rows given here count only
  // for a new one.
  if (!m->video_present) {
    video_device_create(&m->video, columns, rows);
    join_loop(m);
  }
  return true;
}

void hp75_video_resize(sim_t* sim, int32_t columns, int32_t rows) {
  if (video_terminal_t* d = capricorn_video_device(sim)) video_device_resize(d, columns, rows);
}

uint8_t hp75_video_image_read(hp75_machine_t* m, int32_t offset) {
  if (offset < 0 || offset >= HP75_VIDEO_IMAGE) return 0;
  if (offset == 0) {
    // Clearing first keeps bytes of an earlier, longer save from showing after a shorter one.
    memset(m->video_image, 0, sizeof m->video_image);
    size_t n = m->video_present ? video_device_save(&m->video, m->video_image + 4, sizeof m->video_image - 4) : 0;
    // Low byte first: a length of 300 is stored as 2C 01 00 00.
    for (int k = 0; k < 4; k++) m->video_image[k] = (uint8_t)(n >> (8 * k));
  }
  return m->video_image[offset];
}

void hp75_video_image_write(hp75_machine_t* m, int32_t offset, uint8_t value) {
  if (offset < 0 || offset >= HP75_VIDEO_IMAGE) return;
  m->video_image[offset] = value;
  if (offset == 0) m->video_image_pending = true;
}

void hp75_video_image_restore(hp75_machine_t* m) {
  if (!m->video_image_pending) return;
  // Cleared before the checks, so a rejected image is not tried again at the next load.
  m->video_image_pending = false;
  uint32_t n = image_length(m->video_image);
  // A length of 0 leaves a present interface as it is, and one larger than the buffer is refused
  // before it is used as a read size.
  if (n == 0 || n > sizeof m->video_image - 4) return;
  if (m->video_present) {
    video_device_restore(&m->video, m->video_image + 4, n);
    return;
  }
  video_device_create(&m->video, 80, 24);
  // On failure video_present stays false, so capricorn_video_device still returns null.
  if (video_device_restore(&m->video, m->video_image + 4, n)) join_loop(m);
}
