// libFuzzer harness of the magnetic card file reader: every input is read
// with and without a description; a track that reads is written again and
// must read back to the same image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "peripherals/cards/magcard_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  card_image_t image;
  card_info_t info;
  memset(&info, 0, sizeof info);
  magcard_read_memory((const char*)data, size, false, &image, nullptr);
  if (!magcard_read_memory((const char*)data, size, size & 1, &image, &info)) return 0;
  char path[64];
  snprintf(path, sizeof path, "/tmp/vl-magcard-fuzz-%d.xml", (int)getpid());
  if (!magcard_write_image(path, &image)) abort();
  card_image_t back;
  if (!magcard_read_image(path, false, &back) || memcmp(&back, &image, sizeof image) != 0) abort();
  return 0;
}
