// The firmware variants of a calculator: sibling definition files of its
// model family beside the running definition, and switching between them.
#pragma once
#include <cstddef>

struct calc_t;

// Family row 0 to 19 of the running definition, or -1.
int variant_family(const calc_t* calc);
// Positions 0 to 3 of the family's variants whose file exists, in table
// order; the count (0 without a family).
int variant_available(const calc_t* calc, int* indices);
int variant_count(const calc_t* calc);
// Key and label of the n-th available variant; none when n is out of range.
const char* variant_name(const calc_t* calc, int n);
const char* variant_display_name(const calc_t* calc, int n);
// The running variant's key (one process-wide buffer).
const char* variant_current(const calc_t* calc);
// The model name of program listings; "" without a calculator or skin.
const char* variant_listing_model(const calc_t* calc);
// The definition path of a variant key beside the running definition;
// false when it does not fit.
bool variant_path(const calc_t* calc, const char* key, char* buffer, size_t size);
// The definition path of the other available variant a state file was saved
// with; false when it is the running one or none of the family.
bool variant_of_state_file(const calc_t* calc, const char* state_path, char* buffer, size_t size);
// Switches the calculator to another available variant: the machine is
// rebuilt from that definition and starts afresh. False (the running
// machine and its definition path untouched) when the key is not available
// or the rebuild fails.
bool variant_select(calc_t* calc, const char* key);
