// libFuzzer harness of the LIF reader: the input is a disc image (padded
// with FF to whole blocks) that is checked, listed, searched, read as HP-75
// files, given a new file and a purge, and normalised. Nothing may read or
// write outside the image.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hpil/lif/hp75_files.h"
#include "hpil/lif/lif_volume.h"

// What the entries read add up to, kept so that the reads are not left out.
static uint64_t entry_sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 256 * 1024) return 0;
  uint32_t blocks = (uint32_t)((size + LIF_BLOCK - 1) / LIF_BLOCK);
  uint32_t capacity = blocks + 8;
  uint8_t* image = (uint8_t*)malloc((size_t)capacity * LIF_BLOCK);
  if (!image) return 0;
  memset(image, 0xFF, (size_t)capacity * LIF_BLOCK);
  memcpy(image, data, size);

  lif_volume_info_t info;
  if (lif_volume_info(image, blocks, &info) == LIF_VALID) {
    uint32_t entries = lif_directory_entries(&info);
    for (uint32_t i = 0; i < entries; i++) {
      lif_entry_t e;
      if (lif_read_entry(image, &info, i, &e)) entry_sink += e.start + e.length + e.type;
    }
    lif_entry_t e;
    uint32_t index = 0;
    lif_find_file(image, &info, "WORKFILE", &e, &index);
  }

  hp75_file_list_t list;
  char message[256];
  if (hp75_parse_file(data, size, "C:\\fuzz\\input.dat", &list, message, sizeof message)) hp75_file_list_free(&list);

  uint32_t in_use = blocks;
  const uint8_t bytes[300] = {1, 2, 3};
  lif_create_file(image, capacity, &in_use, "NEWFILE", 0xE088, nullptr, nullptr, bytes, sizeof bytes);
  lif_purge_file(image, in_use, "NEWFILE");
  lif_normalise_header(image, blocks);
  lif_volume_info(image, in_use, &info);
  free(image);
  return 0;
}
