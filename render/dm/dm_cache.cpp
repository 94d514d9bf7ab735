/*
 * Creates, zeroes and deletes the display cache; zeroing leaves it not valid, with an empty
 * picture.
 */
#include <cstring>
#include <new>

#include "render/dm/dm_display.h"

dm_cache_t* dm_cache_new() {
  dm_cache_t* dm = new (std::nothrow) dm_cache_t;
  if (dm) memset(dm, 0, sizeof *dm);
  return dm;
}

void dm_cache_reset(dm_cache_t* dm) {
  if (dm) memset(dm, 0, sizeof *dm);
}

void dm_cache_free(dm_cache_t* dm) { delete dm; }
