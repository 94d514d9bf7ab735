// LIF volumes held whole in memory: checking a volume and its directory,
// reading, adding and purging directory entries, formatting an empty volume
// and choosing a geometry. Blocks are 256 bytes; numbers are big-endian.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  LIF_BLOCK = 256,
  LIF_MAX_BLOCKS = 65536,
  LIF_ENTRY_SIZE = 32,
  LIF_ENTRIES_PER_BLOCK = 8,
  LIF_NAME_LEN = 10,
  LIF_LABEL_LEN = 6,
  LIF_DATE_LEN = 6,
  LIF_IMPLEMENTATION_LEN = 6,
  LIF_MEDIA_COUNT = 7,
  LIF_TYPE_NAME_MAX = 8
};

enum : uint16_t { LIF_TYPE_END = 0xFFFF, LIF_TYPE_PURGED = 0 };

// Check results and the statuses of the operations.
enum lif_status_t : int32_t {
  LIF_VALID = 0,
  LIF_BLANK = 1,
  LIF_NOT_LIF = 2,
  LIF_BAD_SIZE = 3,
  LIF_BAD_HEADER = 4,
  LIF_CORRUPT = 5,
  LIF_DIRECTORY_FULL = 6,
  LIF_NO_SPACE = 7,
  LIF_EXISTS = 8,
  LIF_NOT_FOUND = 9
};

// Details of LIF_CORRUPT.
enum lif_detail_t : int32_t {
  LIF_DETAIL_NONE = 0,
  LIF_DETAIL_NO_END = 1,
  LIF_DETAIL_PAST_END = 2,
  LIF_DETAIL_OVERLAPS_DIRECTORY = 3,
  LIF_DETAIL_SHARED = 4,
  LIF_DETAIL_ZERO_LENGTH = 5,
  LIF_DETAIL_BAD_NAME = 6
};

struct lif_geometry_t {
  uint32_t tracks;
  uint32_t surfaces;
  uint32_t blocks_per_track;
};

struct lif_medium_t {
  const char* text;  // the menu text
  uint32_t blocks;
  lif_geometry_t geometry;
};

struct lif_volume_info_t {
  int32_t status;
  int32_t detail;
  uint32_t image_blocks;
  uint32_t medium_blocks;
  uint32_t tracks;
  uint32_t surfaces;
  uint32_t blocks_per_track;
  char label[LIF_LABEL_LEN + 1];  // printable, others shown as '?'
  uint32_t directory_start;
  uint32_t directory_length;
  uint32_t files;
  uint32_t purged;
  uint32_t used_blocks;
  uint32_t free_blocks;
  uint32_t end_block;  // of the file past the end (detail 2), else the image size
  int32_t last_index;  // the last entry read, -1 for none
  char last_name[LIF_NAME_LEN + 1];
};

struct lif_entry_t {
  char name[LIF_NAME_LEN + 1];  // printable, space-padded
  uint16_t type;
  uint32_t start;
  uint32_t length;
  uint8_t date[LIF_DATE_LEN];
  uint8_t implementation[LIF_IMPLEMENTATION_LEN];
};

// Bitmap of LIF_MAX_BLOCKS blocks.
struct lif_block_map_t {
  uint8_t bits[LIF_MAX_BLOCKS / 8];
};

// The seven standard media, smallest first.
const lif_medium_t* lif_standard_media();
const char* lif_error_text(int32_t status);
// The status text, or the detail's text for a corrupt directory.
const char* lif_status_text(int32_t status, int32_t detail);
// The type's name; an unknown type is '?' and four hex digits.
const char* lif_type_name(uint16_t type, char out[LIF_TYPE_NAME_MAX]);
lif_geometry_t lif_geometry_for_blocks(uint32_t blocks);
uint32_t lif_directory_blocks(uint32_t medium_blocks);
uint32_t lif_round_blocks(uint32_t blocks);

// Checks the image of `blocks` blocks and fills the info; `used` receives
// the blocks taken by the header, the directory and the files.
int32_t lif_check_volume(const uint8_t* image, uint32_t blocks, lif_volume_info_t* info, lif_block_map_t* used);
int32_t lif_volume_info(const uint8_t* image, uint32_t blocks, lif_volume_info_t* info);
// Entries the directory holds inside the image (0 unless checked valid).
uint32_t lif_directory_entries(const lif_volume_info_t* info);
bool lif_read_entry(const uint8_t* image, const lif_volume_info_t* info, uint32_t index, lif_entry_t* entry);
bool lif_find_file(const uint8_t* image, const lif_volume_info_t* info, const char* name, lif_entry_t* entry,
                   uint32_t* index);
int32_t lif_find_free(const uint8_t* image, uint32_t blocks, uint32_t count, uint32_t* start, uint32_t* entry_index);
// Adds a file; the image has room for `capacity` blocks, of which
// *blocks_in_use hold the volume so far. Returns 0 or a status.
int32_t lif_create_file(uint8_t* image, uint32_t capacity, uint32_t* blocks_in_use, const char* name, uint16_t type,
                        const uint8_t* implementation, const uint8_t* date, const uint8_t* data, size_t length);
int32_t lif_purge_file(uint8_t* image, uint32_t blocks, const char* name);
int32_t lif_format_volume(uint8_t* image, uint32_t image_blocks, uint32_t medium_blocks, uint32_t directory_blocks,
                          const char* label, const uint8_t* date);
void lif_normalise_header(uint8_t* block0, uint32_t blocks);
// True for a space-padded name of LIF_NAME_LEN bytes a directory may hold.
bool lif_name_bytes_valid(const uint8_t* name);
