// The card-listing reader these parse with lives in a layer above this one
// and is not joined here yet: every listing is refused.
#include "programs/keycode/hp65_prog_listing.h"

int hp65_parse_prog_listing(const char*, uint8_t*) { return -1; }
int hp65_parse_prog_listing_lenient(const char*, uint8_t*) { return -1; }
