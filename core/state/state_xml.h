// Attribute readers for the XML files of calculator state (libxml2 tree).
#pragma once
#include <cstddef>
#include <cstdint>

struct _xmlNode;

// The attribute as an unsigned number in base 10 or 16; an absent attribute
// gives 0 and `absent`; empty text, other characters or more than 64 bits give false.
bool xml_attr_number(const _xmlNode* node, const char* name, int base, uint64_t* value, bool absent);
// Copies the attribute when it exists, fits with its NUL and is valid XML text.
bool fetch_attr(const _xmlNode* node, const char* name, char* buf, size_t size);
// A one-character attribute "0" up to the highest digit; -1 otherwise.
int digit_attr(const _xmlNode* node, const char* name, int highest);
bool is_element_named(const _xmlNode* node, const char* name);
// A whole signed decimal number text, at most 19 digits.
bool xml_attr_signed(const _xmlNode* node, const char* name, int64_t* value);
