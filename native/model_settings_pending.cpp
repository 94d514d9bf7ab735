// Placeholder until the per-model registry values are built: no model has a
// saved skin variant.
#include "native/model_settings.h"

const skin_catalog_entry_t* model_variant_load(const char* model) { return nullptr; }
