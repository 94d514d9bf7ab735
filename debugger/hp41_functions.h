// The HP-41 mainframe's entry-point names (792 rows in a fixed order),
// through which breakpoints and disassembly labels name firmware routines.
// Only some rows carry their entry address; the others are names whose
// address the table does not hold.
#pragma once
#include <cstdint>

enum : uint32_t { HP41_FUNCTION_COUNT = 792, HP41_ADDRESS_UNKNOWN = 0xFFFFFFFFu };

struct hp41_function_t {
  const char* name;
  uint32_t address;  // HP41_ADDRESS_UNKNOWN when the table does not hold it
};

extern const hp41_function_t hp41_function_table[HP41_FUNCTION_COUNT];

enum hp41_lookup_t : int {
  HP41_NAME_UNKNOWN = 0,     // not a name of the table
  HP41_NAME_FOUND = 1,       // a name with its address
  HP41_NAME_NO_ADDRESS = 2   // a name of the table whose address is not held
};

// Looks a name up ignoring case; the address only for HP41_NAME_FOUND.
hp41_lookup_t hp41_function_lookup(const char* name, uint32_t* address);
// The entry address of a name, ignoring case; false for an empty text, an
// unknown name or a name without a known address.
bool hp41_function_address(const char* name, uint32_t* address);
// The first name in table order with that address; false when none.
bool hp41_function_name(uint32_t address, const char** name);
