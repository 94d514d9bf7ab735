// The HP-75 data block that an HP-75 calculator copies into its instance
// when it is created.
#pragma once
#include <cstdint>

enum { HP75_DATA_WORDS = 1026 };

struct hp75_data_t {
  uint16_t words[HP75_DATA_WORDS];
};

// The block an HP-75 instance starts from.
const hp75_data_t* hp75_initial_data();
