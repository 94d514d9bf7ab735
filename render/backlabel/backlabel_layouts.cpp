/*
 * A model name is looked up by exact, case-sensitive comparison in a fixed table, and the row
 * found gives the artwork name, so both functions give their "none" result for an unknown or null
 * name.
 */
#include <cstring>

#include "render/backlabel/backlabel.h"

namespace {

struct layout_pair_t {
  const char* model;
  const char* layout;
};

// The position of a row is the index callers receive, so inserting or moving one renumbers those
// after it. The rows must number BACKLABEL_LAYOUTS: one too few would leave a null model for
// strcmp to read.
const layout_pair_t layout_pairs[BACKLABEL_LAYOUTS] = {
    {"10c", "10c"},
    {"10c-portrait", "10c-portrait"},
    {"11c", "11c"},
    {"11c-portrait", "11c-portrait"},
    {"12c", "12c"},
    {"12c-portrait", "12c-portrait"},
    {"15c", "15c"},
    {"15c-portrait", "15c-portrait"},
    {"15c-192", "15c"},
    {"15c-192-portrait", "15c-portrait"},
    {"16c", "16c"},
    {"16c-portrait", "16c-portrait"},
    {"16c-extended", "16c"},
    {"16c-extended-portrait", "16c-portrait"},
    {"19c", "19c"},
    {"19c-portrait", "19c-portrait"},
    {"67", "67"},
    {"67-portrait", "67-portrait"},
    {"65", "65"},
    {"65-portrait", "65-portrait"},
    {"35", "35"},
    {"35-portrait", "35-portrait"},
    {"35-early", "35-early"},
    {"35-early-portrait", "35-early-portrait"},
    {"45", "45"},
    {"45-portrait", "45-portrait"},
    {"80", "80"},
    {"80-portrait", "80-portrait"},
    {"70", "70"},
    {"70-portrait", "70-portrait"},
    {"55", "55"},
    {"55-portrait", "55-portrait"},
};

}  // namespace

int backlabel_layout_index(const char* model) {
  if (!model) return -1;
  for (int i = 0; i < BACKLABEL_LAYOUTS; i++)
    if (strcmp(layout_pairs[i].model, model) == 0) return i;
  return -1;
}

const char* backlabel_layout_name(const char* model) {
  int i = backlabel_layout_index(model);
  return i < 0 ? nullptr : layout_pairs[i].layout;
}
