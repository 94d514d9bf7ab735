/*
 * Reads and writes one card track as strict XML, using libxml2 for parsing and a temporary file
 * for saving. A read goes from path to bytes to parsed tree, then document_read checks the
 * structure while it fills the image. The image is zeroed before anything can fail and again after
 * a failed parse, so a half-read track never reaches the caller. The writer produces the same
 * layout that document_read accepts.
 */
#include "peripherals/cards/magcard_file.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/state/state_xml.h"
#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "peripherals/cards/hp65_card.h"

bool magcard_attr_equals(const _xmlNode* element, const char* name, const char* text) {
  xmlChar* v = xmlGetNoNsProp(element, (const xmlChar*)name);
  bool equal = v && !strcmp((const char*)v, text);
  xmlFree(v);
  return equal;
}

// One word's text: a whole hexadecimal number below 2^28.
static bool word_value(const xmlNode* element, uint32_t* out) {
  xmlChar* text = xmlNodeGetContent(element);
  if (!text) return false;
  const char* s = (const char*)text;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = strtoull(s, &end, 16);
  // Trailing characters and empty text are refused. "fffffff" passes, "10000000" is one too large,
  // and "-1" wraps to the largest value and fails the range test.
  bool ok = *s && end && *end == 0 && errno == 0 && v < 0x10000000ull;
  xmlFree(text);
  if (ok) *out = (uint32_t)v;
  return ok;
}

static bool document_read(xmlDoc* doc, bool protect, card_image_t* image, card_info_t* info) {
  // A document type declaration refuses the card, so no word can depend on entities declared in
  // it.
  if (doc->intSubset || doc->extSubset) return false;
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!is_element_named(root, "magcard") || !magcard_attr_equals(root, "version", "1.0") ||
      !magcard_attr_equals(root, "word-size", "28") || !magcard_attr_equals(root, "word-count", "34"))
    return false;
  image->write_protect = protect || magcard_attr_equals(root, "write-protect", "1") ? 1 : 0;
  int words = 0;
  for (const xmlNode* n = root->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (is_element_named(n, "word")) {
      // The count is tested before the store, so a surplus word ends the read instead of passing
      // the array's end.
      if (words == CARD_TRACK_WORDS || !word_value(n, &image->words[words])) return false;
      words++;
    } else if (is_element_named(n, "card-slot")) {
      card_info_t read;
      // A malformed description refuses the whole card, even when the caller wants no description.
      if (!card_state_read_info(n, &read)) return false;
      if (info) *info = read;
    } else {
      return false;
    }
  }
  return words == CARD_TRACK_WORDS;
}

bool magcard_read_memory(const char* data, size_t len, bool protect, card_image_t* image, card_info_t* info) {
  if (!image) return false;
  memset(image, 0, sizeof *image);
  // The size limit also keeps the cast of len to int below from overflowing.
  if (!data || len == 0 || len > MAGCARD_FILE_MAX) return false;
  xmlDoc* doc = xmlReadMemory(data, (int)len, "card.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return false;
  card_info_t read;
  memset(&read, 0, sizeof read);
  bool ok = document_read(doc, protect, image, info ? &read : nullptr);
  xmlFreeDoc(doc);
  if (!ok) memset(image, 0, sizeof *image);
  else if (info && read.side) *info = read;
  return ok;
}

bool magcard_read(const char* path, bool protect, card_image_t* image, card_info_t* info) {
  if (!path || !image) return false;
  memset(image, 0, sizeof *image);
  char* data = nullptr;
  size_t size = 0;
  if (file_read_all(path, MAGCARD_FILE_MAX, &data, &size) != FILE_READ_OK) return false;
  bool ok = magcard_read_memory(data, size, protect, image, info);
  free(data);
  return ok;
}

bool magcard_read_image(const char* path, bool protect, card_image_t* image) {
  return magcard_read(path, protect, image, nullptr);
}

bool magcard_write(const char* path, const card_image_t* image, const char* element) {
  if (!path || !*path || !image) return false;
  save_temp_t temp;
  if (!save_temp_open(&temp, path)) return false;
  bool ok = fprintf(temp.stream,
                    "<?xml version=\"1.0\"?>\n<magcard version=\"1.0\" word-size=\"28\" word-count=\"34\" "
                    "write-protect=\"%d\">\n",
                    image->write_protect ? 1 : 0) > 0;
  // The mask keeps the low 28 bits, so each word is seven digits and within the reader's limit:
  // f0000001 is written as 0000001.
  for (int i = 0; ok && i < CARD_TRACK_WORDS; i++) ok = fprintf(temp.stream, "  <word>%07x</word>\n", image->words[i] & 0xFFFFFFFu) > 0;
  // element goes out verbatim, so it must already be well-formed, escaped XML.
  if (ok && element) ok = fprintf(temp.stream, "  %s\n", element) > 0;
  if (ok) ok = fputs("</magcard>\n", temp.stream) >= 0;
  return save_temp_commit(&temp, path, ok);
}

bool magcard_write_image(const char* path, const card_image_t* image) { return magcard_write(path, image, nullptr); }

void magcard_probe_protect(const char* path, int kind, int* out) {
  if (kind == 1) {
    card_image_t image;
    if (magcard_read_image(path, false, &image)) *out = image.write_protect;
    return;
  }
  card_info_t info;
  memset(&info, 0, sizeof info);
  info.side = 1;
  // Side 1 tests bit 0 and side 2 bit 1: clipped 2 on side 2 gives (2 >> 1) & 1 = 1.
  if (hp65_card_read_label(path, &info)) *out = (info.clipped >> (info.side - 1)) & 1;
}
