/*
 * Holds the dialog filters in one static table and writes an entry out as a list of strings closed
 * by an extra NUL. The table is indexed by file_filter_id_t, so its rows must stay in the order of
 * the enum. file_filter_default_extension searches the wording of a description for patterns, so
 * rewording one can change the extension a dialog gets.
 */
#include "native/file_filter.h"

#include <cstdio>
#include <cstring>

namespace {

struct filter_t {
  // Room for three pairs. A shorter list ends at the null pointers that fill the rest, a full one
  // at the end of the array.
  const char *pairs[6];  // description, pattern, ...; none ends
};

const filter_t filters[FILTER_COUNT] = {
    {{"Calculator or V41 configuration", "*.kml;*.lod", "Calculator skin (*.kml)", "*.kml", "V41 configuration (*.lod)",
      "*.lod"}},
    {{"Calculator skin (*.kml)", "*.kml"}},
    {{"Vantrel state (*.vst)", "*.vst"}},
    {{"V41 configuration (*.lod)", "*.lod"}},
    {{"DM41 dump (*.d41)", "*.d41", "All files", "*.*"}},
    {{"DM41 dump (*.d41)", "*.d41"}},
    {{"Program listings (*.txt)", "*.txt", "All files", "*.*"}},
    {{"HP-41 module (*.mod)", "*.mod"}},
    {{"Magnetic card (*.xml)", "*.xml", "All files", "*.*"}},
    {{"Magnetic card (*.xml)", "*.xml"}},
    {{"HP-65 program card (*.prog; *.txt; *.dat)", "*.prog;*.txt;*.dat", "Magnetic card (*.xml)", "*.xml", "All files",
      "*.*"}},
    {{"HP-65 program card (*.prog)", "*.prog"}},
    {{"PNG image (*.png)", "*.png", "Portable bitmap (*.pbm)", "*.pbm"}},
    {{"Text file (*.txt)", "*.txt"}},
    {{"HP-75 files (*.lif, *.dat, *.hpi, *.lex, *.75, *.bas, *.txt)", "*.lif;*.dat;*.hpi;*.lex;*.75;*.bas;*.txt",
      "All files", "*.*"}},
    {{"HP-41 module or ROM image (*.mod, *.rom)", "*.mod;*.rom", "HP-41 module (*.mod)", "*.mod",
      "HP-41 ROM image (*.rom)", "*.rom"}},
    {{"Trace text (*.txt)", "*.txt"}},
    {{"HP-75 ROM image (*.bin)", "*.bin"}},
    {{"LIF disc images (*.dat;*.lif)", "*.dat;*.lif"}},
    {{"LIF disc images (*.dat)", "*.dat"}},
    {{"All files", "*.*"}},
    {{"Data files (*.dat;*.txt)", "*.dat;*.txt"}},
    {{"Keyboard overlay (*.vov)", "*.vov"}},
    {{"HP-41 program card dump (*.raw)", "*.raw"}},
    {{"Magnetic data track (*.xml)", "*.xml"}},
    {{"Program listings and HP-41 programs (*.lst, *.txt, *.prog, *.raw)", "*.lst;*.txt;*.prog;*.raw"}},
    {{"Program listings (*.txt, *.lst, *.prog)", "*.txt;*.lst;*.prog"}},
    {{"Program listing (*.lst, *.txt, *.prog)", "*.lst;*.txt;*.prog"}},
    {{"HP-41 programs (*.raw)", "*.raw"}},
};

// Order matters, as later matches win: "HP-65 program card (*.prog; *.txt; *.dat)" matches prog,
// txt and dat in turn and yields dat.
const char *const extensions[] = {"vst", "xml", "pbm", "raw", "d41", "lod", "prog", "txt", "dat", "png", "vov"};

}  // namespace

const char *file_filter_description(file_filter_id_t id) {
  return id >= 0 && id < FILTER_COUNT ? filters[id].pairs[0] : "";
}

size_t file_filter_build(file_filter_id_t id, char *out, size_t cap) {
  if (id < 0 || id >= FILTER_COUNT) return 0;
  size_t n = 0;
  for (const char *s : filters[id].pairs) {
    if (!s) break;
    size_t len = strlen(s) + 1;
    // len includes the string's own NUL and the extra 1 keeps room for the closing one. On a 0
    // return, out may already hold the earlier strings.
    if (n + len + 1 > cap) return 0;
    memcpy(out + n, s, len);
    n += len;
  }
  if (n + 1 > cap) return 0;
  out[n++] = 0;
  return n;
}

const char *file_filter_default_extension(const char *description) {
  const char *found = "";
  for (const char *ext : extensions) {
    // Holds "*.", up to 9 characters of extension and the NUL; a longer extension would be cut and
    // match too much.
    char pattern[12];
    snprintf(pattern, sizeof pattern, "*.%s", ext);
    if (description && strstr(description, pattern)) found = ext;
  }
  return found;
}
