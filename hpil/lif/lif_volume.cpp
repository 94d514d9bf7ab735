#include "hpil/lif/lif_volume.h"

#include <cstdio>
#include <cstring>

#include "hpil/lif/lif_bytes.h"

namespace {

const lif_medium_t media[LIF_MEDIA_COUNT] = {
    {"Cassette, 128 KB (HP 82161A)", 512, {2, 1, 256}},
    {"Disc, 616 KB (HP 9114)", 2464, {77, 2, 16}},
    {"Disc, 640 KB", 2560, {80, 2, 16}},
    {"Disc, 2 MB", 8000, {125, 1, 64}},
    {"Disc, 4 MB", 16000, {125, 2, 64}},
    {"Disc, 8 MB", 32000, {125, 4, 64}},
    {"Disc, 16 MB", 64000, {125, 8, 64}},
};

const char* const details[] = {
    "corrupt LIF directory",
    "corrupt LIF directory (zeroed entries with no end marker)",
    "corrupt LIF directory (file extends past end of image or medium)",
    "corrupt LIF directory (file overlaps volume header or directory)",
    "corrupt LIF directory (two files share the same sectors)",
    "corrupt LIF directory (active file has zero length)",
    "corrupt LIF directory (invalid filename bytes)",
};

struct type_range_t {
  uint16_t first, last;
  const char* name;
};

const type_range_t type_names[] = {
    {0x0001, 0x0001, "TEXT"},  {0x00FF, 0x00FF, "D-LEX71"}, {0xE0D0, 0xE0D0, "SDATA"},
    {0xE0D1, 0xE0D1, "TEXT"},  {0xE0F0, 0xE0F1, "DAT71"},   {0xE204, 0xE207, "BIN71"},
    {0xE208, 0xE20B, "LEX71"}, {0xE20C, 0xE20D, "KEY71"},   {0xE214, 0xE217, "BAS71"},
    {0xE218, 0xE21B, "FTH71"}, {0xE21C, 0xE21C, "ROM71"},   {0xE222, 0xE222, "GRA71"},
    {0xE224, 0xE224, "ADR71"}, {0xE22E, 0xE22E, "SYM71"},   {0xE080, 0xE080, "PGM41"},
};

bool marked(const lif_block_map_t* map, uint32_t block) { return map->bits[block >> 3] & (1u << (block & 7)); }
void mark(lif_block_map_t* map, uint32_t block) { map->bits[block >> 3] |= (uint8_t)(1u << (block & 7)); }

void printable(char* out, const uint8_t* in, int n) {
  for (int i = 0; i < n; i++) out[i] = in[i] >= 0x20 && in[i] < 0x7F ? (char)in[i] : '?';
  out[n] = 0;
}

void info_start(lif_volume_info_t* info, uint32_t blocks) {
  memset(info, 0, sizeof *info);
  info->image_blocks = blocks;
  info->end_block = blocks;
  info->last_index = -1;
}

void set_geometry(lif_volume_info_t* info, lif_geometry_t g) {
  info->tracks = g.tracks;
  info->surfaces = g.surfaces;
  info->blocks_per_track = g.blocks_per_track;
}

int32_t check_blank(const uint8_t* image, uint32_t blocks, lif_volume_info_t* info) {
  size_t n = (size_t)blocks * LIF_BLOCK;
  for (size_t i = 1; i < n; i++)
    if (image[i] != image[0]) return info->status = LIF_NOT_LIF;
  info->medium_blocks = blocks;
  set_geometry(info, lif_geometry_for_blocks(blocks));
  return info->status = LIF_BLANK;
}

// The header's numbers; products in 64 bits before their range tests.
int32_t check_header(const uint8_t* image, lif_volume_info_t* info) {
  printable(info->label, image + 2, LIF_LABEL_LEN);
  uint64_t start = lif_get32(image + 8), length = lif_get32(image + 16);
  uint64_t tracks = lif_get32(image + 24), surfaces = lif_get32(image + 28), per_track = lif_get32(image + 32);
  uint64_t medium;
  if (tracks == 0) {
    if (surfaces || per_track) return LIF_BAD_HEADER;
    medium = info->image_blocks;
    set_geometry(info, lif_geometry_for_blocks(info->image_blocks));
  } else {
    if (!surfaces || !per_track || tracks * surfaces > LIF_MAX_BLOCKS) return LIF_BAD_HEADER;
    medium = tracks * surfaces * per_track;
    if (medium < 1 || medium > LIF_MAX_BLOCKS) return LIF_BAD_HEADER;
    set_geometry(info, lif_geometry_t{(uint32_t)tracks, (uint32_t)surfaces, (uint32_t)per_track});
  }
  info->medium_blocks = (uint32_t)medium;
  if (start == 0 || start >= info->image_blocks || length == 0 || start + length > medium) return LIF_BAD_HEADER;
  info->directory_start = (uint32_t)start;
  info->directory_length = (uint32_t)length;
  return LIF_VALID;
}

// One file entry against the blocks marked so far; a detail or 0.
int32_t check_file(const uint8_t* e, lif_volume_info_t* info, lif_block_map_t* used) {
  if (!lif_name_bytes_valid(e)) return LIF_DETAIL_BAD_NAME;
  uint64_t start = lif_get32(e + 12), length = lif_get32(e + 16);
  if (length == 0) return LIF_DETAIL_ZERO_LENGTH;
  if (start < (uint64_t)info->directory_start + info->directory_length) return LIF_DETAIL_OVERLAPS_DIRECTORY;
  uint64_t end = start + length;
  if (end > info->image_blocks || end > info->medium_blocks) {
    info->end_block = end > UINT32_MAX ? UINT32_MAX : (uint32_t)end;
    return LIF_DETAIL_PAST_END;
  }
  for (uint64_t b = start; b < end; b++)
    if (marked(used, (uint32_t)b)) return LIF_DETAIL_SHARED;
  for (uint64_t b = start; b < end; b++) mark(used, (uint32_t)b);
  info->files++;
  info->used_blocks += (uint32_t)length;
  return LIF_DETAIL_NONE;
}

int32_t check_directory(const uint8_t* image, lif_volume_info_t* info, lif_block_map_t* used) {
  uint32_t end = info->directory_start + info->directory_length;
  for (uint32_t b = 0; b < end; b++) mark(used, b);
  uint32_t entries = lif_directory_entries(info);
  bool zeroed = false, ended = false;
  int32_t detail = LIF_DETAIL_NONE;
  for (uint32_t i = 0; i < entries && !detail; i++) {
    const uint8_t* e = image + (size_t)info->directory_start * LIF_BLOCK + (size_t)i * LIF_ENTRY_SIZE;
    info->last_index = (int32_t)i;
    printable(info->last_name, e, LIF_NAME_LEN);
    uint16_t type = lif_get16(e + 10);
    if (type == LIF_TYPE_END) {
      ended = true;
      break;
    }
    if (type == LIF_TYPE_PURGED) {
      info->purged++;
      zeroed |= e[0] == 0;
      continue;
    }
    detail = check_file(e, info, used);
  }
  if (!detail && !ended && (zeroed || end > info->image_blocks)) detail = LIF_DETAIL_NO_END;
  if (detail) {
    info->detail = detail;
    info->files = info->used_blocks = info->free_blocks = 0;
    return LIF_CORRUPT;
  }
  uint32_t total = info->medium_blocks > info->image_blocks ? info->medium_blocks : info->image_blocks;
  uint32_t taken = info->used_blocks + end;
  info->free_blocks = total > taken ? total - taken : 0;
  return LIF_VALID;
}

void pad_name(const char* name, uint8_t out[LIF_NAME_LEN]) {
  memset(out, ' ', LIF_NAME_LEN);
  size_t n = strlen(name);
  memcpy(out, name, n < LIF_NAME_LEN ? n : (size_t)LIF_NAME_LEN);
}

uint8_t* entry_at(uint8_t* image, const lif_volume_info_t* info, uint32_t index) {
  return image + (size_t)info->directory_start * LIF_BLOCK + (size_t)index * LIF_ENTRY_SIZE;
}

}  // namespace

const lif_medium_t* lif_standard_media() { return media; }

const char* lif_error_text(int32_t status) {
  switch (status) {
    case LIF_VALID: return "valid LIF volume";
    case LIF_BLANK: return "blank medium (uninitialized)";
    case LIF_NOT_LIF: return "not a LIF volume (missing 8000h header signature)";
    case LIF_BAD_SIZE: return "invalid image size (empty or larger than 16 MB)";
    case LIF_BAD_HEADER: return "invalid LIF volume header (directory or geometry out of range)";
    case LIF_CORRUPT: return details[0];
    case LIF_DIRECTORY_FULL: return "LIF directory is full";
    case LIF_NO_SPACE: return "LIF volume has insufficient contiguous free space";
    case LIF_EXISTS: return "a file with that name already exists";
    case LIF_NOT_FOUND: return "file not found";
    default: return "unknown LIF error";
  }
}

const char* lif_status_text(int32_t status, int32_t detail) {
  if (status == LIF_CORRUPT && detail >= LIF_DETAIL_NO_END && detail <= LIF_DETAIL_BAD_NAME) return details[detail];
  return lif_error_text(status);
}

const char* lif_type_name(uint16_t type, char out[LIF_TYPE_NAME_MAX]) {
  const char* name = nullptr;
  if (type == LIF_TYPE_END) name = "END";
  if (type == LIF_TYPE_PURGED) name = "PURGED";
  for (const type_range_t& r : type_names)
    if (!name && type >= r.first && type <= r.last) name = r.name;
  if (name)
    snprintf(out, LIF_TYPE_NAME_MAX, "%s", name);
  else
    snprintf(out, LIF_TYPE_NAME_MAX, "?%04X", (unsigned)type);
  return out;
}

lif_geometry_t lif_geometry_for_blocks(uint32_t n) {
  for (const lif_medium_t& m : media)
    if (m.blocks == n) return m.geometry;
  if (n == 0) return lif_geometry_t{0, 0, 0};
  uint32_t b = 64;
  while (n % b) b >>= 1;
  uint32_t a = n / b;
  uint32_t c = a % 8 == 0 ? 8 : a % 8 == 4 ? 4 : a % 4 == 2 ? 2 : 1;
  return lif_geometry_t{a / c, c, b};
}

uint32_t lif_directory_blocks(uint32_t m) {
  if (m <= 512) return 16;
  if (m <= 2560) return 80;
  if (m <= 8031) return m / 32;
  return 250;
}

uint32_t lif_round_blocks(uint32_t n) {
  for (const lif_medium_t& m : media)
    if (m.blocks >= n) return m.blocks;
  return n < LIF_MAX_BLOCKS ? n : (uint32_t)LIF_MAX_BLOCKS;
}

bool lif_name_bytes_valid(const uint8_t* name) {
  if (name[0] < 0x21 || name[0] > 0x7E) return false;
  for (int i = 1; i < LIF_NAME_LEN; i++)
    if (name[i] < 0x20 || name[i] > 0x7E) return false;
  return true;
}

uint32_t lif_directory_entries(const lif_volume_info_t* info) {
  if (info->status != LIF_VALID && info->status != LIF_CORRUPT) return 0;
  if (!info->directory_length) return 0;
  uint64_t end = (uint64_t)info->directory_start + info->directory_length;
  uint64_t inside = end < info->image_blocks ? end : info->image_blocks;
  return inside > info->directory_start ? (uint32_t)(inside - info->directory_start) * LIF_ENTRIES_PER_BLOCK : 0;
}

int32_t lif_check_volume(const uint8_t* image, uint32_t blocks, lif_volume_info_t* info, lif_block_map_t* used) {
  info_start(info, blocks);
  memset(used, 0, sizeof *used);
  if (!image || blocks == 0 || blocks > LIF_MAX_BLOCKS) return info->status = LIF_BAD_SIZE;
  if (image[0] != 0x80) {
    if (image[0] == 0x00 || image[0] == 0xFF) return check_blank(image, blocks, info);
    return info->status = LIF_NOT_LIF;
  }
  if (image[1] != 0) return info->status = LIF_NOT_LIF;
  int32_t status = check_header(image, info);
  if (status != LIF_VALID) return info->status = status;
  info->status = LIF_VALID;  // lets the directory be counted
  return info->status = check_directory(image, info, used);
}

int32_t lif_volume_info(const uint8_t* image, uint32_t blocks, lif_volume_info_t* info) {
  static thread_local lif_block_map_t used;
  return lif_check_volume(image, blocks, info, &used);
}

bool lif_read_entry(const uint8_t* image, const lif_volume_info_t* info, uint32_t index, lif_entry_t* entry) {
  if (!image || !info || !entry || info->status != LIF_VALID || index >= lif_directory_entries(info)) return false;
  const uint8_t* e = entry_at((uint8_t*)image, info, index);
  printable(entry->name, e, LIF_NAME_LEN);
  entry->type = lif_get16(e + 10);
  entry->start = lif_get32(e + 12);
  entry->length = lif_get32(e + 16);
  memcpy(entry->date, e + 20, LIF_DATE_LEN);
  memcpy(entry->implementation, e + 26, LIF_IMPLEMENTATION_LEN);
  return true;
}

bool lif_find_file(const uint8_t* image, const lif_volume_info_t* info, const char* name, lif_entry_t* entry,
                   uint32_t* index) {
  if (!image || !info || !name || info->status != LIF_VALID) return false;
  uint8_t want[LIF_NAME_LEN];
  pad_name(name, want);
  uint32_t entries = lif_directory_entries(info);
  for (uint32_t i = 0; i < entries; i++) {
    const uint8_t* e = entry_at((uint8_t*)image, info, i);
    uint16_t type = lif_get16(e + 10);
    if (type == LIF_TYPE_END) break;
    if (type == LIF_TYPE_PURGED || memcmp(e, want, LIF_NAME_LEN) != 0) continue;
    if (entry) lif_read_entry(image, info, i, entry);
    if (index) *index = i;
    return true;
  }
  return false;
}

int32_t lif_find_free(const uint8_t* image, uint32_t blocks, uint32_t count, uint32_t* start, uint32_t* entry_index) {
  if (count < 1 || count > LIF_MAX_BLOCKS) return LIF_BAD_SIZE;
  lif_volume_info_t info;
  static thread_local lif_block_map_t used;
  int32_t status = lif_check_volume(image, blocks, &info, &used);
  if (status != LIF_VALID) return status;
  uint32_t entries = lif_directory_entries(&info), slot = entries;
  for (uint32_t i = 0; i < entries && slot == entries; i++) {
    uint16_t type = lif_get16(entry_at((uint8_t*)image, &info, i) + 10);
    if (type == LIF_TYPE_PURGED || type == LIF_TYPE_END) slot = i;
  }
  if (slot == entries) return LIF_DIRECTORY_FULL;
  uint32_t first = info.directory_start + info.directory_length, run = 0;
  for (uint32_t b = first; b < info.medium_blocks; b++) {
    run = marked(&used, b) ? 0 : run + 1;
    if (run == count) {
      *start = b + 1 - count;
      *entry_index = slot;
      return LIF_VALID;
    }
  }
  return LIF_NO_SPACE;
}

int32_t lif_create_file(uint8_t* image, uint32_t capacity, uint32_t* blocks_in_use, const char* name, uint16_t type,
                        const uint8_t* implementation, const uint8_t* date, const uint8_t* data, size_t length) {
  if (!image || !blocks_in_use || !name || (!data && length)) return LIF_BAD_SIZE;
  uint8_t padded[LIF_NAME_LEN];
  pad_name(name, padded);
  if (type == LIF_TYPE_PURGED || type == LIF_TYPE_END || strlen(name) > LIF_NAME_LEN ||
      !lif_name_bytes_valid(padded))
    return LIF_CORRUPT;
  lif_volume_info_t info;
  int32_t status = lif_volume_info(image, *blocks_in_use, &info);
  if (status != LIF_VALID) return status;
  if (lif_find_file(image, &info, name, nullptr, nullptr)) return LIF_EXISTS;
  uint64_t count = length ? (length + LIF_BLOCK - 1) / LIF_BLOCK : 1;
  if (count > LIF_MAX_BLOCKS) return LIF_NO_SPACE;
  uint32_t start = 0, slot = 0;
  status = lif_find_free(image, *blocks_in_use, (uint32_t)count, &start, &slot);
  if (status != LIF_VALID) return status;
  uint64_t end = (uint64_t)start + count;
  if (end > capacity) return LIF_NO_SPACE;
  if (end > *blocks_in_use) {
    memset(image + (size_t)*blocks_in_use * LIF_BLOCK, 0xFF, (size_t)(end - *blocks_in_use) * LIF_BLOCK);
    *blocks_in_use = (uint32_t)end;
  }
  memset(image + (size_t)start * LIF_BLOCK, 0, (size_t)count * LIF_BLOCK);
  if (length) memcpy(image + (size_t)start * LIF_BLOCK, data, length);
  uint8_t* e = entry_at(image, &info, slot);
  if (lif_get16(e + 10) == LIF_TYPE_END && slot + 1 < lif_directory_entries(&info))
    memset(e + LIF_ENTRY_SIZE, 0xFF, LIF_ENTRY_SIZE);
  memset(e, 0, LIF_ENTRY_SIZE);
  memcpy(e, padded, LIF_NAME_LEN);
  lif_put16(e + 10, type);
  lif_put32(e + 12, start);
  lif_put32(e + 16, (uint32_t)count);
  if (date) memcpy(e + 20, date, LIF_DATE_LEN);
  if (implementation) {
    memcpy(e + 26, implementation, LIF_IMPLEMENTATION_LEN);
  } else {
    e[26] = 0x80;
    e[27] = 0x01;
  }
  return LIF_VALID;
}

int32_t lif_purge_file(uint8_t* image, uint32_t blocks, const char* name) {
  lif_volume_info_t info;
  int32_t status = lif_volume_info(image, blocks, &info);
  if (status != LIF_VALID) return status;
  uint32_t index = 0;
  if (!name || !lif_find_file(image, &info, name, nullptr, &index)) return LIF_NOT_FOUND;
  lif_put16(entry_at(image, &info, index) + 10, LIF_TYPE_PURGED);
  return LIF_VALID;
}

int32_t lif_format_volume(uint8_t* image, uint32_t image_blocks, uint32_t medium_blocks, uint32_t directory_blocks,
                          const char* label, const uint8_t* date) {
  if (!image || medium_blocks < 4 || medium_blocks > LIF_MAX_BLOCKS) return LIF_BAD_SIZE;
  if (directory_blocks == 0 || (uint64_t)directory_blocks + 2 >= medium_blocks) return LIF_BAD_HEADER;
  if (image_blocks < directory_blocks + 2 || image_blocks > medium_blocks) return LIF_BAD_SIZE;
  memset(image, 0xFF, (size_t)image_blocks * LIF_BLOCK);
  memset(image, 0, 2 * LIF_BLOCK);
  lif_put16(image, 0x8000);
  memset(image + 2, ' ', LIF_LABEL_LEN);
  if (label) {
    size_t n = strlen(label);
    memcpy(image + 2, label, n < LIF_LABEL_LEN ? n : (size_t)LIF_LABEL_LEN);
  }
  lif_put32(image + 8, 2);
  lif_put16(image + 12, 0x1000);
  lif_put32(image + 16, directory_blocks);
  lif_put16(image + 20, 1);
  lif_geometry_t g = lif_geometry_for_blocks(medium_blocks);
  lif_put32(image + 24, g.tracks);
  lif_put32(image + 28, g.surfaces);
  lif_put32(image + 32, g.blocks_per_track);
  if (date) memcpy(image + 36, date, LIF_DATE_LEN);
  return LIF_VALID;
}

void lif_normalise_header(uint8_t* h, uint32_t blocks) {
  if (!h || h[0] != 0x80 || h[1] != 0) return;
  uint32_t t = lif_get32(h + 24), s = lif_get32(h + 28), b = lif_get32(h + 32);
  if (t == s && s == b && blocks) {
    lif_geometry_t g = lif_geometry_for_blocks(blocks);
    lif_put32(h + 24, g.tracks);
    lif_put32(h + 28, g.surfaces);
    lif_put32(h + 32, g.blocks_per_track);
  }
  if (lif_get16(h + 20) != 1) lif_put16(h + 20, 1);
  if (!(h[2] >= 'A' && h[2] <= 'Z') && h[2] != ' ') {
    memset(h + 2, ' ', LIF_LABEL_LEN);
    h[18] &= (uint8_t)~0x40;
  }
}
