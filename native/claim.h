// Claims on a key ("file:" and a path, "name:" and a calculator) shared by
// the windows, so that two windows never write the same file.
#pragma once

struct claim_t {
  int references;
};

// A new claim with one reference; none when memory is short.
claim_t* claim_new();
// Drops one reference; the last one releases the claim.
void claim_release(claim_t* claim);
