/*
 * Holds device hooks in a fixed array and folds a frame through them, each result feeding the next
 * hook.
 */
#include "core/hpil/hpil_loop.h"

int32_t hpil_chain_add(hpil_hook_chain_t* chain, hpil_hook_fn frame, void* user) {
  // An out-of-range count restarts the chain empty, keeping the append inside the array.
  if (chain->count < 0 || chain->count > HPIL_HOOKS_MAX) chain->count = 0;
  if (!frame || chain->count == HPIL_HOOKS_MAX) return chain->count;
  chain->hooks[chain->count++] = hpil_hook_t{frame, user};
  return chain->count;
}

void hpil_chain_clear(hpil_hook_chain_t* chain) { chain->count = 0; }

int32_t hpil_chain_pass(const hpil_hook_chain_t* chain, hpil_frame_t frame) {
  int32_t value = frame;
  int32_t count = chain->count < HPIL_HOOKS_MAX ? chain->count : HPIL_HOOKS_MAX;
  for (int32_t i = 0; i < count; i++) {
    value = chain->hooks[i].frame(chain->hooks[i].user, (hpil_frame_t)value);
    // The sign is tested before the mask, which would make a frame of it.
    if (value < 0) return value;
    value &= HPIL_FRAME_LIMIT - 1;
  }
  return value;
}
