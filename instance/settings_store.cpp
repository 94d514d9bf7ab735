/*
 * Holds one shared pointer to the installed table, which must outlive its use here.
 */
#include "instance/settings_store.h"

namespace {
const settings_store_t* installed;
}

const settings_store_t* settings_store_install(const settings_store_t* store) {
  const settings_store_t* previous = installed;
  installed = store;
  return previous;
}

const settings_store_t* settings_store() { return installed; }
