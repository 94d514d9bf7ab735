// Text of an XML element (libxml2 tree).
#pragma once
#include <cstddef>

struct _xmlNode;

// Copies the element's text when all its children are text or CDATA and the
// text fits in cap bytes with its terminator; false otherwise.
bool xml_node_text_copy(const _xmlNode* node, char* dst, size_t cap);
