// Placeholder: the words of the block an HP-75 instance starts from are not
// known, so it starts from an empty block.
#include "hp75/hp75_data.h"

const hp75_data_t* hp75_initial_data() {
  static const hp75_data_t data = {};
  return &data;
}

