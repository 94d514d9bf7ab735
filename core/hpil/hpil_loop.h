// The HP-IL loop as chains of device hooks: a device takes the frame that
// arrives from upstream and returns the frame it passes on, or a negative
// value when it absorbed the frame. A calculator's HP-IL chip passes each
// frame it sends through its outgoing chain, and a frame that came back over
// a link through its incoming chain. The virtual devices that fill the chains
// live above the core; the chips reach them only through these hooks.
#pragma once
#include <cstdint>

#include "core/hpil/hpil_frame.h"

enum { HPIL_HOOKS_MAX = 8 };

typedef int32_t (*hpil_hook_fn)(void* user, hpil_frame_t frame);

struct hpil_hook_t {
  hpil_hook_fn frame;
  void* user;
};

// At most HPIL_HOOKS_MAX devices in loop order.
struct hpil_hook_chain_t {
  hpil_hook_t hooks[HPIL_HOOKS_MAX];
  int32_t count;
};

// Appends a hook when the chain has room; returns the count after it (the
// unchanged count when the chain is full or the hook has no function).
int32_t hpil_chain_add(hpil_hook_chain_t* chain, hpil_hook_fn frame, void* user);
void hpil_chain_clear(hpil_hook_chain_t* chain);
// Passes the frame through the hooks in order, each taking what the one
// before returned; the frame that leaves the last hook, or a negative value
// from the hook that absorbed it (the hooks after it see nothing).
int32_t hpil_chain_pass(const hpil_hook_chain_t* chain, hpil_frame_t frame);
