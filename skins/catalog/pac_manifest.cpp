/*
 * Parses a manifest of at most 1 MiB into a libxml2 tree and copies the names it accepts into a
 * fixed-size pac_manifest_t. The root element is checked first; its "face" children then go
 * through read_face, which collects their "variant" children. pac_id_valid guards the pac id, the
 * models and the variant ids alike, and its limit of 24 characters is what makes the plain strcpy
 * calls fit PAC_ID_MAX.
 */
#include "skins/catalog/pac_manifest.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

#include "core/util/file_read.h"
#include "core/util/strings.h"

namespace {

const size_t MANIFEST_MAX = 1 << 20;

bool is_element(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && strcmp((const char*)n->name, name) == 0;
}

// The attribute into buf; "" when absent or too long for it.
void attribute(const xmlNode* n, const char* name, char* buf, size_t cap) {
  buf[0] = 0;
  // xmlGetProp returns an allocated copy, which has to go back through xmlFree.
  xmlChar* v = xmlGetProp(n, (const xmlChar*)name);
  if (!v) return;
  if (strlen((const char*)v) < cap) strcpy(buf, (const char*)v);
  xmlFree(v);
}

void read_face(const xmlNode* node, pac_manifest_t* out) {
  char model[64];
  attribute(node, "model", model, sizeof model);
  // A missing or overlong model arrives as "" and is refused here. Faces beyond the array's 64
  // places are dropped without failing the manifest.
  if (!pac_id_valid(model) || out->face_count >= PAC_MANIFEST_FACES) return;
  pac_manifest_face_t* face = &out->faces[out->face_count++];
  memset(face, 0, sizeof *face);
  strcpy(face->model, model);
  for (const xmlNode* c = node->children; c; c = c->next) {
    if (!is_element(c, "variant")) continue;
    char id[64];
    attribute(c, "id", id, sizeof id);
    if (pac_id_valid(id) && face->variant_count < PAC_MANIFEST_VARIANTS) strcpy(face->variants[face->variant_count++], id);
  }
}

}  // namespace

bool pac_id_valid(const char* s) {
  size_t n = s ? strlen(s) : 0;
  if (n < 1 || n > 24) return false;
  for (size_t i = 0; i < n; i++)
    if (!((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= '0' && s[i] <= '9'))) return false;
  return true;
}

bool pac_manifest_read(const char* path, pac_manifest_t* out) {
  memset(out, 0, sizeof *out);
  char* data = nullptr;
  size_t size = 0;
  if (file_read_all(path, MANIFEST_MAX, &data, &size) != FILE_READ_OK) return false;
  // The cast to int cannot overflow because MANIFEST_MAX bounds the size. The tree holds its own
  // copies, so data can be freed straight away.
  xmlDoc* doc = xmlReadMemory(data, (int)size, "manifest.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
  free(data);
  if (!doc) return false;
  bool ok = false;
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (!doc->intSubset && !doc->extSubset && root && is_element(root, "faceplate-pac")) {
    char version[8];
    attribute(root, "id", out->id, sizeof out->id);
    attribute(root, "version", version, sizeof version);
    attribute(root, "title", out->title, sizeof out->title);
    // An id too long for its field has become "" and fails here. On failure id and title may still
    // be filled, so only the return value tells whether out is usable.
    ok = pac_id_valid(out->id) && strcmp(version, "1") == 0;
    for (const xmlNode* c = root->children; ok && c; c = c->next)
      if (is_element(c, "face")) read_face(c, out);
  }
  xmlFreeDoc(doc);
  return ok;
}
