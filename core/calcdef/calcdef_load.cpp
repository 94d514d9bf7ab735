// Reading a definition: the file, the XML tree walk and the checks of the
// whole definition.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef_attrs.h"
#include "core/calcdef/calcdef_elements.h"
#include "core/chips/chip.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"
#include "core/util/diagnostics.h"
#include "core/util/file_read.h"

// Turns definition text into a filled calcdef_t, or into an error text and no record. Both loaders
// make a fresh record and hand it to calcdef_parse, which builds the libxml2 tree, walks it depth
// first so that a parent's handler runs before those of its children, and then checks what can be
// judged only after the walk. The first failure stops the work and frees the record through
// calcdef_free, while the message outlives it in the process-wide error text.
struct calcdef_walk_t {
  calcdef_t* calcdef;
  xmlDoc* doc;
  long elements;
};

static bool misplaced(calcdef_t* calcdef, xmlNode* node) {
  calcdef_set_error(calcdef, "unsupported or misplaced VCD element near line %ld", xmlGetLineNo(node));
  return false;
}

// One element and, below it, its children.
static bool walk_element(calcdef_walk_t* w, xmlNode* node, const char* parent, int depth) {
  // The root has depth 0, so depth 16 is the last one accepted. The count runs over the whole
  // document, and element 262145 is refused.
  if (depth > CALCDEF_MAX_DEPTH || ++w->elements > CALCDEF_MAX_ELEMENTS) return misplaced(w->calcdef, node);
  if (!calcdef_element_allowed((const char*)node->name, parent)) return misplaced(w->calcdef, node);
  calcdef_attrs_t attrs;
  bool ok = calcdef_attrs_read(w->calcdef, w->doc, node, &attrs) && calcdef_element_read(w->calcdef, node, &attrs);
  // Released on success and failure alike, and before the children are visited, so nothing in the
  // record may point into attrs.
  calcdef_attrs_free(&attrs);
  if (!ok) return false;
  for (xmlNode* child = node->children; child; child = child->next) {
    // Text between elements is ignored. CDATA sections, processing instructions and entity
    // references have other node types and end the load.
    if (child->type == XML_TEXT_NODE || child->type == XML_COMMENT_NODE) continue;
    if (child->type != XML_ELEMENT_NODE) return misplaced(w->calcdef, child);
    if (!walk_element(w, child, (const char*)node->name, depth + 1)) return false;
  }
  return true;
}

// A document type declaration is refused unless it is an empty internal one.
static bool has_declarations(const xmlDoc* doc) {
  if (doc->extSubset) return true;
  const xmlDtd* dtd = doc->intSubset;
  // A DOCTYPE that gives just a root name passes: its node has no children and no public or system
  // identifier.
  return dtd && (dtd->children || dtd->ExternalID || dtd->SystemID);
}

static bool whole_definition_ok(calcdef_t* c) {
  // The negated comparison also refuses NaN, which a plain test for <= 0.0 would let through;
  // infinity needs the isfinite test.
  if (!c->chips || !(c->clock_frequency > 0.0) || !std::isfinite(c->clock_frequency)) {
    calcdef_set_error(c, "VCD requires a chip and a positive instruction clock");
    return false;
  }
  // A family without definition rules, or without a display_chargen hook, asks for no display
  // character generator.
  const processor_ops_t* ops = sim_lookup_processor(c->arch);
  const definition_rules_t* rules = ops ? ops->definition : nullptr;
  const char* display = rules && rules->display_chargen ? rules->display_chargen(c->platform) : nullptr;
  if (display && !calcdef_get_chargen(c, display)) {
    calcdef_set_error(c, "required display character generator '%s' is missing", display);
    return false;
  }
  for (const calcdef_chip_t* chip = c->chips; chip; chip = chip->next) {
    // An LCD chip with a non-zero index needs nothing here. The search goes by id over the whole
    // chip list, so the patterns may belong to a different entry than this chip.
    const char* needed = nullptr;
    if (chip->type == CHIP_KIND_COCONUT_LCD && chip->index == 0) needed = "coconut_lcd_0";
    if (chip->type == CHIP_KIND_PICK) needed = "pick";
    if (needed && !calcdef_get_chargen(c, needed)) {
      calcdef_set_error(c, "required peripheral character generator '%s' is missing", needed);
      return false;
    }
  }
  return true;
}

// Takes over c: on failure it is freed here, and the caller must not use it again. The text in
// data stays the caller's.
static calcdef_t* calcdef_parse(calcdef_t* c, const char* path, const char* data, size_t len) {
  bool ok = false;
  xmlDoc* doc = nullptr;
  // The upper limit also keeps the cast of len to int in range. Empty text or an embedded NUL
  // leaves doc null and ends in the general message below.
  if (len >= 1 && len <= CALCDEF_MAX_FILE_SIZE && !memchr(data, '\0', len)) {
    doc = xmlReadMemory(data, (int)len, path, nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES);
  }
  if (doc && has_declarations(doc)) {
    calcdef_set_error(c, "VCD entity/DTD declarations are not supported");
  } else if (doc) {
    xmlNode* root = xmlDocGetRootElement(doc);
    calcdef_walk_t walk = {c, doc, 0};
    ok = root && walk_element(&walk, root, nullptr, 0) && whole_definition_ok(c);
  }
  // An error already reported names the exact cause, so the general message is used only while
  // none is set.
  if (!ok && !c->error) calcdef_set_error(c, "invalid XML or unreadable/oversized VCD (8 MiB limit): %s", path);
  if (doc) xmlFreeDoc(doc);
  if (!ok) {
    calcdef_free(c);
    return nullptr;
  }
  return c;
}

static calcdef_t* calcdef_new(sim_t* sim) {
  calcdef_clear_error();
  calcdef_t* c = (calcdef_t*)alloc_zeroed(sizeof(calcdef_t));
  c->sim = sim;
  // Digit 0 is a real digit, so the zeroed record needs -1 to say that no digit is being read.
  c->lcd_current_digit = -1;
  return c;
}

calcdef_t* calcdef_load_memory(sim_t* sim, const char* path, const char* data, size_t len) {
  calcdef_t* c = calcdef_new(sim);
  if (!path || !*path) path = "(memory)";
  return calcdef_parse(c, path, data, len);
}

calcdef_t* calcdef_load(sim_t* sim, const char* path) {
  calcdef_t* c = calcdef_new(sim);
  if (!path || !*path) {
    calcdef_set_error(c, "missing VCD filename");
    calcdef_free(c);
    return nullptr;
  }
  char* data = nullptr;
  size_t len = 0;
  file_read_status_t status = file_read_all(path, CALCDEF_MAX_FILE_SIZE, &data, &len);
  if (status == FILE_READ_CANNOT_OPEN) {
    calcdef_set_error(c, "cannot open VCD file: %s", path);
    calcdef_free(c);
    return nullptr;
  }
  // An oversized or unreadable file goes to the parser as empty, which
  // refuses it with the size message.
  calcdef_t* result = calcdef_parse(c, path, data ? data : "", data ? len : 0);
  free(data);
  return result;
}

static void free_memories(calcdef_memory_t* m) {
  while (m) {
    calcdef_memory_t* next = m->next;
    free(m->space_name);
    free(m->words);
    free(m->given);
    free(m);
    m = next;
  }
}

static void free_switches(calcdef_switch_t* sw) {
  while (sw) {
    calcdef_switch_t* next_sw = sw->next;
    for (calcdef_switch_pos_t* pos = sw->positions; pos;) {
      calcdef_switch_pos_t* next_pos = pos->next;
      for (calcdef_flag_t* flag = pos->flags; flag;) {
        calcdef_flag_t* next_flag = flag->next;
        free(flag->chip_id);
        free(flag);
        flag = next_flag;
      }
      free(pos);
      pos = next_pos;
    }
    free(sw);
    sw = next_sw;
  }
}

// Accepts a partly read record, since pointers not yet set are null and free ignores them. The
// simulator and the created chips in chip->chip are left alone.
void calcdef_free(calcdef_t* c) {
  if (!c) return;
  for (calcdef_chip_t* chip = c->chips; chip;) {
    calcdef_chip_t* next = chip->next;
    free_memories(chip->memories);
    free(chip->chargen);
    free(chip->id);
    free(chip);
    chip = next;
  }
  if (c->keys) {
    for (int i = 0; i < CALCDEF_KEY_SLOTS; i++) free(c->keys[i]);
    free(c->keys);
  }
  free_switches(c->switches);
  free(c->lcd_map);
  free(c->model);
  free(c->copyright);
  free(c->license);
  free(c->board_sha256);
  free(c);
}
