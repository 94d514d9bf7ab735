// The sites' prefixes and host labels are not known: the table is empty
// (catalog_missing_cells.txt), so no manual link is opened.
#include "peripherals/modules/catalog_sites.h"

#include <cstring>

#include "peripherals/modules/module_catalog.h"

const catalog_source_site_t* const catalog_source_sites = nullptr;
const int catalog_source_site_count = 0;

const char* catalog_manual_host(int row) {
  if (row < 0 || row >= CATALOG_ROWS) return nullptr;
  const char* link = catalog_modules[row].manual_link;
  for (int i = 0; i < catalog_source_site_count; i++) {
    const catalog_source_site_t& site = catalog_source_sites[i];
    if (link && strncmp(link, site.prefix, strlen(site.prefix)) == 0) return site.host;
  }
  return nullptr;
}

const char* catalog_library_host() { return catalog_source_site_count > 0 ? catalog_source_sites[0].host : ""; }
