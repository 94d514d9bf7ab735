/*
 * Turns the parsed command line into a document path, a model and perhaps an error text. A
 * calculator name goes through the catalog, a skin or configuration path is taken as given, and
 * whatever document results is made a full path at the end. Failures are reported only through the
 * error field, so a caller has to look there.
 */
#include "native/startup_request.h"

#include <cstdio>
#include <cstring>

#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "native/choose_calculator.h"
#include "native/model_settings.h"
#include "native/platform_process.h"
#include "skins/skin_validate.h"

#ifdef _WIN32
static const char SEP = '\\';
#else
static const char SEP = '/';
#endif

static void set_document(startup_request_t* r, const char* path) {
  str_copy_bounded(r->document, path, sizeof r->document);
}

// Why a calculator's own skin folder did not make it into the catalog: its
// definition is missing, or the skin fails the check. "" when the root holds
// no skin of that name.
static void explain_unlisted(const char* name, char* out, size_t cap) {
  out[0] = 0;
  const char* root = skin_catalog_root();
  if (!root || !root[0] || strlen(name) >= STARTUP_MODEL_MAX) return;
  char adaptive[STARTUP_MODEL_MAX + 16];
  // The length check above leaves at most 63 characters, so this cuts nothing and "-adaptive"
  // always fits.
  snprintf(adaptive, sizeof adaptive, "%.63s-adaptive", name);
  const char* folders[] = {name, adaptive};
  for (const char* folder : folders) {
    char kml[STARTUP_DOCUMENT_MAX], beside[STARTUP_DOCUMENT_MAX], shared[STARTUP_DOCUMENT_MAX];
    int n = snprintf(kml, sizeof kml, "%s%c%s%c%s.kml", root, SEP, folder, SEP, name);
    int m = snprintf(beside, sizeof beside, "%s%c%s%c%s.vcd", root, SEP, folder, SEP, name);
    // A path that does not fit, or a folder without the skin, is passed over in favor of the next
    // folder.
    if (n <= 0 || (size_t)n >= sizeof kml || m <= 0 || (size_t)m >= sizeof beside || !is_regular_file(kml)) continue;
    bool has_shared = faceplate_definition_path(kml, name, shared, sizeof shared);
    char* pos = out;
    int left = (int)cap;
    // The definition may lie beside the skin or at the shared place; only when both lack it is it
    // reported as missing.
    if (!is_regular_file(beside) && !(has_shared && is_regular_file(shared))) {
      buffer_printf(&pos, &left, "The skin %s was found, but not its definition: it was looked for at ", kml);
      if (has_shared) buffer_printf(&pos, &left, "%s and at ", shared);
      buffer_printf(&pos, &left, "%s.", beside);
      return;
    }
    char why[256];
    if (!skin_validate(kml, nullptr, why, sizeof why)) {
      buffer_printf(&pos, &left, "The skin %s was found, but it cannot be used: %s", kml, why);
      return;
    }
  }
}

static void resolve_name(startup_request_t* r, const char* name) {
  // The first lookup that answers wins, so a PAC of this name comes before a model variant, and
  // that before a plain catalog entry.
  const skin_catalog_entry_t* e = skin_catalog_find_pac(name);
  if (!e) e = model_variant_load(name);
  if (!e) e = skin_catalog_find(name);
  if (!e) {
    char why[STARTUP_ERROR_MAX];
    explain_unlisted(name, why, sizeof why);
    char* pos = r->error;
    int left = (int)sizeof r->error;
    buffer_printf(&pos, &left,
                  "No calculator is named %.200s. Use File > Choose Calculator to browse the available calculators.%s%s"
                  "\n\n%s",
                  name, why[0] ? "\n\n" : "", why, cmdline_usage_text);
    return;
  }
  // The entry is copied into the request, so the request does not depend on the catalog's own
  // storage.
  r->entry = *e;
  r->entry_taken = true;
  set_document(r, e->kml_path);
  str_copy_bounded(r->model, e->model, sizeof r->model);
}

static void resolve_config(startup_request_t* r, const char* target, const char* program_folder) {
  set_document(r, target);
  // A target with a separator or colon names a definite place and is never searched for elsewhere.
  // A bare "a.lod" that the current folder lacks is tried in the program folder, and if it is not
  // there either, the name stays as typed.
  if (strpbrk(target, "/\\:") || is_regular_file(target) || !program_folder || !*program_folder) return;
  char beside[STARTUP_DOCUMENT_MAX];
  int n = snprintf(beside, sizeof beside, "%s%c%s", program_folder, SEP, target);
  if (n > 0 && (size_t)n < sizeof beside && is_regular_file(beside)) set_document(r, beside);
}

void startup_request_resolve(startup_request_t* r, const cmdline_t* c, cmdline_parse_t parsed,
                             const char* program_folder) {
  memset(r, 0, sizeof *r);
  if (parsed != CMDLINE_PARSED) {
    str_copy_bounded(r->error, cmdline_usage_text, sizeof r->error);
    return;
  }
  // Both flags are set before the failure check, so they hold even when the request carries only
  // an error.
  r->console = c->console;
  r->debug_pacs = c->debug_pacs;
  if (c->failed) {
    snprintf(r->error, sizeof r->error, "%s\n\n%s", c->error, cmdline_usage_text);
    return;
  }
  uint32_t kind = c->kind;
  // The scan has to come before resolve_name, which searches the catalog it fills.
  if (kind == CMDLINE_NAME || kind == CMDLINE_WORD) choose_calculator_scan(program_folder);
  if (kind == CMDLINE_WORD) {
    if (!calculator_name_valid(c->target)) {
      snprintf(r->error, sizeof r->error, "No calculator is named %.200s.\n\n%s", c->target, cmdline_usage_text);
      return;
    }
    // A plain word that passes the name check is handled just like a calculator given by name.
    kind = CMDLINE_NAME;
  }
  if (kind == CMDLINE_NAME) {
    resolve_name(r, c->target);
  } else if (kind == CMDLINE_SKIN) {
    set_document(r, c->target);
    skin_check_t check;
    char text[256];
    // A skin that fails the check leaves the model empty but stays the document, and no error is
    // set here.
    if (skin_validate(c->target, &check, text, sizeof text)) str_copy_bounded(r->model, check.model, sizeof r->model);
  } else if (kind == CMDLINE_CONFIG) {
    resolve_config(r, c->target, program_folder);
  }
  // If the full path cannot be had, the document stays as it was.
  if (r->document[0]) {
    char full[STARTUP_DOCUMENT_MAX];
    if (platform_full_path(r->document, full, sizeof full)) set_document(r, full);
  }
}
