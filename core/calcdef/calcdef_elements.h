// The elements of a definition document: where each may stand, what its
// handler does with its attributes, and the checks that follow it.
#pragma once
#include "core/calcdef/calcdef_attrs.h"

// Whether an element may stand under the parent (none for the root).
bool calcdef_element_allowed(const char* name, const char* parent);
// Run the element's handler and its checks; false with the error set.
bool calcdef_element_read(calcdef_t* calcdef, _xmlNode* node, const calcdef_attrs_t* attrs);
