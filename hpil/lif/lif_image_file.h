// LIF disc images as files: the description the HP-IL Devices window shows,
// and writing a new empty image of a standard medium.
#pragma once
#include <cstddef>
#include <cstdint>

enum { LIF_IMAGE_MAX_BYTES = 16777216 };

// Claims on a file that another window may hold, installed by the shell.
// Without them a new image is written unclaimed.
struct lif_claim_ops_t {
  // A claim on the path, or none when another window holds it.
  void* (*claim)(const char* path);
  void (*release)(void* claim);
};
void lif_set_claim_ops(const lif_claim_ops_t* ops);
// The installed claims, none without them.
const lif_claim_ops_t* lif_claim_ops();

// The image's description; true when a drive may take it.
bool lif_describe_image(const char* path, char* text, size_t size);
// Writes a new image of medium 0-6 of the standard table; false with the
// message on failure.
bool lif_new_image(const char* path, int medium, char* message, size_t size);
// The same with the volume's date given.
bool lif_new_image_dated(const char* path, int medium, const uint8_t* date, char* message, size_t size);
// Makes a volume date (BCD: year modulo 100, month, day, hour, minute,
// second) from the local time.
void lif_date_now(uint8_t date[6]);
