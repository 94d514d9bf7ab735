// libFuzzer harness of the video interface: the input is both a stream of
// bytes for its screen (escape sequences, controls, any byte) and a saved
// device for video_device_restore, as a state file would bring it. Every
// input is taken or refused without harm, and the screen the bytes leave
// saves into a form that restores.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/hpil/video_device.h"

namespace {
video_terminal_t fed, restored;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  video_device_create(&fed, size ? 20 + data[0] % 113 : 80, size > 1 ? 1 + data[1] % 66 : 24);
  for (size_t k = 0; k < size; k++) terminal_put(&fed.screen, data[k]);
  video_device_create(&restored, 80, 24);
  video_device_restore(&restored, data, size);
  std::vector<uint8_t> saved(VIDEO_SAVE_MAX);
  size_t n = video_device_save(&fed, saved.data(), saved.size());
  if (n == 0 || !video_device_restore(&restored, saved.data(), n)) abort();
  return 0;
}
