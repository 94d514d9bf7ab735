// The documentation sites that the catalog's manual links point to: only a
// link that starts with a listed site's prefix is ever opened.
#pragma once

struct catalog_source_site_t {
  const char* prefix;
  const char* host;  // the label the Modules Browser shows
};

extern const catalog_source_site_t* const catalog_source_sites;
extern const int catalog_source_site_count;

// The host label of the first site whose prefix starts the row's manual
// link; none when no site does.
const char* catalog_manual_host(int row);
// The label of the documentation library (the first site); "" without sites.
const char* catalog_library_host();
