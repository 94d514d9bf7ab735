// Magnetic card files: one track of an HP-67, HP-97 or HP-41 card as a small
// XML file ("magcard"), optionally with the card's description.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/cards/card_image.h"
#include "peripherals/cards/card_info.h"

struct _xmlNode;

enum { MAGCARD_FILE_MAX = 65536 };

// Fills the image (zeroed first, also on failure) and, when info is given and
// the file has a card-slot element, the description. protect forces write protection.
bool magcard_read(const char* path, bool protect, card_image_t* image, card_info_t* info);
bool magcard_read_image(const char* path, bool protect, card_image_t* image);
// The same from bytes in memory.
bool magcard_read_memory(const char* data, size_t len, bool protect, card_image_t* image, card_info_t* info);
// Writes through a temporary file; element is a card-slot element line or none.
bool magcard_write(const char* path, const card_image_t* image, const char* element);
bool magcard_write_image(const char* path, const card_image_t* image);
// The element's attribute is present and equal to the text, byte for byte.
bool magcard_attr_equals(const _xmlNode* element, const char* name, const char* text);
// The write protection of a library card's file into out: kind 1 (HP-67/97)
// from the magcard file, kind 0 (HP-65) from the clipped bit of its label's
// side. out keeps its value when the file does not read.
void magcard_probe_protect(const char* path, int kind, int* out);
