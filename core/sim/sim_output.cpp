// Hand-offs from the chips to the simulator's owner: display words and
// chip output buffers.
#include <cstdlib>

#include "core/sim/sim.h"

void sim_send_display(sim_t* sim) {
  if (!sim->display_callback) return;
  uint64_t board_words[SIM_DISPLAY_WORDS];
  if (sim->board_ops && sim->board_ops->display(sim, board_words)) {
    sim->display_callback(sim->display_data, SIM_DISPLAY_WORDS, board_words);
    return;
  }
  int count = sim->display_word_count < SIM_DISPLAY_WORDS ? (int)sim->display_word_count : SIM_DISPLAY_WORDS;
  sim->display_callback(sim->display_data, count, sim->display_words);
}

void sim_send_chip_output(sim_t* sim, chip_t* chip, void* buffer) {
  if (chip && chip->output)
    chip->output(sim, chip, chip->output_data, buffer);
  else
    free(buffer);
}
