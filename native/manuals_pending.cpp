// The manuals catalog is not in this program yet: no model has manuals, so
// the HP Documentation menu stays grayed.
#include "native/manuals.h"

int manuals_menu_entries(const char*, manual_entry_t*, int) { return 0; }
