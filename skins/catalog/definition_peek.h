// The platform of a calculator definition, read from its root element only.
#pragma once
#include <cstddef>

// out becomes the root "calcdef" element's "platform" attribute, else its
// "arch" attribute, first letter upper case; "" when the file cannot be
// read, the root is another element, neither attribute is there, the text
// does not fit, or the file has a document type declaration.
void definition_platform_peek(const char* definition_path, char* out, size_t cap);
