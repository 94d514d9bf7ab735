/*
 * Searches the entry-point table linearly, by name or by address, with the first matching row
 * deciding the result.
 */
#include "debugger/hp41_functions.h"

#include <strings.h>

hp41_lookup_t hp41_function_lookup(const char* name, uint32_t* address) {
  if (!name || !*name) return HP41_NAME_UNKNOWN;
  for (const hp41_function_t& f : hp41_function_table) {
    if (strcasecmp(f.name, name) != 0) continue;
    // The name exists but has no address, so the caller's variable stays unchanged.
    if (f.address == HP41_ADDRESS_UNKNOWN) return HP41_NAME_NO_ADDRESS;
    if (address) *address = f.address;
    return HP41_NAME_FOUND;
  }
  return HP41_NAME_UNKNOWN;
}

bool hp41_function_address(const char* name, uint32_t* address) {
  return hp41_function_lookup(name, address) == HP41_NAME_FOUND;
}

bool hp41_function_name(uint32_t address, const char** name) {
  // Rows without an address share this value, so searching for it would return an unrelated name.
  if (address == HP41_ADDRESS_UNKNOWN) return false;
  for (const hp41_function_t& f : hp41_function_table)
    if (f.address == address) {
      if (name) *name = f.name;
      return true;
    }
  return false;
}
