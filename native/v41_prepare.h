// Finding the prepared HP-41 calculator that a V41 configuration opens on:
// the 41C, 41CV and 41CX skins beside the program (or in the build's
// calculator folders), each tried until the configuration applies to one.
#pragma once
#include <cstddef>

struct calc_t;

enum { V41_SKIN_CANDIDATES = 12 };

// Candidate k (0..15) of the skin paths for the model; false past the last.
bool v41_skin_candidate(const char* program_folder, const char* model, int k, char* out, size_t cap);
// The calculator with the configuration applied (an empty path: the 41CV
// as it opens), or none; *skin_out gets the skin path that opened.
calc_t* v41_config_prepare(const char* program_folder, const char* lod_path, char* skin_out, size_t cap, char* error,
                           size_t error_size);
