// Parsing KML text in tests: the skin (none on failure) and what was reported.
#pragma once
#include <memory>
#include <string>

#include "skins/kml_skin.h"

struct kml_skin_deleter {
  void operator()(kml_skin_t* skin) const { kml_free(skin); }
};
using kml_skin_ptr = std::unique_ptr<kml_skin_t, kml_skin_deleter>;

struct kml_parsed {
  kml_skin_ptr skin;
  kml_diag_t diag;
};

inline kml_parsed kml_parse_text(const std::string& text) {
  kml_parsed r{};
  r.diag.silent = true;
  r.skin.reset(kml_load_memory(text.data(), text.size(), &r.diag));
  return r;
}
