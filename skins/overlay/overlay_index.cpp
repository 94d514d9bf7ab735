// Reading the overlay index: the families, groups and overlay entries of
// overlays.xml, each entry's title taken from its file's name line.
#include "skins/overlay/overlay_index.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "skins/overlay/overlay.h"

namespace {

// The single index behind the public functions, which all work on g_index. The entry array is
// allocated once at its full size, so an entry never moves while the index grows and pointers
// handed out stay valid until the next load or clear. The array owns the strings of its entries
// except group, which points into groups.
struct index_t {
  overlay_index_entry_t* entries = nullptr;
  int32_t count = 0;
  char* groups[OVERLAY_GROUP_MAX] = {};
  int32_t group_count = 0;
};

index_t g_index;

// What one load carries down through the walk. folder is owned by overlay_index_load; reason holds
// the text of the failure, without the path, which is added at the end.
struct walk_t {
  char* folder;  // the index's folder, through its last separator
  char reason[256];
};

bool is_element(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Comments, and texts of white space only, stand anywhere.
bool skipped(const xmlNode* n) {
  // Anything other than comments and blank text, such as a processing instruction, returns false
  // here and so ends up as unexpected content in the walkers.
  if (n->type == XML_COMMENT_NODE) return true;
  if (n->type != XML_TEXT_NODE && n->type != XML_CDATA_SECTION_NODE) return false;
  for (const xmlChar* c = n->content; c && *c; c++)
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
  return true;
}

int line_of(const xmlNode* n) { return int(xmlGetLineNo(n)); }

char* dup_text(const char* s, size_t n) {
  char* d = static_cast<char*>(malloc(n + 1));
  if (!d) return nullptr;
  memcpy(d, s, n);
  d[n] = 0;
  return d;
}

// Copies the attribute into malloc memory, because libxml2 strings must go back through xmlFree
// while everything in the index is released with free. None means either a missing attribute or no
// memory; a caller that cares asks xmlHasProp.
char* dup_prop(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return nullptr;
  char* d = dup_text(reinterpret_cast<const char*>(v), strlen(reinterpret_cast<const char*>(v)));
  xmlFree(v);
  return d;
}

// Accepts a relative path that ends in .vov and stays below the index's folder. Both separators
// count on every platform, and a colon is refused anywhere, which rules out drive prefixes.
bool file_attribute_valid(const char* f) {
  const size_t n = strlen(f);
  if (n <= 4 || strcmp(f + n - 4, ".vov") != 0 || f[0] == '/' || f[0] == '\\' || strchr(f, ':')) return false;
  const char* start = f;
  // The terminator is treated like a separator, so the last component is tested as well. "a/b.vov"
  // passes; "a//b.vov" fails on its empty component and "../b.vov" on the length 2 component "..".
  for (const char* p = f;; p++) {
    if (*p == '/' || *p == '\\' || *p == 0) {
      const size_t len = size_t(p - start);
      if (len == 0 || (len == 1 && start[0] == '.') || (len == 2 && start[0] == '.' && start[1] == '.')) return false;
      if (*p == 0) return true;
      start = p + 1;
    }
  }
}

void slashes(char* s) {
  for (; *s; s++)
    if (*s == '\\') *s = '/';
}

// The name line's text of an overlay file, or none.
char* title_from_file(const char* path) {
  size_t size = 0;
  char* data = read_file_bounded(path, OVERLAY_MAX_TEXT, &size);
  if (!data) return nullptr;
  char* title = nullptr;
  // A light scan that takes the first usable name line without parsing the overlay, so a file with
  // errors further down still gets its title. An empty name "" does not count and the scan goes
  // on.
  for (const char* line = data; line < data + size && !title;) {
    const char* end = static_cast<const char*>(memchr(line, '\n', size_t(data + size - line)));
    if (!end) end = data + size;
    const char* p = line;
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    // Needs the keyword, one blank and at least one more byte, which keeps p[4] and the step of 5
    // inside the line.
    if (end - p > 5 && memcmp(p, "name", 4) == 0 && (p[4] == ' ' || p[4] == '\t')) {
      p += 5;
      while (p < end && (*p == ' ' || *p == '\t')) p++;
      if (p < end && *p == '"') {
        const char* close = static_cast<const char*>(memchr(p + 1, '"', size_t(end - p - 1)));
        if (close && close > p + 1) title = dup_text(p + 1, size_t(close - p - 1));
      }
    }
    line = end + 1;
  }
  free(data);
  return title;
}

// Leaves group alone, since the group list owns it. Fields not yet filled must be null, which the
// zeroed entry in overlay_index_add provides.
void free_entry(overlay_index_entry_t* e) {
  free(e->name);
  free(e->title);
  free(e->path);
  free(e->models);
  memset(e, 0, sizeof *e);
}

// The format must fit the arguments: %s then %d when a is given, a lone %d when it is null.
// Returns false so that callers can return the call itself.
bool fail(walk_t* w, const char* format, const char* a, int line) {
  if (a)
    snprintf(w->reason, sizeof w->reason, format, a, line);
  else
    snprintf(w->reason, sizeof w->reason, format, line);
  return false;
}

// Checks the element, builds a complete entry in a local and appends it as the last step. A
// failure on the way frees the local, so the array holds finished entries alone.
bool overlay_index_add(walk_t* w, const xmlNode* node, const char* family, const char* group) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    const char* an = reinterpret_cast<const char*>(a->name);
    if (strcmp(an, "file") != 0 && strcmp(an, "models") != 0)
      return fail(w, "an <overlay> has an unknown attribute \"%s\" (line %d)", an, line_of(node));
  }
  char* file = dup_prop(node, "file");
  if (!file || !file_attribute_valid(file)) {
    free(file);
    return fail(w, "an <overlay> needs file=\"NAME.vov\", a path inside the overlays folder (line %d)", nullptr,
                line_of(node));
  }
  if (g_index.count >= OVERLAY_INDEX_MAX) {
    free(file);
    snprintf(w->reason, sizeof w->reason, "more than %d overlays", OVERLAY_INDEX_MAX);
    return false;
  }
  overlay_index_entry_t e{};
  const size_t flen = strlen(file);
  // Drops the four characters of ".vov", which file_attribute_valid has proved to be there:
  // "sub/x.vov" gives "sub/x".
  e.name = dup_text(file, flen - 4);
  const size_t dlen = strlen(w->folder);
  e.path = static_cast<char*>(malloc(dlen + flen + 1));
  char* models = dup_prop(node, "models");
  // A null models with the attribute present can only be a failed copy; without the attribute it
  // is normal.
  if (!e.name || !e.path || (models == nullptr && xmlHasProp(node, reinterpret_cast<const xmlChar*>("models")))) {
    free(file);
    free(models);
    free_entry(&e);
    snprintf(w->reason, sizeof w->reason, "out of memory");
    return false;
  }
  // Separators are unified before the search, so "a\b.vov" and "a/b.vov" count as the same
  // overlay.
  slashes(e.name);
  if (overlay_index_find(e.name) >= 0) {
    // The message quotes file, so it has to be written before file is freed.
    fail(w, "%s is listed twice (line %d)", file, line_of(node));
    free(file);
    free(models);
    free_entry(&e);
    return false;
  }
  memcpy(e.path, w->folder, dlen);
  memcpy(e.path + dlen, file, flen + 1);
  // Converts the appended part only; the folder keeps the separators the caller used.
  slashes(e.path + dlen);
  // An empty models attribute is stored as none, which overlay_models_name reads as any model.
  if (models && models[0]) e.models = models; else free(models);
  snprintf(e.family, sizeof e.family, "%s", family);
  e.group = group;
  e.title = title_from_file(e.path);
  // An overlay that cannot be read, or has no name line, is still listed. Its title is then the
  // last path component with the extension: "sub/x.vov" gives "x.vov".
  if (!e.title) {
    const char* last = file;
    for (const char* p = file; *p; p++)
      if (*p == '/' || *p == '\\') last = p + 1;
    e.title = dup_text(last, strlen(last));
  }
  free(file);
  if (!e.title) {
    free_entry(&e);
    snprintf(w->reason, sizeof w->reason, "out of memory");
    return false;
  }
  // A plain struct copy hands the strings over to the array, so e must not be freed after this.
  g_index.entries[g_index.count++] = e;
  return true;
}

// Returns the stored string for a group name, adding it when new. Groups are kept for the whole
// index, so elements of the same name, even in different families, share one pointer and count
// once.
const char* group_named(walk_t* w, const xmlNode* node) {
  char* name = dup_prop(node, "name");
  if (!name || !name[0] || g_index.group_count >= OVERLAY_GROUP_MAX) {
    free(name);
    snprintf(w->reason, sizeof w->reason, "a <group> needs a name (line %d), and there can be %d", line_of(node),
             OVERLAY_GROUP_MAX);
    return nullptr;
  }
  for (int32_t i = 0; i < g_index.group_count; i++)
    if (strcmp(g_index.groups[i], name) == 0) {
      free(name);
      return g_index.groups[i];
    }
  g_index.groups[g_index.group_count++] = name;
  return name;
}

bool walk_family(walk_t* w, const xmlNode* family_node, const char* family) {
  for (const xmlNode* c = family_node->children; c; c = c->next) {
    if (skipped(c)) continue;
    if (is_element(c, "overlay")) {
      // Overlays placed directly in a family have no group.
      if (!overlay_index_add(w, c, family, nullptr)) return false;
    } else if (is_element(c, "group")) {
      const char* group = group_named(w, c);
      if (!group) return false;
      for (const xmlNode* o = c->children; o; o = o->next) {
        if (skipped(o)) continue;
        if (!is_element(o, "overlay"))
          return fail(w, "a <group> holds only <overlay> elements (line %d)", nullptr, line_of(o));
        if (!overlay_index_add(w, o, family, group)) return false;
      }
    } else {
      return fail(w, "unexpected content (line %d); a <family> holds <overlay> and <group> elements", nullptr,
                  line_of(c));
    }
  }
  return true;
}

bool walk_root(walk_t* w, const xmlNode* root) {
  for (const xmlNode* c = root->children; c; c = c->next) {
    if (skipped(c)) continue;
    char* name = is_element(c, "family") ? dup_prop(c, "name") : nullptr;
    // A null name is invalid too, so one test covers a wrong element, a missing name and an
    // unknown family.
    if (!overlay_family_valid(name)) {
      free(name);
      return fail(w, "the index holds family names 41, voyager or hp75 (line %d)", nullptr, line_of(c));
    }
    const bool ok = walk_family(w, c, name);
    free(name);
    if (!ok) return false;
  }
  return true;
}

bool read_index(const char* path, walk_t* w) {
  size_t size = 0;
  char* data = read_file_bounded(path, OVERLAY_INDEX_FILE_MAX, &size);
  if (!data) {
    snprintf(w->reason, sizeof w->reason, "cannot be read");
    return false;
  }
  xmlDoc* doc = xmlReadMemory(data, int(size), path, nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
  // The parsed tree has its own copies of the text, so the buffer can go before the tree is used.
  free(data);
  const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
  bool ok = false;
  // A document with a DTD is refused along with a wrong root element. The parser itself is kept
  // silent by its flags, so this reason is what the caller gets to see for malformed XML.
  if (!doc || doc->intSubset || doc->extSubset || !root || !is_element(root, "overlays")) {
    snprintf(w->reason, sizeof w->reason, "is not an overlay index");
  } else {
    xmlChar* version = xmlGetProp(root, reinterpret_cast<const xmlChar*>("version"));
    const bool v2 = version && strcmp(reinterpret_cast<const char*>(version), "2") == 0;
    if (version) xmlFree(version);
    if (!v2) {
      snprintf(w->reason, sizeof w->reason, "<overlays> needs version=\"2\"");
    } else {
      // Zeroed room for the maximum number of entries; overlay_index_add checks count against the
      // same limit. If the walk fails, what was added so far is left for overlay_index_load to
      // clear.
      g_index.entries =
          static_cast<overlay_index_entry_t*>(calloc(OVERLAY_INDEX_MAX, sizeof(overlay_index_entry_t)));
      if (!g_index.entries)
        snprintf(w->reason, sizeof w->reason, "out of memory");
      else
        ok = walk_root(w, root);
    }
  }
  if (doc) xmlFreeDoc(doc);
  return ok;
}

}  // namespace

bool overlay_index_load(const char* path, char* msg, size_t msg_size) {
  // The old index goes first, even when the new load then fails, so pointers from earlier lookups
  // are invalid after any call.
  overlay_index_clear();
  if (msg && msg_size) msg[0] = 0;
  if (!path) return false;
  walk_t w{};
  size_t folder_len = 0;
  // Finds the length through the last separator: "a/b/overlays.xml" gives 4, the folder "a/b/".
  // Without a separator the folder is empty and overlay paths stay relative to the working
  // directory.
  for (size_t i = 0; path[i]; i++)
    if (path[i] == '/' || path[i] == '\\') folder_len = i + 1;
  w.folder = dup_text(path, folder_len);
  const bool ok = w.folder && read_index(path, &w);
  free(w.folder);
  if (!ok) {
    if (!w.folder) snprintf(w.reason, sizeof w.reason, "out of memory");
    if (msg && msg_size) snprintf(msg, msg_size, "%s: %s", path, w.reason);
    overlay_index_clear();
  }
  return ok;
}

// Also works on an empty index and on one left half built by a failed load. Resetting the struct
// makes a second call harmless.
void overlay_index_clear() {
  for (int32_t i = 0; i < g_index.count; i++) free_entry(&g_index.entries[i]);
  free(g_index.entries);
  for (int32_t i = 0; i < g_index.group_count; i++) free(g_index.groups[i]);
  g_index = index_t{};
}

int32_t overlay_index_count() { return g_index.count; }

const overlay_index_entry_t* overlay_index_entry(int32_t n) {
  return n >= 0 && n < g_index.count ? &g_index.entries[n] : nullptr;
}

// Linear and case-sensitive. Names are stored without .vov and with / separators, so the argument
// must have that form; -1 when absent or null.
int32_t overlay_index_find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < g_index.count; i++)
    if (strcmp(g_index.entries[i].name, name) == 0) return i;
  return -1;
}

int32_t overlay_group_count() { return g_index.group_count; }

const char* overlay_group_name(int32_t n) { return n >= 0 && n < g_index.group_count ? g_index.groups[n] : ""; }

// Compares whole words: in "AB ABC", the model "AB" matches the first word, while "A" matches
// none. A null model is taken as empty and matches no word of a list.
bool overlay_models_name(const char* models, const char* model) {
  if (!models) return true;
  const char* m = model ? model : "";
  const size_t n = strlen(m);
  for (const char* p = models; *p;) {
    while (*p == ' ') p++;
    const char* start = p;
    while (*p && *p != ' ') p++;
    if (p > start && size_t(p - start) == n && memcmp(start, m, n) == 0) return true;
  }
  return false;
}
