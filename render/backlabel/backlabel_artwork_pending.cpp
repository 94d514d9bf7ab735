// The artwork table of the back labels is not in this program yet: no layout
// has an entry, so only the HP-41 models have back-label pictures.
#include "render/backlabel/backlabel_artwork.h"

bool backlabel_artwork_size(const char*, int32_t*, int32_t*) { return false; }

bool backlabel_artwork_draw(const char*, double, int32_t, int32_t, uint32_t*, int32_t, int32_t) { return false; }
