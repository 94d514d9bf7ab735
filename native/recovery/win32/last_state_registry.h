// The model's last state in the registry: under
// HKEY_CURRENT_USER\Software\VantrelPlus\LastState the value <model> (the
// path as text) and <model>.selected (8 bytes: the time it was chosen).
#pragma once

#include "native/recovery/last_state.h"

const last_state_store_t* last_state_registry();
