/*
 * Formats the window title from the first non-empty of title and model, followed by the program's
 * name.
 */
#include "native/window_title.h"

#include <cstdio>

#include "core/util/strings.h"

void window_title_format(const char* title, const char* model, char* out, size_t cap) {
  if (!cap) return;
  const char* name = title && title[0] ? title : (model && model[0] ? model : nullptr);
  if (name)
    snprintf(out, cap, "%s%s - Vantrel+", name[0] >= '0' && name[0] <= '9' ? "HP-" : "", name);
  else
    snprintf(out, cap, "Vantrel+");
  // snprintf cuts by bytes and can split a character.
  utf8_cut_partial(out);
}
