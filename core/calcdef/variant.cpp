/*
 * Finds the firmware variants of a calculator definition by file name. The path is reduced to its
 * base name, which is looked up as a key in a fixed table of families; each key in that row is
 * then turned into a path in the same folder and tested for a readable file. Nothing is cached, so
 * each question about available variants looks at the disk again. A saved state file can also name
 * the variant to switch to, and that name goes through the same availability check.
 */
#include "core/calcdef/variant.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>

#include "core/util/file_read.h"
#include "core/util/platform_file.h"

struct variant_t {
  // The key is also the file's base name without .vcd. Null marks an unused place in a family's
  // row.
  const char* key;
  const char* label;
};

// The row number is the family number handed to callers. Keys must be unique in the whole table
// because the lookup stops at the first match, and they are compared exactly, including case.
// Places left out of a row are zeroed, which gives them a null key.
static const variant_t variant_table[VARIANT_FAMILIES][VARIANTS_PER_FAMILY] = {
    {{"01", "01 (original microcode)"}, {"01-patent", "01 (patent microcode)"}},
    {{"12c", "12C (original)"}, {"12c-improved", "12C improved (CLx backspace, 15C-style number entry)"}},
    {{"15c", "15C (original, 64 registers)"}, {"15c-ce", "15C CE (99 registers)"},
     {"15c-192", "15C CE 15.2 mode (195 registers)"}},
    {{"16c", "16C (original)"}, {"16c-extended", "16C Extended Memory"}, {"16c-plus", "16C+ (128-bit word size)"}},
    {{"21", "21 (original)"}, {"21-lp", "Panamatik LP"}},
    {{"22", "22 (original)"}, {"22-lp", "Panamatik LP"}},
    {{"25c", "25C (original)"}, {"25c-lp", "Panamatik LP"}},
    {{"27", "27 (original)"}, {"27-lp", "Panamatik LP"}},
    {{"29c", "29C (original)"}, {"29c-lp", "Panamatik LP"}},
    {{"25", "25 (original)"}, {"25-lp", "Panamatik LP"}},
    {{"31e", "31E (original)"}, {"31e-lp", "Panamatik LP"}},
    {{"32e", "32E (original)"}, {"32e-lp", "Panamatik LP"}},
    {{"33e", "33E (original)"}, {"33e-lp", "Panamatik LP"}},
    {{"33c", "33C (original)"}, {"33c-lp", "Panamatik LP"}},
    {{"34c", "34C (original)"}, {"34c-lp", "Panamatik LP"}},
    {{"37e", "37E (original)"}, {"37e-lp", "Panamatik LP"}},
    {{"38e", "38E (original)"}, {"38e-lp", "Panamatik LP"}},
    {{"38c", "38C (original)"}, {"38c-lp", "Panamatik LP"}},
    {{"35", "35 (later microcode)"}, {"35-early", "35 (early microcode)"}},
    {{"45", "45 (later microcode)"}, {"45-early", "45 (early microcode)"}},
};

// Both separators count on every platform, since a path saved on one system may be read on
// another. A path that ends in a separator gives an empty name.
static const char* path_file_part(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; p++) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  return base;
}

static bool ends_with_vcd(const char* s, size_t len) {
  if (len < 4) return false;
  const char* e = s + len - 4;
  // Setting bit 0x20 turns an ASCII capital into its small letter, so .VCD and .vcd both match.
  return e[0] == '.' && (e[1] | 0x20) == 'v' && (e[2] | 0x20) == 'c' && (e[3] | 0x20) == 'd';
}

// The buffer must hold VARIANT_NAME_SIZE bytes. Only a .vcd ending is removed: 15c.old.vcd gives
// 15c.old and 0, while 25c.state stays whole and gives 1.
int path_base_no_ext(const char* path, char* buffer) {
  const char* base = path_file_part(path);
  size_t len = strlen(base);
  // The cut comes before the test for .vcd, so in an overlong name the ending is looked for in the
  // shortened text.
  if (len > VARIANT_NAME_SIZE - 1) len = VARIANT_NAME_SIZE - 1;
  memcpy(buffer, base, len);
  buffer[len] = '\0';
  if (ends_with_vcd(buffer, len)) {
    buffer[len - 4] = '\0';
    return 0;
  }
  return strchr(buffer, '.') ? 1 : 0;
}

static int family_of_key(const char* key) {
  for (int f = 0; f < VARIANT_FAMILIES; f++) {
    for (const variant_t& v : variant_table[f]) {
      if (v.key && !strcmp(v.key, key)) return f;
    }
  }
  return -1;
}

int variant_family_of_path(const char* definition_path) {
  if (!definition_path) return -1;
  char base[VARIANT_NAME_SIZE];
  path_base_no_ext(definition_path, base);
  return family_of_key(base);
}

bool variant_path_of(const char* definition_path, const char* key, char* buffer, size_t size) {
  // The folder part includes its separator: ab/12c.vcd gives 3, so the key follows directly after
  // "ab/".
  int dir_len = (int)(path_file_part(definition_path) - definition_path);
  int n = snprintf(buffer, size, "%.*s%s.vcd", dir_len, definition_path, key);
  // snprintf returns the length the full text would have, so a value of size or more means the
  // path was cut. The buffer then holds the shortened text and must not be used.
  return n >= 0 && (size_t)n < size;
}

// The array needs room for VARIANTS_PER_FAMILY entries. They are filled in table order, and the
// current definition is counted only if its own file can be read.
int variant_available_of_path(const char* definition_path, int* indices) {
  int family = variant_family_of_path(definition_path);
  if (family < 0) return 0;
  int count = 0;
  for (int i = 0; i < VARIANTS_PER_FAMILY; i++) {
    const char* key = variant_table[family][i].key;
    char path[VARIANT_PATH_MAX];
    if (!key || !variant_path_of(definition_path, key, path, sizeof path)) continue;
    if (file_readable(path)) indices[count++] = i;
  }
  return count;
}

int variant_count_of_path(const char* definition_path) {
  int indices[VARIANTS_PER_FAMILY];
  return variant_available_of_path(definition_path, indices);
}

// Translates a position among the available files into a table entry. If 15c and 15c-192 exist but
// 15c-ce does not, n = 1 leads to column 2.
static const variant_t* available_variant(const char* definition_path, int n) {
  int indices[VARIANTS_PER_FAMILY];
  int count = variant_available_of_path(definition_path, indices);
  if (n < 0 || n >= count) return nullptr;
  // The family can't be -1 here, since a path without a family has a count of 0 and has already
  // returned.
  return &variant_table[variant_family_of_path(definition_path)][indices[n]];
}

// The text belongs to the static table, so callers must not free it. Null marks the end, which
// lets a caller count n up from 0 until it appears.
const char* variant_name_of_path(const char* definition_path, int n) {
  const variant_t* v = available_variant(definition_path, n);
  return v ? v->key : nullptr;
}

const char* variant_display_name_of_path(const char* definition_path, int n) {
  const variant_t* v = available_variant(definition_path, n);
  return v ? v->label : nullptr;
}

const char* variant_display_name_of(const char* key) {
  int family = family_of_key(key);
  // An unknown key is its own display name. That returns the caller's pointer, which lasts only as
  // long as the caller's text.
  if (family < 0) return key;
  for (const variant_t& v : variant_table[family]) {
    if (v.key && !strcmp(v.key, key)) return v.label;
  }
  return key;
}

const char* variant_current_of_path(const char* definition_path) {
  // One buffer serves all calls, so a result must be used or copied before the next call
  // overwrites it.
  static char current[VARIANT_NAME_SIZE];
  current[0] = '\0';
  if (definition_path) path_base_no_ext(definition_path, current);
  return current;
}

const char* variant_listing_model_of_path(const char* definition_path, const char* skin_model) {
  if (!definition_path || !skin_model) return "";
  char base[VARIANT_NAME_SIZE];
  path_base_no_ext(definition_path, base);
  // Only these two variants replace the skin's model, and only when the skin is the one they
  // belong to.
  if (!strcmp(base, "15c-192") && !strcmp(skin_model, "15c")) return "15c-192";
  if (!strcmp(base, "16c-extended") && !strcmp(skin_model, "16c")) return "16c-extended";
  return skin_model;
}

// Whether the key is one of the available variants of the definition's family.
static bool variant_is_available(const char* definition_path, const char* key) {
  for (int n = 0;; n++) {
    const char* name = variant_name_of_path(definition_path, n);
    if (!name) return false;
    if (!strcmp(name, key)) return true;
  }
}

bool variant_select_path(const char* definition_path, const char* key, char* buffer, size_t size) {
  if (!definition_path || !key || !variant_is_available(definition_path, key)) return false;
  // The path is built in a local buffer and copied at the end. A refused request thus leaves the
  // caller's buffer untouched, and that buffer may even be the one holding definition_path.
  char path[VARIANT_PATH_MAX];
  if (!variant_path_of(definition_path, key, path, sizeof path)) return false;
  size_t len = strlen(path);
  if (len >= size) return false;
  memcpy(buffer, path, len + 1);
  return true;
}

// The upper limit keeps a file without any root element from being read without end.
enum { STATE_CHUNK = 4096, STATE_READ_MAX = 16 * 1024 * 1024 };

// The "vcd" attribute of a state file's root element "state" (read only as
// far as the root's start tag); false when there is none.
static bool state_file_vcd(const char* state_path, char* base) {
  FILE* f = platform_file_open_read(state_path);
  if (!f) return false;
  // A push parser takes the file in pieces, so reading can stop as soon as the root's start tag is
  // complete and the rest of a large state file is not needed.
  xmlParserCtxt* ctxt = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, state_path);
  bool found = false;
  if (ctxt) {
    // No network access while parsing, and no parser messages for files that are not XML.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    char chunk[STATE_CHUNK];
    size_t total = 0;
    xmlNode* root = nullptr;
    while (!root && total < STATE_READ_MAX) {
      size_t n = fread(chunk, 1, sizeof chunk, f);
      total += n;
      // A read of 0 bytes tells the parser that the input has ended. An error stops the loop only
      // while there is no document yet; otherwise the root may already be there.
      if (xmlParseChunk(ctxt, chunk, (int)n, n == 0) != 0 && !ctxt->myDoc) break;
      // The document can exist before its root, for example after the XML declaration and a long
      // comment, so root may still be null and the next chunk is read.
      if (ctxt->myDoc) root = xmlDocGetRootElement(ctxt->myDoc);
      if (n == 0) break;
    }
    if (root && !strcmp((const char*)root->name, "state")) {
      // xmlGetProp returns a copy, which has to be released with xmlFree.
      xmlChar* vcd = xmlGetProp(root, (const xmlChar*)"vcd");
      if (vcd) {
        path_base_no_ext((const char*)vcd, base);
        found = true;
        xmlFree(vcd);
      }
    }
    xmlStopParser(ctxt);
    // Freeing the parser context does not free the document it built, so the document goes first,
    // while the context can still be asked for it.
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
  }
  fclose(f);
  return found;
}

// True means that the state file names another available variant of the same family and that its
// path fitted in the buffer. The family is checked first, so a definition without variants does
// not cause the state file to be opened.
bool variant_of_state_file_of_path(const char* definition_path, const char* state_path, char* buffer, size_t size) {
  if (!definition_path || !state_path || variant_family_of_path(definition_path) < 0) return false;
  char saved[VARIANT_NAME_SIZE];
  if (!state_file_vcd(state_path, saved)) return false;
  // The variant already in use gives false, since there is nothing to switch to.
  if (!strcmp(saved, variant_current_of_path(definition_path))) return false;
  if (!variant_is_available(definition_path, saved)) return false;
  return variant_path_of(definition_path, saved, buffer, size);
}
