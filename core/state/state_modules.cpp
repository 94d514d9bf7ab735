#include "core/state/state_modules.h"

static const state_module_ops_t* installed;

void state_set_module_ops(const state_module_ops_t* ops) { installed = ops; }

const state_module_ops_t* state_module_ops() { return installed; }
