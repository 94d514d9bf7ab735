/*
 * Turns the attributes of one XML element into a checked list for the element handlers.
 * calcdef_attrs_read first collects the texts in document order and then checks them one by one,
 * so after a failure the list can still hold texts that calcdef_attrs_free has to release. The
 * names point into the XML tree and are not owned, so a list must not outlive its document.
 * Numeric attributes are recognised by name through one table of bounds, with "number" of a flag
 * as the exception.
 */
#include "core/calcdef/calcdef_attrs.h"

#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

struct numeric_attr_bounds_t {
  const char* name;
  int64_t lowest;
  int64_t highest;
};

// Both ends of a range are allowed. The upper bound INT32_MAX lets handlers narrow a number to 32
// bits without loss, and -1 for "reg" and "bit" marks a segment that is not wired.
static const numeric_attr_bounds_t numeric_attrs[] = {
    {"arch_variant", 0, INT32_MAX}, {"index", 0, INT32_MAX},     {"flags", 0, INT32_MAX},
    {"base_addr", 0, INT32_MAX},    {"size", 0, INT32_MAX},      {"addr", 0, INT32_MAX},
    {"data", 0, 1023},              {"count", 0, INT32_MAX},     {"digits", 0, INT32_MAX},
    {"segments", 0, INT32_MAX},     {"digit", 0, INT32_MAX},     {"reg", -1, INT32_MAX},
    {"bit", -1, INT32_MAX},         {"value", 0, 1},             {"position", 0, INT32_MAX},
    {"scan_line", 0, 15},           {"user_keycode", -99, 99},   {"hw_keycode", 0, 255},
    {"as_flags", 0, 1},             {"number", 0, INT32_MAX},
};

// Bounds of a numeric attribute of this element, or none when the
// attribute is not a number there ("number" of a flag is a flag name).
static const numeric_attr_bounds_t* numeric_bounds(const char* element, const char* name) {
  if (!strcmp(name, "number") && !strcmp(element, "flag")) return nullptr;
  for (const numeric_attr_bounds_t& b : numeric_attrs) {
    if (!strcmp(name, b.name)) return &b;
  }
  return nullptr;
}

// Base 0 takes the base from the prefix: "0x1F" gives 31, "017" gives 15 and "17" gives 17.
static bool parse_int64(const char* text, int64_t* value) {
  if (!*text) return false;
  // strtoll sets errno on overflow but does not clear it on success, so a value left from an
  // earlier call would look like an overflow.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 0);
  // The whole text must be used up: "12x" stops at the x and is refused.
  if (errno == ERANGE || end == text || *end) return false;
  *value = v;
  return true;
}

static bool parse_freq(const char* text, double* value) {
  if (!*text) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (errno == ERANGE || end == text || *end || !std::isfinite(v)) return false;
  // Zero is refused, while exactly 100 MHz is still accepted.
  if (!(v > 0.0 && v <= 100000000.0)) return false;
  *value = v;
  return true;
}

// Check one attribute (value already fetched); false with the error set.
static bool check_attr(calcdef_t* calcdef, const char* element, calcdef_attr_t* a) {
  if (!strcmp(a->name, "freq")) {
    if (!parse_freq(a->value, &a->real)) {
      calcdef_set_error(calcdef, "clock frequency must be finite and between 0 and 100 MHz");
      return false;
    }
    return true;
  }
  const numeric_attr_bounds_t* b = numeric_bounds(element, a->name);
  // An attribute without bounds stays text: numeric remains false and number 0.
  if (!b) return true;
  int64_t v = 0;
  if (!parse_int64(a->value, &v) || v < b->lowest || v > b->highest) {
    calcdef_set_error(calcdef, "invalid numeric attribute '%s'", a->value);
    return false;
  }
  a->numeric = true;
  a->number = v;
  return true;
}

bool calcdef_attrs_read(calcdef_t* calcdef, xmlDoc* doc, xmlNode* node, calcdef_attrs_t* attrs) {
  attrs->count = 0;
  const char* element = (const char*)node->name;
  for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
    if (attrs->count == CALCDEF_MAX_ATTRIBUTES) {
      calcdef_set_error(calcdef, "too many element attributes");
      return false;
    }
    char* value = nullptr;
    // An empty attribute has no child nodes, so it becomes an owned empty string that can be freed
    // like the others. As a number it is then refused.
    if (attr->children) {
      value = (char*)xmlNodeListGetString(doc, attr->children, 1);
    } else {
      value = (char*)xmlStrdup((const xmlChar*)"");
    }
    if (!value) {
      calcdef_set_error(calcdef, "invalid attribute value");
      return false;
    }
    // The text enters the list before its check, so a refused value is still released with the
    // list.
    calcdef_attr_t* a = &attrs->list[attrs->count++];
    *a = calcdef_attr_t{(const char*)attr->name, value, false, 0, 0.0};
  }
  for (int i = 0; i < attrs->count; i++) {
    if (!check_attr(calcdef, element, &attrs->list[i])) return false;
  }
  return true;
}

void calcdef_attrs_free(calcdef_attrs_t* attrs) {
  for (int i = 0; i < attrs->count; i++) xmlFree(attrs->list[i].value);
  attrs->count = 0;
}

const calcdef_attr_t* calcdef_attr_find(const calcdef_attrs_t* attrs, const char* name) {
  for (int i = 0; i < attrs->count; i++) {
    if (!strcmp(attrs->list[i].name, name)) return &attrs->list[i];
  }
  return nullptr;
}
