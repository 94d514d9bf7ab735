// Hand-offs from the chips to the simulator's owner: display words and
// chip output buffers.
#include <cstdlib>

#include "core/sim/sim.h"

static inline void send_own_display(sim_t* sim) {
  int count = sim->display_word_count < SIM_DISPLAY_WORDS ? (int)sim->display_word_count : SIM_DISPLAY_WORDS;
  sim->display_callback(sim->display_data, count, sim->display_words);
}

// With the LP board fitted: its own display words when it has them, else
// the simulator's. Kept apart so that the common hand-off needs no buffer
// and ends in a tail call.
[[gnu::noinline]] static void send_board_display(sim_t* sim) {
  uint64_t board_words[SIM_DISPLAY_WORDS];
  if (sim->board_ops->display(sim, board_words))
    sim->display_callback(sim->display_data, SIM_DISPLAY_WORDS, board_words);
  else
    send_own_display(sim);
}

void sim_send_display(sim_t* sim) {
  if (!sim->display_callback) return;
  if (sim->board_ops) [[unlikely]]
    send_board_display(sim);
  else
    send_own_display(sim);
}

void sim_send_chip_output(sim_t* sim, chip_t* chip, void* buffer) {
  if (chip && chip->output)
    chip->output(sim, chip, chip->output_data, buffer);
  else
    free(buffer);
}
