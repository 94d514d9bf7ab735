/*
 * Compares the model the board runs with the configured one and exchanges the shown keys, together
 * with the skin's title, when they call for it. The state is calc->faces.shown, which holds the
 * followed model's faces and, while it is active, the title the skin had before. Both ways of
 * changing put the new state in place before skin_reapply rebuilds the skin, and put the previous
 * state back when that fails. Old faces and titles are released only after a rebuild has
 * succeeded.
 */
#include "instance/face_skin/panamatik_follow.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/lp_board/panamatik.h"
#include "instance/calc.h"
#include "instance/face_skin/face_install.h"
#include "skins/face/face.h"

namespace {

enum { TITLE_MAX = 40 };

// The error text is dropped: a model need not have a face for both orientations, and the caller
// looks only at the pointer.
face_t* face_beside(const char* kml_path, const char* model, const char* suffix) {
  char name[64];
  snprintf(name, sizeof name, "%s%s.face", model, suffix);
  char error[FACE_ERROR_MAX];
  return face_load_beside(kml_path, name, error, sizeof error);
}

// Allocated with malloc because the skin's title is released with free. At most TITLE_MAX
// characters are copied, plus the end mark.
char* title_of(const char* label) {
  const size_t n = strnlen(label, TITLE_MAX);
  char* title = static_cast<char*>(malloc(n + 1));
  if (!title) return nullptr;
  memcpy(title, label, n);
  title[n] = 0;
  return title;
}

bool show_model(calc_t* calc, int number) {
  face_skin_state_t* st = &calc->faces;
  const char* table = panamatik_model_table_name(calc->sim, number);
  if (!table || !st->kml_path) return false;
  shown_model_keys_t next{};
  next.active = true;
  next.number = number;
  next.portrait = face_beside(st->kml_path, table, "");
  next.landscape = face_beside(st->kml_path, table, "-landscape");
  // One orientation is enough to follow the model.
  if (!next.portrait && !next.landscape) return false;
  snprintf(next.name, sizeof next.name, "%s", table);
  char own_name[16];
  // Without a model name the table name serves in capitals, so "abc" is shown as "ABC". The cast
  // is needed because toupper is undefined for negative char values.
  if (!panamatik_model_name(calc->sim, number, own_name, sizeof own_name)) {
    snprintf(own_name, sizeof own_name, "%s", table);
    for (char* c = own_name; *c; c++) *c = char(toupper(static_cast<unsigned char>(*c)));
  }
  snprintf(next.label, sizeof next.label, "Panamatik %s", own_name);
  next.letters = panamatik_model_key_letters(calc->sim, number);
  next.row_shift = next.letters ? 1 : 0;
  char* title = title_of(next.label);
  if (!title) {
    shown_model_keys_free(&next);
    return false;
  }

  shown_model_keys_t previous = st->shown;
  char* previous_title = calc->skin->title;
  // Going from one followed model to another, the skin's title is already a followed one, so the
  // original is passed on from the previous state. Only the first change takes it from the skin.
  next.own_title = previous.active ? previous.own_title : previous_title;
  st->shown = next;
  calc->skin->title = title;
  if (!skin_reapply(calc)) {
    calc->skin->title = previous_title;
    free(title);
    // This title still belongs to the skin or to the previous state, so it is taken out before the
    // failed state is freed.
    st->shown.own_title = nullptr;
    shown_model_keys_free(&st->shown);
    st->shown = previous;
    return false;
  }
  // If nothing was followed before, previous_title is the skin's own title, now kept in own_title,
  // and must not be freed.
  if (previous.active) {
    free(previous_title);
    previous.own_title = nullptr;
    shown_model_keys_free(&previous);
  }
  return true;
}

bool show_own(calc_t* calc) {
  face_skin_state_t* st = &calc->faces;
  shown_model_keys_t previous = st->shown;
  st->shown = shown_model_keys_t{};
  if (!skin_reapply(calc)) {
    st->shown = previous;
    return false;
  }
  // The title on show is the followed model's copy. The kept one goes back to the skin and is
  // cleared in the old state, so that it has one owner.
  free(calc->skin->title);
  calc->skin->title = previous.own_title;
  previous.own_title = nullptr;
  shown_model_keys_free(&previous);
  return true;
}

}  // namespace

bool panamatik_follow_model(calc_t* calc) {
  if (!calc || !calc->skin || !calc->faces.face || !calc->sim || !panamatik_present(calc->sim)) return false;
  const shown_model_keys_t& shown = calc->faces.shown;
  const int running = panamatik_running_model(calc->sim);
  const int configured = panamatik_configured_model(calc->sim);
  if (!panamatik_show_keys() || running == configured) return shown.active && show_own(calc);
  // A negative number gives no model to show, and a model already on show needs no rebuild, so
  // repeated calls cost little.
  if (running < 0 || (shown.active && shown.number == running)) return false;
  return show_model(calc, running);
}
