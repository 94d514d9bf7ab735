#include "peripherals/cards/hp65_card.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

#include "core/state/state_xml.h"
#include "core/util/file_read.h"

static const char protect_line[] = "PROTECT\n";
static const char label_line[] = "CARD VL-LABEL";

bool hp65_card_text_valid(const char* text) {
  if (!text) return false;
  if (!strncmp(text, protect_line, sizeof protect_line - 1)) text += sizeof protect_line - 1;
  uint8_t codes[HP65_CARD_STEPS];
  int count = 0;
  return parse_card_listing(text, codes, &count, CARD_LISTING_STRICT);
}

// The label element after the label line: a card-slot element, no document type.
static bool label_element_read(const char* data, size_t len, card_info_t* info) {
  if (len >= HP65_CARD_LABEL_MAX) return false;
  xmlDoc* doc = xmlReadMemory(data, (int)len, "label.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return false;
  xmlNode* root = xmlDocGetRootElement(doc);
  card_info_t read;
  bool ok = !doc->intSubset && !doc->extSubset && is_element_named(root, "card-slot") && card_state_read_info(root, &read);
  xmlFreeDoc(doc);
  if (ok) *info = read;
  return ok;
}

bool hp65_card_read_label_memory(const char* data, size_t len, card_info_t* info) {
  if (!data || !info) return false;
  const size_t label = sizeof label_line - 1;
  for (size_t pos = 0; pos < len;) {
    const char* nl = (const char*)memchr(data + pos, '\n', len - pos);
    size_t line = nl ? (size_t)(nl - (data + pos)) + 1 : len - pos;
    const char* s = data + pos;
    bool is_label = (line == label + 1 || (line == label + 2 && s[label] == '\r')) && !memcmp(s, label_line, label) && nl;
    pos += line;
    if (is_label) return label_element_read(data + pos, len - pos, info);
    if (pos > HP65_CARD_TEXT_MAX) return false;
  }
  return true;
}

bool hp65_card_read_label(const char* path, card_info_t* info) {
  char* data = nullptr;
  size_t size = 0;
  // The label line starts within the first 64 KiB and its element is shorter than 8 KiB.
  file_read_status_t st = file_read_all(path, HP65_CARD_TEXT_MAX + 256 + HP65_CARD_LABEL_MAX, &data, &size);
  if (st != FILE_READ_OK) return false;
  bool ok = hp65_card_read_label_memory(data, size, info);
  free(data);
  return ok;
}
