/*
 * Loads a card library manifest from XML into an array of entries and finds the card files that
 * belong to it. Loading is all or nothing: the file is read into memory and parsed, each card is
 * checked and copied into its entry, and the first violation discards the whole collection. The
 * collection owns both the XML tree and the entries until card_collection_free, and later queries
 * read from them. Card files are looked up beside the manifest, through the prefix taken from its
 * path, and are not touched while loading.
 */
#include "peripherals/cards/card_collection.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/state/state_xml.h"
#include "core/util/file_read.h"
#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "peripherals/cards/card_text.h"

// The text limit includes the terminator, so a step count has at most 15 digits, leading zeros
// included.
enum { STEPS_TEXT_MAX = 16, HP65_STEPS_MAX = 100, HP67_STEPS_MAX = 224 };

// The element's content when it is only text and CDATA shorter than cap.
static bool content_read(const xmlNode* element, char* dest, size_t cap) {
  size_t n = 0;
  dest[0] = 0;
  for (const xmlNode* c = element->children; c; c = c->next) {
    // A child element or even an XML comment inside the text makes the field invalid.
    if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) return false;
    size_t len = c->content ? strlen((const char*)c->content) : 0;
    // Equality fails too, which keeps one byte for the terminator.
    if (n + len >= cap) return false;
    memcpy(dest + n, c->content, len);
    n += len;
    dest[n] = 0;
  }
  return utf8_text_valid(dest, cap, false);
}

// present tells a missing attribute from one with another value, so that callers can allow the
// first and reject the second.
static bool attr_is(const xmlNode* node, const char* name, const char* value, bool* present) {
  xmlChar* v = xmlGetNoNsProp(node, (const xmlChar*)name);
  *present = v != nullptr;
  bool equal = v && strcmp((const char*)v, value) == 0;
  xmlFree(v);
  return equal;
}

// Accepts a bare name only, so that prefix plus name can't lead out of the manifest's directory or
// to another drive.
static bool file_name_valid(const char* name) {
  return name[0] && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strpbrk(name, "/\\:");
}

// The first pac with this id decides. Without such a pac or without a name, dest is the empty
// string.
void card_pac_name(_xmlDoc* tree, const char* pac, char dest[160]) {
  dest[0] = 0;
  xmlNode* root = tree ? xmlDocGetRootElement(tree) : nullptr;
  for (xmlNode* n = root ? root->children : nullptr; n; n = n->next) {
    char id[32];
    if (!is_element_named(n, "pac") || !fetch_attr(n, "id", id, sizeof id) || strcmp(id, pac) != 0) continue;
    xmlChar* name = xmlGetNoNsProp(n, (const xmlChar*)"name");
    if (name) {
      // At most 159 bytes, leaving room for the terminator. If a two-byte character starts at byte
      // 158, the byte at 159 is its second half and the cut moves back to 158.
      size_t len = strnlen((const char*)name, 159);
      // Cut at a character boundary so that the text stays UTF-8.
      while (len > 0 && len < strlen((const char*)name) && (name[len] & 0xC0) == 0x80) len--;
      memcpy(dest, name, len);
      dest[len] = 0;
    }
    xmlFree(name);
    return;
  }
}

static bool pac_declared(const xmlNode* root, const char* pac) {
  for (const xmlNode* n = root->children; n; n = n->next) {
    char id[32];
    if (is_element_named(n, "pac") && fetch_attr(n, "id", id, sizeof id) && strcmp(id, pac) == 0) return true;
  }
  return false;
}

// One bit for each child element already read, so that a repeated one is noticed even if the first
// was empty.
enum {
  SEEN_PAC = 1 << 0,
  SEEN_ID = 1 << 1,
  SEEN_NAME = 1 << 2,
  SEEN_FIRST_TRACK = 1 << 3,
  SEEN_TITLE = 1 << 4,
  SEEN_FILE = 1 << 5,
  SEEN_PROVENANCE = 1 << 6,
  SEEN_STEPS = 1 << 7,
  SEEN_LABEL = 1 << 8  // five bits, one per key
};

// Stores one child element in the entry. Unknown, repeated or malformed elements return false,
// which makes the whole manifest fail.
static bool card_child_read(const xmlNode* c, card_library_entry_t* e, unsigned* seen) {
  struct field_t {
    const char* name;
    char* dest;
    size_t cap;
    unsigned bit;
  } fields[] = {{"pac", e->pac, sizeof e->pac, SEEN_PAC},
                {"id", e->id, sizeof e->id, SEEN_ID},
                {"name", e->name, sizeof e->name, SEEN_NAME},
                {"first-track", e->first_track, sizeof e->first_track, SEEN_FIRST_TRACK},
                {"title", e->title, sizeof e->title, SEEN_TITLE},
                {"file", e->file, sizeof e->file, SEEN_FILE},
                {"provenance", e->provenance, sizeof e->provenance, SEEN_PROVENANCE}};
  for (const field_t& f : fields) {
    if (!is_element_named(c, f.name)) continue;
    if (*seen & f.bit) return false;
    *seen |= f.bit;
    return content_read(c, f.dest, f.cap);
  }
  if (is_element_named(c, "steps")) {
    char text[STEPS_TEXT_MAX];
    if ((*seen & SEEN_STEPS) || !content_read(c, text, sizeof text) || !text[0]) return false;
    *seen |= SEEN_STEPS;
    unsigned v = 0;
    for (const char* p = text; *p; p++) {
      if (*p < '0' || *p > '9') return false;
      v = v * 10 + (unsigned)(*p - '0');
      // Checked after each digit, so v never gets past 2249 and can't overflow.
      if (v > HP67_STEPS_MAX) return false;
    }
    e->steps = v;
    return true;
  }
  if (is_element_named(c, "label")) {
    char key[4];
    // The key must be exactly one letter; "AB" fails on key[1].
    if (!fetch_attr(c, "key", key, sizeof key) || key[0] < 'A' || key[0] > 'E' || key[1]) return false;
    // A uses bit 8 and E bit 12.
    unsigned bit = SEEN_LABEL << (key[0] - 'A');
    if (*seen & bit) return false;
    *seen |= bit;
    return content_read(c, e->labels[key[0] - 'A'], sizeof e->labels[0]);
  }
  return false;
}

// The kind is settled first because angle and start are allowed on HP-65 cards only. A missing
// attribute is fine, but one with any other value rejects the card.
static bool card_read(const xmlNode* root, const xmlNode* card, card_library_entry_t* e) {
  memset(e, 0, sizeof *e);
  bool present = false;
  if (attr_is(card, "kind", "hp67-xml", &present)) e->kind = CARD_KIND_HP67;
  else if (present && !attr_is(card, "kind", "hp65-prog", &present)) return false;
  e->angle_rad = attr_is(card, "angle", "rad", &present);
  if (present && (!e->angle_rad || e->kind != CARD_KIND_HP65)) return false;
  e->start_resume = attr_is(card, "start", "resume", &present);
  if (present && (!e->start_resume || e->kind != CARD_KIND_HP65)) return false;
  unsigned seen = 0;
  for (const xmlNode* c = card->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && !card_child_read(c, e, &seen)) return false;
  // name, first-track, steps and the labels may be missing; these five may not be missing or
  // empty.
  if (!e->pac[0] || !e->id[0] || !e->title[0] || !e->file[0] || !e->provenance[0]) return false;
  // The steps element itself accepts up to 224; the lower limit of 100 for the HP-65 is applied
  // here.
  if (!file_name_valid(e->file) || (e->kind == CARD_KIND_HP65 && e->steps > HP65_STEPS_MAX)) return false;
  // The pac may be declared before or after the card, since the whole root is searched.
  return pac_declared(root, e->pac);
}

// Keeps everything up to the last separator: "cards/manifest.xml" gives "cards/", "c:manifest.xml"
// gives "c:" and "manifest.xml" gives "./".
static void prefix_of(const char* path, char* prefix, size_t cap) {
  const char* sep = nullptr;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') sep = p;
  if (sep) snprintf(prefix, cap, "%.*s", (int)(sep - path + 1), path);
  else if (((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':') snprintf(prefix, cap, "%.2s", path);
  else snprintf(prefix, cap, "./");
}

// A collection without cards needs one pac with a usable id.
static bool has_usable_pac(const xmlNode* root) {
  for (const xmlNode* n = root->children; n; n = n->next) {
    if (!is_element_named(n, "pac")) continue;
    xmlChar* id = xmlGetNoNsProp(n, (const xmlChar*)"id");
    bool usable = id && utf8_text_valid((const char*)id, 32, true);
    xmlFree(id);
    if (usable) return true;
  }
  return false;
}

static bool collection_read(xmlDoc* doc, card_collection_t* coll) {
  xmlNode* root = xmlDocGetRootElement(doc);
  bool present = false;
  // A document with a DTD is refused, so a manifest can't declare entities of its own.
  if (doc->intSubset || doc->extSubset || !is_element_named(root, "library") ||
      !attr_is(root, "version", "1", &present))
    return false;
  int cards = 0;
  for (const xmlNode* n = root->children; n; n = n->next) cards += is_element_named(n, "card");
  if (cards > CARD_COLLECTION_CARDS_MAX) return false;
  // At least one element is allocated, so that null means out of memory and not an empty
  // collection.
  coll->cards = (card_library_entry_t*)calloc(cards ? (size_t)cards : 1, sizeof(card_library_entry_t));
  if (!coll->cards) return false;
  for (const xmlNode* n = root->children; n; n = n->next) {
    // Text and comments between the elements are skipped; an element other than pac, source or
    // card fails the load.
    if (n->type != XML_ELEMENT_NODE || is_element_named(n, "pac") || is_element_named(n, "source")) continue;
    if (!is_element_named(n, "card") || coll->count >= cards) return false;
    card_library_entry_t e;
    if (!card_read(root, n, &e)) return false;
    // An id has to be unique within its pac only; two pacs may use the same one.
    for (int i = 0; i < coll->count; i++)
      if (!strcmp(coll->cards[i].pac, e.pac) && !strcmp(coll->cards[i].id, e.id)) return false;
    // Filled in after card_read, which clears the entry.
    card_pac_name(doc, e.pac, e.pac_name);
    coll->cards[coll->count++] = e;
  }
  return coll->count > 0 || has_usable_pac(root);
}

card_collection_t* card_collection_load_memory(const char* data, size_t len, const char* manifest_path) {
  if (!data || len == 0 || len > CARD_MANIFEST_MAX || !manifest_path) return nullptr;
  card_collection_t* coll = (card_collection_t*)calloc(1, sizeof(card_collection_t));
  if (!coll) return nullptr;
  // The tree stays with the collection because card_collection_is_user reads its root later.
  coll->tree =
      xmlReadMemory(data, (int)len, "manifest.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!coll->tree || !collection_read(coll->tree, coll)) {
    // The collection was zeroed, so this also frees one that is only partly built.
    card_collection_free(coll);
    return nullptr;
  }
  prefix_of(manifest_path, coll->prefix, sizeof coll->prefix);
  return coll;
}

card_collection_t* card_collection_load(const char* manifest_path) {
  char* data = nullptr;
  size_t size = 0;
  if (!manifest_path || !is_regular_file(manifest_path) ||
      file_read_all(manifest_path, CARD_MANIFEST_MAX, &data, &size) != FILE_READ_OK)
    return nullptr;
  card_collection_t* coll = card_collection_load_memory(data, size, manifest_path);
  // The parsed tree doesn't refer to the buffer, so it can go whether or not loading succeeded.
  free(data);
  return coll;
}

void card_collection_free(card_collection_t* collection) {
  if (!collection) return;
  if (collection->tree) xmlFreeDoc(collection->tree);
  free(collection->cards);
  free(collection);
}

// The pointer belongs to the collection and is valid until card_collection_free; an index out of
// range gives null.
const card_library_entry_t* card_collection_entry(const card_collection_t* collection, int index) {
  if (!collection || index < 0 || index >= collection->count) return nullptr;
  return &collection->cards[index];
}

bool card_collection_is_user(const card_collection_t* collection) {
  xmlNode* root = collection && collection->tree ? xmlDocGetRootElement(collection->tree) : nullptr;
  bool present = false;
  return root && attr_is(root, "media", "user", &present);
}

bool card_entry_path(const card_collection_t* collection, int index, char* dest, size_t cap) {
  const card_library_entry_t* e = card_collection_entry(collection, index);
  if (!e || !dest || cap == 0 || !e->file[0] || strpbrk(e->file, "/\\")) return false;
  int n = snprintf(dest, cap, "%s%s", collection->prefix, e->file);
  // A path that was cut to fit cap counts as a failure. dest may already hold text when false is
  // returned.
  if (n < 0 || (size_t)n >= cap || !is_regular_file(dest)) return false;
  // Opened and closed again just to find out whether the file can be read.
  FILE* f = platform_file_open_read(dest);
  if (!f) return false;
  fclose(f);
  return true;
}
