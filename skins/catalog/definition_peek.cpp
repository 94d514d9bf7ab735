/*
 * Finds the platform name with a libxml2 push parser that is fed 4096-byte pieces and stopped at
 * the first start tag or at a document type declaration. The callbacks share a peek_t with the
 * feeding loop: its context lets them stop the parser, and its done flag ends the loop. The result
 * goes straight into the caller's buffer, which is emptied first, so an early exit leaves an empty
 * string.
 */
#include "skins/catalog/definition_peek.h"

#include <libxml/parser.h>

#include <cstdio>
#include <cstring>

#include "core/util/platform_file.h"

namespace {

struct peek_t {
  xmlParserCtxt* ctxt;
  char* out;
  size_t cap;
  bool done;
};

// A declaration stops the reading with nothing taken; no entity is ever
// substituted and no external subset loaded.
void on_internal_subset(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
  peek_t* p = (peek_t*)user;
  p->done = true;
  xmlStopParser(p->ctxt);
}

// The attribute's value into buf (SAX2 attributes: localname, prefix, URI,
// value, end); false when it is absent or does not fit.
bool attribute(int count, const xmlChar** attrs, const char* name, char* buf, size_t cap) {
  for (int i = 0; i < count; i++) {
    const xmlChar** a = attrs + i * 5;
    if (a[1] != nullptr || strcmp((const char*)a[0], name) != 0) continue;
    // SAX2 values are not NUL-terminated; the length comes from the two pointers.
    size_t n = (size_t)(a[4] - a[3]);
    if (n >= cap) return false;
    memcpy(buf, a[3], n);
    buf[n] = 0;
    return true;
  }
  return false;
}

void on_start(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**,
              int count, int, const xmlChar** attrs) {
  peek_t* p = (peek_t*)user;
  if (p->done) return;
  p->done = true;
  if (strcmp((const char*)localname, "calcdef") == 0) {
    char platform[64] = "";
    // An empty or overlong "platform" counts as absent and falls back to "arch".
    if (!attribute(count, attrs, "platform", platform, sizeof platform) || !platform[0])
      if (!attribute(count, attrs, "arch", platform, sizeof platform)) platform[0] = 0;
    size_t n = strlen(platform);
    if (n > 0 && n < p->cap) {
      memcpy(p->out, platform, n + 1);
      // Only an ASCII first letter changes: "nut" becomes "Nut".
      if (p->out[0] >= 'a' && p->out[0] <= 'z') p->out[0] = (char)(p->out[0] - 'a' + 'A');
    }
  }
  xmlStopParser(p->ctxt);
}

}  // namespace

void definition_platform_peek(const char* definition_path, char* out, size_t cap) {
  if (!out || !cap) return;
  out[0] = 0;
  FILE* f = definition_path ? platform_file_open_read(definition_path) : nullptr;
  if (!f) return;
  xmlSAXHandler sax;
  memset(&sax, 0, sizeof sax);
  // Without this mark libxml2 would ignore startElementNs.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = on_start;
  sax.internalSubset = on_internal_subset;
  // The context is filled in afterwards, because creating it already needs the address of p.
  peek_t p = {nullptr, out, cap, false};
  p.ctxt = xmlCreatePushParserCtxt(&sax, &p, nullptr, 0, nullptr);
  if (!p.ctxt) {
    fclose(f);
    return;
  }
  xmlCtxtUseOptions(p.ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  char piece[4096];
  while (!p.done) {
    size_t n = fread(piece, 1, sizeof piece, f);
    // A short read marks the end. A file of exactly 8192 bytes takes a third, empty piece to
    // finish the parse.
    bool last = n < sizeof piece;
    if (xmlParseChunk(p.ctxt, piece, (int)n, last ? 1 : 0) != 0 || last) break;
  }
  xmlFreeParserCtxt(p.ctxt);
  fclose(f);
}
