/*
 * Describes a LIF image in a line of text and creates new empty ones. Describing reads the whole
 * file, pads it to full blocks and lets lif_volume_info judge it; a missing or empty file counts
 * as a blank medium and is accepted. Creating formats the volume in memory, claims the path if
 * claims are installed, saves, and releases the claim whatever the outcome. Results reach the
 * caller as a bool with a text, through say in nearly every case.
 */
#include "hpil/lif/lif_image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/clock.h"
#include "core/util/file_read.h"
#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "hpil/lif/lif_volume.h"

namespace {

// The pointer is kept, not the table's contents, so the table must outlive its use here. While it
// is null, images are written unclaimed.
const lif_claim_ops_t* claim_ops = nullptr;

const char* const blank_text = "blank medium";

// Passes ok through, so that a caller can set the text and return in one statement.
bool say(char* text, size_t size, bool ok, const char* message) {
  if (text && size) snprintf(text, size, "%s", message);
  return ok;
}

uint8_t bcd(int v) { return (uint8_t)((v / 10 % 10) << 4 | v % 10); }

void describe_valid(const lif_volume_info_t& info, char* text, size_t size) {
  char label[LIF_LABEL_LEN + 1];
  snprintf(label, sizeof label, "%s", info.label);
  for (int n = (int)strlen(label); n > 0 && label[n - 1] == ' '; n--) label[n - 1] = 0;
  // From 4096 blocks up the size is shown in MB of 4000 blocks: 64000 gives "16 MB", while 512
  // gives "128 KB". A volume GAMES with one file on the latter reads "GAMES, 1 file, 128 KB".
  bool mb = info.medium_blocks > 4095;
  snprintf(text, size, "%s%s%u file%s, %u %s", label, label[0] ? ", " : "", info.files, info.files == 1 ? "" : "s",
           mb ? info.medium_blocks / 4000 : info.medium_blocks / 4, mb ? "MB" : "KB");
}

}  // namespace

void lif_set_claim_ops(const lif_claim_ops_t* ops) { claim_ops = ops; }

const lif_claim_ops_t* lif_claim_ops() { return claim_ops; }

void lif_date_now(uint8_t date[6]) {
  local_time_t t{};
  // Without a local time the date becomes six zero bytes.
  if (!local_time_now(&t)) memset(&t, 0, sizeof t);
  int parts[6] = {t.year % 100, t.month, t.day, t.hour, t.minute, t.second};
  for (int i = 0; i < 6; i++) date[i] = bcd(parts[i] < 0 ? 0 : parts[i]);
}

bool lif_describe_image(const char* path, char* text, size_t size) {
  if (!path || !*path || platform_path_kind(path) == PLATFORM_PATH_NONE) return say(text, size, true, blank_text);
  // Cleared so that an error left by an earlier call is not reported, and saved right after the
  // read, before other calls can change it. If it is still 0, a general reason is given.
  errno = 0;
  char* data = nullptr;
  size_t length = 0;
  file_read_status_t r = file_read_all(path, LIF_IMAGE_MAX_BYTES, &data, &length);
  int error = errno;
  if (r == FILE_READ_CANNOT_OPEN) {
    char message[320];
    snprintf(message, sizeof message, "The image could not be opened: %s.",
             error ? strerror(error) : "it is not a file that can be read");
    return say(text, size, false, message);
  }
  if (r == FILE_READ_TOO_LARGE) return say(text, size, false, "The file is larger than 16 MB, the largest HP-IL disc.");
  if (r != FILE_READ_OK) return say(text, size, false, "The image could not be read.");
  if (length == 0) {
    free(data);
    return say(text, size, true, blank_text);
  }
  uint32_t blocks = (uint32_t)((length + LIF_BLOCK - 1) / LIF_BLOCK);
  uint8_t* image = (uint8_t*)malloc((size_t)blocks * LIF_BLOCK);
  if (!image) {
    free(data);
    return say(text, size, false, "Out of memory.");
  }
  // The FF filling completes a partial last block, as parse_lif does, so both judge the same file
  // alike.
  memset(image, 0xFF, (size_t)blocks * LIF_BLOCK);
  memcpy(image, data, length);
  free(data);
  lif_volume_info_t info;
  int32_t status = lif_volume_info(image, blocks, &info);
  free(image);
  if (status == LIF_VALID) {
    if (text && size) describe_valid(info, text, size);
    return true;
  }
  if (status == LIF_BLANK) return say(text, size, true, blank_text);
  char message[200];
  snprintf(message, sizeof message, "This is not a LIF disc image: %s", lif_status_text(status, info.detail));
  return say(text, size, false, message);
}

bool lif_new_image(const char* path, int medium, char* message, size_t size) {
  uint8_t date[LIF_DATE_LEN];
  lif_date_now(date);
  return lif_new_image_dated(path, medium, date, message, size);
}

bool lif_new_image_dated(const char* path, int medium, const uint8_t* date, char* message, size_t size) {
  // The medium is checked here because it indexes the table of standard media next.
  if (!path || !*path || medium < 0 || medium >= LIF_MEDIA_COUNT)
    return say(message, size, false, "No file was chosen for the new image.");
  uint32_t medium_blocks = lif_standard_media()[medium].blocks;
  uint32_t directory = lif_directory_blocks(medium_blocks);
  // The file holds two blocks and the directory, not the full medium; the medium's size is passed
  // to the formatting alone.
  size_t bytes = (size_t)(directory + 2) * LIF_BLOCK;
  uint8_t* image = (uint8_t*)malloc(bytes);
  if (!image) return say(message, size, false, "Out of memory.");
  lif_format_volume(image, directory + 2, medium_blocks, directory, nullptr, date);
  void* claim = nullptr;
  // A null claim means another window holds the file only when claims are installed; otherwise
  // claim stays null and the write goes ahead.
  if (claim_ops && !(claim = claim_ops->claim(path))) {
    free(image);
    char text[1200];
    snprintf(text, sizeof text, "The image is in use by another window: %s.", path);
    return say(message, size, false, text);
  }
  bool ok = save_file_atomic(path, image, bytes);
  // Released before the result is looked at, so a failed save does not leave the path claimed.
  if (claim) claim_ops->release(claim);
  free(image);
  if (!ok) {
    char text[1200];
    snprintf(text, sizeof text, "The new image could not be written to %s.", path);
    return say(message, size, false, text);
  }
  if (message && size) message[0] = 0;
  return true;
}
