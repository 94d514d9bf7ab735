// The settings store in the registry, below HKEY_CURRENT_USER.
#pragma once

struct settings_store_t;

const settings_store_t* settings_store_registry();
