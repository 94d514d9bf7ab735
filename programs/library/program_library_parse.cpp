// The strict reader of library.xml: every element, attribute and value is
// checked, and any fault leaves the whole catalogue absent.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/util/device_name.h"
#include "core/util/file_read.h"
#include "programs/library/program_library.h"

namespace {

// An array, not a pointer, so that sizeof gives its length: 20 with the terminator, 19 characters
// of text.
const char AS_PRINTED_SUFFIX[] = " (as printed by HP)";

// One attribute an element may carry: where it goes and how long it may be
// (the capacity counts the terminator, so the text stays below it).
struct attr_slot_t {
  const char* name;
  // Points into the record being filled or a local buffer of the caller; the slot owns nothing.
  char* dest;
  size_t cap;
  bool required;
  bool non_empty;
  // Set by read_attrs. It tells an absent attribute from an empty one, which the cleared text
  // alone cannot do.
  bool present;
};

bool is_blank_text(const xmlNode* n) {
  // CDATA is a different node type, so even a blank CDATA section is not ignorable.
  if (n->type != XML_TEXT_NODE) return false;
  for (const xmlChar* p = n->content; p && *p; p++)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  return true;
}

// Comments and white space between elements carry nothing.
bool is_ignorable(const xmlNode* n) { return n->type == XML_COMMENT_NODE || is_blank_text(n); }

// An element of the format's own vocabulary: the name, no namespace and no
// namespace declarations.
bool is_plain_element(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && !n->ns && !n->nsDef && n->name && strcmp((const char*)n->name, name) == 0;
}

// Fills the slots from the element's attributes; false for an attribute
// outside the list, a namespaced one, a text at or over its length, or a
// required one missing or empty.
bool read_attrs(const xmlNode* element, attr_slot_t* slots, size_t count) {
  // Clearing every destination first makes absent attributes read as empty strings and lets
  // callers pass uninitialised buffers.
  for (size_t i = 0; i < count; i++) {
    slots[i].present = false;
    slots[i].dest[0] = 0;
  }
  for (const xmlAttr* a = element->properties; a; a = a->next) {
    if (a->ns || !a->name || strlen((const char*)a->name) > PROGRAM_LIBRARY_ATTR_NAME_MAX) return false;
    attr_slot_t* slot = nullptr;
    for (size_t i = 0; i < count && !slot; i++)
      if (strcmp((const char*)a->name, slots[i].name) == 0) slot = &slots[i];
    // An unknown name is a fault, not something to skip, so a new attribute in the catalogue needs
    // a slot here before it can be read.
    if (!slot || slot->present) return false;
    slot->present = true;
    size_t used = 0;
    // The value may be spread over several text nodes, which are joined. Any other node, such as
    // an entity reference left unexpanded, is refused.
    for (const xmlNode* c = a->children; c; c = c->next) {
      if (c->type != XML_TEXT_NODE) return false;
      size_t n = c->content ? strlen((const char*)c->content) : 0;
      // Leaves one byte for the terminator: with a capacity of 4, "abc" passes and "abcd" fails.
      if (used + n >= slot->cap) return false;
      memcpy(slot->dest + used, c->content, n);
      used += n;
    }
    slot->dest[used] = 0;
  }
  // Can only run after the whole attribute list has been read, since attributes may come in any
  // order.
  for (size_t i = 0; i < count; i++) {
    if (slots[i].required && !slots[i].present) return false;
    if (slots[i].non_empty && !slots[i].dest[0]) return false;
  }
  return true;
}

bool all_digits(const char* s) {
  // An empty text is not a number, so an attribute given as "" fails where digits are expected.
  if (!*s) return false;
  for (; *s; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A relative path of non-empty components joined by '/', none of them "."
// or "..", nor a name that Windows opens as a device, with no '\', ':' or
// control characters.
bool file_path_valid(const char* file) {
  if (!file[0] || file[0] == '/') return false;
  const char* start = file;
  // The terminator is handled like a separator, so the last component gets the same checks as the
  // others. "a//b" and "a/" both fail because a component of length 0 turns up.
  for (const char* p = file;; p++) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not taken for control
    // characters where char is signed.
    unsigned char c = (unsigned char)*p;
    if (c == '/' || c == 0) {
      size_t len = (size_t)(p - start);
      if (len == 0 || (len == 1 && start[0] == '.') || (len == 2 && start[0] == '.' && start[1] == '.')) return false;
      char component[sizeof(library_program_t::file)];
      if (len >= sizeof component) return false;
      memcpy(component, start, len);
      component[len] = 0;
      // Tested for each component, folders included, not just for the file name at the end.
      if (device_name_is_reserved(component)) return false;
      if (c == 0) return true;
      start = p + 1;
    } else if (c == '\\' || c == ':' || c < 0x20 || c == 0x7F) {
      return false;
    }
  }
}

bool sha256_valid(const char* s) {
  size_t n = 0;
  for (; s[n]; n++)
    if (!strchr("0123456789abcdef", s[n])) return false;
  return n == 64;
}

bool rev_valid(const char* s) {
  size_t n = 0;
  for (; s[n]; n++)
    if (!is_alnum(s[n])) return false;
  return n >= 1 && n <= 3;
}

bool read_book(const xmlNode* element, library_book_t* b) {
  // The slots point straight into the record, so read_attrs fills it in place; a failed read
  // leaves it partly filled and the caller must discard it.
  attr_slot_t slots[] = {
      {"id", b->id, sizeof b->id, true, true, false},
      {"title", b->title, sizeof b->title, true, true, false},
      {"part", b->part, sizeof b->part, false, false, false},
      {"edition", b->edition, sizeof b->edition, false, false, false},
      {"credit", b->credit, sizeof b->credit, false, false, false},
      {"source", b->source, sizeof b->source, false, false, false},
  };
  return read_attrs(element, slots, sizeof slots / sizeof slots[0]);
}

// The one optional note: text and CDATA only, 1 to 4095 bytes.
bool read_note(const xmlNode* element, std::string* note) {
  if (element->properties) return false;
  std::string text;
  for (const xmlNode* c = element->children; c; c = c->next) {
    if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) return false;
    size_t n = c->content ? strlen((const char*)c->content) : 0;
    // Checked before appending, over the sum of all nodes, so a note of exactly 4095 bytes still
    // passes.
    if (text.size() + n > PROGRAM_LIBRARY_NOTE_MAX) return false;
    text.append((const char*)c->content, n);
  }
  // Refusing an empty note keeps the record's meaning clear: an empty string there can only mean
  // that no note was given.
  if (text.empty()) return false;
  *note = std::move(text);
  return true;
}

// The attributes of a program, in the order of its slots.
enum {
  // These values index the slots array in read_program, so the names here and the initialisers
  // there must stay in the same order.
  P_MODEL,
  P_TITLE,
  P_FILE,
  P_SHA256,
  P_PAGE,
  P_REV,
  P_FORMAT,
  P_SIZE,
  P_MODULES,
  P_BYTES,
  P_STEPS,
  P_NAME,
  P_COUNT
};

// The rules that tie format, model and the optional figures together.
bool program_fields_consistent(library_program_t* p, const attr_slot_t* slots, const char* bytes, const char* steps) {
  // Tests the text, not the presence, so format="" also means a listing. The word and its
  // terminator fill the 8-byte field exactly.
  if (!p->format[0]) strcpy(p->format, "listing");
  bool hp41 = program_format_is_hp41(p->format), hp75 = program_format_is_hp75(p->format);
  bool listing = strcmp(p->format, "listing") == 0;
  if (!hp41 && !hp75 && !listing) return false;
  // Works in both directions: an HP-75 format needs model "75c", and model "75c" needs an HP-75
  // format.
  if (hp75 != (strcmp(p->model, "75c") == 0)) return false;
  // The name must be present for HP-75 formats and absent for the others.
  if (slots[P_NAME].present != hp75) return false;
  if ((slots[P_SIZE].present || slots[P_MODULES].present) && !hp41) return false;
  if (slots[P_SIZE].present && !all_digits(p->size)) return false;
  if (slots[P_BYTES].present) {
    // A byte count goes with "hp41", "raw" and "hp75raw"; a step count, further down, with
    // "listing" and "hp75". No format may have both.
    if (!all_digits(bytes) || !(hp41 || program_format_is_hp75_file(p->format))) return false;
    // The 8-byte buffer holds at most 7 digits, so 9999999 is the largest figure and atoi cannot
    // overflow. A written "0" ends up the same as an absent figure.
    p->bytes = atoi(bytes);
  }
  if (slots[P_STEPS].present) {
    if (!all_digits(steps) || !(listing || strcmp(p->format, "hp75") == 0)) return false;
    p->steps = atoi(steps);
  }
  return true;
}

bool read_program(const xmlNode* element, int book, library_program_t* p) {
  // The record must arrive zeroed, because as_printed is only ever set to true here and an absent
  // figure leaves its field alone.
  p->book = book;
  // The figures are held as text until program_fields_consistent has checked them against the
  // format and converted them.
  char bytes[8], steps[8];
  attr_slot_t slots[P_COUNT] = {
      {"model", p->model, sizeof p->model, true, true, false},
      {"title", p->title, sizeof p->title, true, true, false},
      {"file", p->file, sizeof p->file, true, false, false},
      {"sha256", p->sha256, sizeof p->sha256, true, false, false},
      {"page", p->page, sizeof p->page, false, false, false},
      {"rev", p->rev, sizeof p->rev, false, false, false},
      {"format", p->format, sizeof p->format, false, false, false},
      {"size", p->size, sizeof p->size, false, false, false},
      {"modules", p->modules, sizeof p->modules, false, false, false},
      {"bytes", bytes, sizeof bytes, false, false, false},
      {"steps", steps, sizeof steps, false, false, false},
      {"name", p->name, sizeof p->name, false, false, false},
  };
  if (!read_attrs(element, slots, P_COUNT)) return false;
  if (!file_path_valid(p->file) || !sha256_valid(p->sha256)) return false;
  // Goes by presence, so rev="" is a fault while leaving the attribute out is not.
  if (slots[P_REV].present && !rev_valid(p->rev)) return false;
  if (!program_fields_consistent(p, slots, bytes, steps)) return false;
  // "Loan (as printed by HP)" has 23 characters, so the title is cut at 23 - 19 = 4 to "Loan" and
  // the flag is set. A title that is nothing but the suffix is refused, as it would become empty.
  size_t title_len = strlen(p->title), suffix_len = sizeof AS_PRINTED_SUFFIX - 1;
  if (title_len >= suffix_len && strcmp(p->title + title_len - suffix_len, AS_PRINTED_SUFFIX) == 0) {
    if (title_len == suffix_len) return false;
    p->title[title_len - suffix_len] = 0;
    p->as_printed = true;
  }
  bool have_note = false;
  for (const xmlNode* c = element->children; c; c = c->next) {
    if (is_ignorable(c)) continue;
    if (!is_plain_element(c, "note") || have_note || !read_note(c, &p->note)) return false;
    have_note = true;
  }
  return true;
}

bool read_catalogue(const xmlDoc* doc, program_library_t* library) {
  // A document type declaration of any kind is refused, so a catalogue cannot bring entity
  // definitions of its own.
  if (doc->intSubset || doc->extSubset) return false;
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || !is_plain_element(root, "program-library")) return false;
  char version[8];
  attr_slot_t root_slots[] = {{"version", version, sizeof version, true, false, false}};
  // Compared as text, so "1.0" or "01" is refused as well.
  if (!read_attrs(root, root_slots, 1) || strcmp(version, "1") != 0) return false;
  for (const xmlNode* n = root->children; n; n = n->next) {
    if (is_ignorable(n)) continue;
    // The limit is tested before adding: book 256 is accepted, book 257 makes the catalogue fail.
    if (!is_plain_element(n, "book") || library->books.size() >= PROGRAM_LIBRARY_BOOKS_MAX) return false;
    library_book_t book{};
    if (!read_book(n, &book)) return false;
    library->books.push_back(book);
    int index = (int)library->books.size() - 1;
    for (const xmlNode* c = n->children; c; c = c->next) {
      if (is_ignorable(c)) continue;
      if (!is_plain_element(c, "program") || library->programs.size() >= PROGRAM_LIBRARY_PROGRAMS_MAX) return false;
      // The record is created zeroed inside the vector and filled there. A failed read leaves it
      // half done, which is harmless only because the caller then deletes the whole library.
      library->programs.emplace_back();
      if (!read_program(c, index, &library->programs.back())) return false;
    }
  }
  return true;
}

// The path through its last '/' or '\'; false when that does not fit.
bool folder_of(const char* path, char* folder, size_t cap) {
  // Starts at the beginning, so a path without separators gives an empty folder, while
  // "data/library.xml" gives "data/".
  const char* end = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') end = p + 1;
  size_t n = (size_t)(end - path);
  if (n >= cap) return false;
  memcpy(folder, path, n);
  folder[n] = 0;
  return true;
}

void ignore_generic(void*, const char*, ...) {}
void ignore_structured(void*, xmlError*) {}

// Parses without the network and without a word on any output: the
// parser's options silence its own reports, and this thread's handlers
// silence the ones raised outside a parser (encoding errors) while it runs.
xmlDoc* read_quietly(const char* data, size_t size) {
  // The current handlers and their contexts are saved first, so that other users of libxml2 on
  // this thread get their own reporting back after the parse.
  xmlGenericErrorFunc generic = xmlGenericError;
  void* generic_context = xmlGenericErrorContext;
  xmlStructuredErrorFunc structured = xmlStructuredError;
  void* structured_context = xmlStructuredErrorContext;
  xmlSetGenericErrorFunc(nullptr, ignore_generic);
  xmlSetStructuredErrorFunc(nullptr, ignore_structured);
  xmlDoc* doc =
      xmlReadMemory(data, (int)size, "library.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // There is no way out between setting the silent handlers and this point; an early return added
  // there would leave them in force.
  xmlSetGenericErrorFunc(generic_context, generic);
  xmlSetStructuredErrorFunc(structured_context, structured);
  return doc;
}

}  // namespace

program_library_t* program_library_parse_memory(const char* data, size_t size, const char* path) {
  // The limit is repeated here because this entry point can be called without going through
  // program_library_parse.
  if (!data || size == 0 || size > PROGRAM_LIBRARY_FILE_MAX || !path) return nullptr;
  xmlDoc* doc = read_quietly(data, size);
  if (!doc) return nullptr;
  program_library_t* library = new (std::nothrow) program_library_t();
  bool ok = false;
  if (library) {
    ok = read_catalogue(doc, library) && folder_of(path, library->folder, sizeof library->folder);
  }
  // The catalogue's texts have been copied into the library by now, so the document can go whether
  // or not the reading succeeded.
  xmlFreeDoc(doc);
  if (!ok) {
    // Also reached when the allocation failed; deleting a null pointer does nothing.
    delete library;
    return nullptr;
  }
  return library;
}

program_library_t* program_library_parse(const char* path) {
  if (!path) return nullptr;
  char* data = nullptr;
  size_t size = 0;
  if (file_read_all(path, PROGRAM_LIBRARY_FILE_MAX, &data, &size) != FILE_READ_OK) return nullptr;
  program_library_t* library = program_library_parse_memory(data, size, path);
  // The library keeps no pointer into the file's bytes, so the buffer is released whatever the
  // parse returned.
  free(data);
  return library;
}

// Matches the new in program_library_parse_memory, and null is allowed.
void program_library_free(program_library_t* library) { delete library; }
