/*
 * Refuses null and empty ids first, then any character outside the set, and last the device names.
 */
#include "core/util/model_id.h"

#include "core/util/device_name.h"

bool model_id_is_plain(const char* model) {
  if (!model || !model[0]) return false;
  for (const char* p = model; *p; p++)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-')) return false;
  return !device_name_is_reserved(model);
}
