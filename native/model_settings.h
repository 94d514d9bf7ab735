// Per-model preferences kept in the registry (zoom, speed, skin variant).
#pragma once

struct skin_catalog_entry_t;

// The catalog entry of the skin variant saved for the model, or none.
const skin_catalog_entry_t* model_variant_load(const char* model);
