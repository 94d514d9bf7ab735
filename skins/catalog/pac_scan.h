// Faceplate pacs: folders of skins described by a "manifest.xml", read into
// the skin catalog, and the catalog's other sources of order.
#pragma once
#include <cstdint>

// The newest modification time (seconds) of the regular files in the folder
// and its direct subfolders, names beginning with "." left out; 0 when the
// folder cannot be read.
int64_t pac_folder_stamp(const char* folder);
// Reads every pac below a faceplate-pacs folder into the catalog, replacing
// the entries of a pac whose files changed since it was read, then sorts the
// catalog.
void pac_scan_folder(const char* folder);
// Applies ROOT/variants.txt of the catalog's root to the entries' orders.
void skin_catalog_load_variants();
