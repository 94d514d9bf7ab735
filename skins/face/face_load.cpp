// Reading a face file: lines into statements, then the whole-file checks
// and the fonts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/file_read.h"
#include "skins/face/face_check.h"
#include "skins/face/face_parse.h"

namespace {

// Borrowed, not copied: the services record must stay valid while faces load. Null skips font
// validation.
const face_font_services_t* g_fonts = nullptr;

// Cuts the buffer into lines in place, so the text is consumed. The first failing line ends the
// read.
bool read_lines(face_parse_t* ctx, face_t* face, char* text, size_t length) {
  // A zero byte inside the file ends the text there; whatever follows is ignored.
  char* end = text + strnlen(text, length);
  char* fields[FACE_MAX_FIELDS];
  uint8_t quoted[FACE_MAX_FIELDS];
  bool header = false, size = false;
  char* line = text;
  while (line < end) {
    char* stop = static_cast<char*>(memchr(line, '\n', size_t(end - line)));
    // A last line without a line feed ends at end, where the terminator is then written, so the
    // buffer needs a writable byte after its length.
    if (stop == nullptr) stop = end;
    *stop = 0;
    ctx->line++;
    int n = face_split_fields(line, stop, fields, quoted);
    if (n < 0) return face_fail(ctx, "unterminated string or too many fields");
    // Blank lines give n == 0 and are skipped, but were already counted, which keeps message line
    // numbers true to the file.
    if (n > 0 && !face_parse_statement(ctx, face, fields, quoted, n, &header, &size)) return false;
    line = stop + 1;
  }
  if (!size) return face_fail(ctx, "missing face 1 / size");
  return true;
}

bool read_fonts(face_parse_t* ctx, face_t* face) {
  for (int slot = 0; slot < FACE_FONT_SLOTS; slot++) {
    if (face->font_path[slot] == nullptr) continue;
    char* data = nullptr;
    size_t size = 0;
    // A file of 11 bytes or fewer counts as unreadable. The data is not yet in the face here, so
    // it must be freed on this path.
    if (file_read_all(face->font_path[slot], FACE_MAX_FONT_SIZE, &data, &size) != FILE_READ_OK || size <= 11) {
      free(data);
      return face_fail(ctx, "cannot read font file");
    }
    // From here the face owns the bytes, and face_destroy frees them if a later slot or check
    // fails.
    face->font_data[slot] = reinterpret_cast<uint8_t*>(data);
    face->font_size[slot] = size;
  }
  if (g_fonts != nullptr && g_fonts->validate != nullptr && !g_fonts->validate(face, ctx->error, ctx->size))
    return false;
  return true;
}

}  // namespace

void face_set_font_services(const face_font_services_t* services) { g_fonts = services; }
const face_font_services_t* face_font_services() { return g_fonts; }

face_t* face_load(const char* path, char* error, size_t size) {
  face_parse_t ctx{path != nullptr ? path : "(null)", 0, error, size};
  if (path == nullptr) {
    face_fail(&ctx, "no path");
    return nullptr;
  }
  char* text = nullptr;
  size_t length = 0;
  switch (file_read_all(path, FACE_MAX_FILE_SIZE, &text, &length)) {
    case FILE_READ_OK: break;
    case FILE_READ_CANNOT_OPEN: face_fail(&ctx, "cannot open face"); return nullptr;
    case FILE_READ_TOO_LARGE: face_fail(&ctx, "face file too large"); return nullptr;
    default: face_fail(&ctx, "out of memory"); return nullptr;
  }
  // Zeroed memory gives null pointers and zero counts, which lets face_destroy take a face that
  // failed halfway.
  auto* face = static_cast<face_t*>(calloc(1, sizeof(face_t)));
  if (face == nullptr) {
    free(text);
    face_fail(&ctx, "out of memory");
    return nullptr;
  }
  face->aspect_min = 1;
  face->aspect_max = 1;
  // The chain stops at the first failure, so later steps cannot overwrite its message. The key
  // artwork check comes last, with the font data already loaded.
  bool ok = read_lines(&ctx, face, text, length) && face_check_whole(&ctx, face) && read_fonts(&ctx, face) &&
            face_check_key_artwork(&ctx, face);
  // The face outlives this buffer, so strings it keeps must be copies, never pointers into the
  // fields.
  free(text);
  if (!ok) {
    face_destroy(face);
    return nullptr;
  }
  return face;
}

face_t* face_load_beside(const char* kml_path, const char* name, char* error, size_t size) {
  // Any ".." is refused, even inside a name such as "a..b", along with separators and colons, so
  // the name cannot lead out of the KML's directory.
  if (kml_path == nullptr || name == nullptr || *name == 0 || strstr(name, "..") != nullptr ||
      strpbrk(name, "/\\:") != nullptr) {
    if (error != nullptr && size != 0) snprintf(error, size, "The face must be a plain file name beside the KML.");
    return nullptr;
  }
  const char* slash = strrchr(kml_path, '/');
  const char* backslash = strrchr(kml_path, '\\');
  const char* sep = slash > backslash ? slash : backslash;
  // The length includes the separator: "skins/a.kml" gives 6 and keeps "skins/". Without one it is
  // 0, and the bare name is opened relative to the current directory.
  size_t dir = sep == nullptr ? 0 : size_t(sep - kml_path) + 1;
  size_t n = strlen(name);
  char* path = static_cast<char*>(malloc(dir + n + 1));
  if (path == nullptr) {
    if (error != nullptr && size != 0) snprintf(error, size, "%s:0: out of memory", name);
    return nullptr;
  }
  memcpy(path, kml_path, dir);
  memcpy(path + dir, name, n + 1);
  face_t* face = face_load(path, error, size);
  free(path);
  return face;
}

// Frees everything the face owns, then the face itself; item_count and ann_count must cover only
// initialised entries.
void face_destroy(face_t* face) {
  if (face == nullptr) return;
  for (int i = 0; i < FACE_FONT_SLOTS; i++) {
    free(face->font_path[i]);
    free(face->font_data[i]);
  }
  for (uint64_t i = 0; i < face->item_count; i++) {
    face_item_t* it = &face->items[i];
    free(it->text);
    free(it->cmds);
    free(it->path_anchors);
    free(it->texture.grid);
  }
  free(face->items);
  for (int i = 0; i < face->ann_count; i++) free(face->ann_text[i]);
  free(face);
}
