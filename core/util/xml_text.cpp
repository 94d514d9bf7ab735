/*
 * Joins an element's direct text and CDATA children into the caller's buffer, all or nothing.
 */
#include "core/util/xml_text.h"

#include <libxml/tree.h>

#include <cstring>

bool xml_node_text_copy(const _xmlNode* node, char* dst, size_t cap) {
  if (!node || !dst || cap == 0) return false;
  size_t used = 0;
  for (const xmlNode* c = node->children; c; c = c->next) {
    size_t n = c->content ? strlen((const char*)c->content) : 0;
    // With cap 4, "abc" fits but "abcd" fails, leaving dst empty.
    if ((c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) || used + n >= cap) {
      dst[0] = 0;
      return false;
    }
    memcpy(dst + used, c->content, n);
    used += n;
  }
  dst[used] = 0;
  return true;
}
