// Placeholder until the claims are built: a reference count without the
// named mutex behind it.
#include "native/claim.h"

#include <cstdlib>

claim_t* claim_new() {
  claim_t* claim = (claim_t*)calloc(1, sizeof(claim_t));
  if (claim) claim->references = 1;
  return claim;
}

void claim_release(claim_t* claim) {
  if (claim && --claim->references <= 0) free(claim);
}
