// Attributes of one definition element, collected in document order and
// checked once: numeric attributes carry their value, parsed with base
// detection, so every handler uses the value the check accepted.
#pragma once
#include <cstdint>

#include "core/calcdef/calcdef_record.h"

struct _xmlNode;
struct _xmlDoc;

struct calcdef_attr_t {
  const char* name;
  char* value;  // owned (xmlChar text)
  bool numeric;
  int64_t number;  // when numeric
  double real;     // "freq"
};

struct calcdef_attrs_t {
  int count;
  calcdef_attr_t list[CALCDEF_MAX_ATTRIBUTES];
};

// Collect and check the attributes of an element; false with the error set.
bool calcdef_attrs_read(calcdef_t* calcdef, _xmlDoc* doc, _xmlNode* node, calcdef_attrs_t* attrs);
void calcdef_attrs_free(calcdef_attrs_t* attrs);
// The first attribute of that name, or none.
const calcdef_attr_t* calcdef_attr_find(const calcdef_attrs_t* attrs, const char* name);
