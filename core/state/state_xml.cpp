/*
 * Turns the attribute text of libxml2 nodes into numbers, single digits and checked strings. The
 * attribute readers fetch through attr_text, which hands out a copy they must free, and then
 * accept or refuse the text as a whole; none of them trims spaces.
 */
#include "core/state/state_xml.h"

#include <libxml/tree.h>

#include <cstring>

#include "core/state/state_text_writer.h"

// On false there is nothing to free; on true the caller owns the copy and releases it with
// xmlFree.
static bool attr_text(const _xmlNode* node, const char* name, const char** text, xmlChar** owned) {
  *owned = node ? xmlGetNoNsProp(node, (const xmlChar*)name) : nullptr;
  *text = (const char*)*owned;
  return *owned != nullptr;
}

bool xml_attr_number(const _xmlNode* node, const char* name, int base, uint64_t* value, bool absent) {
  const char* s;
  xmlChar* owned;
  *value = 0;
  if (!attr_text(node, name, &s, &owned)) return absent;
  bool ok = *s != 0;
  uint64_t v = 0;
  for (const char* p = s; ok && *p; p++) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else {
      ok = false;
      break;
    }
    // Tested before multiplying, so v cannot wrap: in base 16 with v at 0x1000000000000000, a
    // further 0 meets the limit 0x0fffffffffffffff and is refused.
    if (v > (UINT64_MAX - (uint64_t)d) / (uint64_t)base) ok = false;
    else v = v * (uint64_t)base + (uint64_t)d;
  }
  xmlFree(owned);
  if (ok) *value = v;
  return ok;
}

bool xml_attr_signed(const _xmlNode* node, const char* name, int64_t* value) {
  const char* s;
  xmlChar* owned;
  if (!attr_text(node, name, &s, &owned)) return false;
  const char* p = s;
  bool negative = *p == '-';
  if (negative) p++;
  size_t n = strlen(p);
  // Eighteen digits stay below INT64_MAX, so the loop needs no overflow test; a lone minus sign
  // leaves no digits and is refused.
  bool ok = n >= 1 && n <= 18;
  int64_t v = 0;
  for (size_t i = 0; ok && i < n; i++) {
    if (p[i] < '0' || p[i] > '9') ok = false;
    else v = v * 10 + (p[i] - '0');
  }
  xmlFree(owned);
  if (ok) *value = negative ? -v : v;
  return ok;
}

bool fetch_attr(const _xmlNode* node, const char* name, char* buf, size_t size) {
  const char* s;
  xmlChar* owned;
  if (!attr_text(node, name, &s, &owned)) return false;
  size_t n = strlen(s);
  bool ok = n < size && xml_text_valid(s);
  if (ok) memcpy(buf, s, n + 1);
  xmlFree(owned);
  return ok;
}

int digit_attr(const _xmlNode* node, const char* name, int highest) {
  const char* s;
  xmlChar* owned;
  if (!attr_text(node, name, &s, &owned)) return -1;
  int v = (s[0] >= '0' && s[0] <= '0' + highest && s[1] == 0) ? s[0] - '0' : -1;
  xmlFree(owned);
  return v;
}

// The type is tested as well because libxml2 gives text nodes the name "text".
bool is_element_named(const _xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->name && !strcmp((const char*)node->name, name);
}
