// The keeper of a model: the one window that keeps the model's autosave and
// paper. Another window of the model is a companion, which tries every 5
// seconds to become the keeper.
#pragma once
#include <cstddef>
#include <cstdint>

struct claim_t;

enum { KEEPER_RETRY_MS = 5000, KEEPER_TEXT_MAX = 400 };

// HP-75 loop devices refused because another window holds their files.
enum { KEEPER_REFUSED_DISC1 = 1, KEEPER_REFUSED_DOSLINK = 4, KEEPER_REFUSED_DISC2 = 8 };

struct keeper_t {
  claim_t* claim;  // the keeper claim held, or none
  bool companion;
  uint64_t last_try;
  char model[96];
};

// A window takes a calculator of the model (none or "" for no calculator):
// the claim held so far goes, the model's claim is tried. The status text
// for the user (empty when none) goes into out.
void keeper_take(keeper_t* keeper, const char* model, unsigned refused_devices, uint64_t now, char* out,
                 size_t size);
// A companion tries again to become the keeper (the main window's timer
// decides when); true when it now is.
bool keeper_try_again(keeper_t* keeper);
// The keeper state of this process's window.
keeper_t* keeper_of_process();
// The text naming the refused HP-75 devices; empty for none.
void keeper_refused_text(unsigned refused_devices, char* out, size_t size);
// Releases the claim (the window closes).
void keeper_drop(keeper_t* keeper);
