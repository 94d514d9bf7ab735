/*
 * Builds the text by appending to the caller's buffer, with pos and left carrying the write
 * position and the remaining room from one piece to the next. The fixed head comes first; on
 * request either a message that no folder was found or the list of pacs follows.
 */
#include "native/about_text.h"

#include <cstring>

#include "core/util/strings.h"
#include "skins/catalog/skin_catalog.h"
#include "skins/catalog/skin_menu.h"

namespace {

const char* const about_head =
    "Vantrel+ 0.100\n\n"
    "An emulator for pre-Saturn HP calculators.\n\n"
    "It runs each calculator's own firmware on an emulated processor. The calculators' firmware, "
    "manuals and names belong to their owners; this program is not made or endorsed by HP.\n\n"
    "This program is free software: you may use, copy and share it as its licence allows. "
    "It comes with no warranty of any kind.";

}  // namespace

void about_text_build(char* out, size_t cap, bool list_pacs, const char* pac_folder) {
  // With no room at all, not even a terminator can be written.
  if (!cap) return;
  out[0] = 0;
  char* pos = out;
  int left = (int)cap;
  buffer_printf(&pos, &left, "%s", about_head);
  if (list_pacs) {
    if (!pac_folder || !pac_folder[0]) {
      buffer_printf(&pos, &left,
                    "\n\nCould not locate faceplates or calculators beside the executable or in the working directory.");
    } else {
      buffer_printf(&pos, &left,
                    "\n\nFaceplate pacs searched beside faceplates in %s\n(faceplate-pacs and */faceplate-pacs).",
                    pac_folder);
      for (int i = 0; i < skin_catalog_count() && (size_t)(pos - out) < cap - 2; i++) {
        const skin_catalog_entry_t* e = skin_catalog_entry(i);
        if (!e->pac[0]) continue;
        bool seen = false;
        // Earlier entries are searched for the same pac, so its first skin supplies the line: for
        // pacs A, B, A the third entry is skipped.
        for (int j = 0; j < i && !seen; j++) seen = strcmp(skin_catalog_entry(j)->pac, e->pac) == 0;
        if (seen) continue;
        char folder[SKIN_CATALOG_PATH_MAX];
        str_copy_bounded(folder, e->kml_path, sizeof folder);
        // For P/skin/a.kml the first call leaves P/skin and the second P.
        path_strip_last(folder);  // the pac folder holds the skin's folder
        path_strip_last(folder);
        buffer_printf(&pos, &left, "\n%s: %s/manifest.xml", e->pac_title[0] ? e->pac_title : e->label, folder);
      }
    }
  }
  // Running out of room can split a multi-byte character at the end.
  utf8_cut_partial(out);
}
