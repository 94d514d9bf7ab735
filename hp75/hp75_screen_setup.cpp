/*
 * Looks the video device up on each call, keeping no pointer.
 */
#include "hp75/hp75_screen_setup.h"

#include "core/capricorn/hp75_video.h"

int hp75_video_address_byte(sim_t* sim) {
  const video_terminal_t* video = capricorn_video_device(sim);
  return video ? video->hpil.primary : -1;
}
