// Reading a card's .vector picture: the first section of the file, one
// keyword line at a time; lines that match no keyword are ignored.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/util/file_read.h"
#include "peripherals/cards/card_picture.h"

namespace {

// Turns picture text into the fields of a card_picture_t. card_picture_load clears the picture and
// builds the file name, card_picture_parse reads the file into memory, and card_picture_parse_text
// cuts it into lines for read_line. That sets a field directly or hands the rest of the line to
// the helpers for rows, graphics and legends. Graphics and legends add up to their limits, whereas
// a repeated title or number replaces the earlier one. Line order matters, since a legend can
// attach to the latest graphic stored before it.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool starts_with(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

// A signed decimal number after leading white space; 0 when there is none,
// held within the 32-bit range.
int32_t read_value(const char* s, const char** end = nullptr) {
  while (is_space(*s)) s++;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int64_t v = 0;
  while (*s >= '0' && *s <= '9') {
    // Growth stops once v is past 2147483648, so it stays far inside 64 bits; later digits are
    // still skipped, leaving the end pointer behind the whole number.
    if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (*s - '0');
    s++;
  }
  // Without digits this points just behind the sign, which is how add_legend tells a missing
  // number from a real 0.
  if (end) *end = s;
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// Without leading spaces, cut to cap - 1 bytes, without trailing spaces and CRs.
void text_copy_trimmed(char* dst, size_t cap, const char* src) {
  while (*src == ' ') src++;
  size_t n = strlen(src);
  // Cutting comes before the trailing trim, so a cut that lands after a space leaves no space at
  // the end.
  if (n > cap - 1) n = cap - 1;
  memcpy(dst, src, n);
  while (n > 0 && (dst[n - 1] == ' ' || dst[n - 1] == '\r')) n--;
  dst[n] = 0;
}

// A token of at most 7 characters; a longer run goes on as the next token.
const char* read_token(const char* s, char token[8]) {
  while (is_space(*s)) s++;
  // Seven characters and the closing zero fill the token: "template" reads as "templat", then "e".
  int n = 0;
  while (*s && !is_space(*s) && n < 7) token[n++] = *s++;
  token[n] = 0;
  return n > 0 ? s : nullptr;
}

void add_graphic(const char* rest, card_picture_t* pic) {
  if (pic->graphic_count >= CARD_PICTURE_GRAPHICS) return;
  char t1[8], t2[8], t3[8];
  const char* a = read_token(rest, t1);
  const char* b = a ? read_token(a, t2) : nullptr;
  const char* c = b ? read_token(b, t3) : nullptr;
  // A title graphic needs the third token too, though only to prove that a path follows; the path
  // itself is taken from behind the second token.
  if (!c) return;
  card_picture_graphic_t g{};
  const char* color;
  const char* path;
  if (strcmp(t1, "title") == 0) {
    g.row = 2;
    g.key = -1;
    color = t2;
    path = b;
  } else {
    g.row = t1[0] == 'f' ? 0 : 1;
    // Only the first character counts, and anything outside A to E falls back to key A.
    g.key = t2[0] >= 'A' && t2[0] <= 'E' ? t2[0] - 'A' : 0;
    color = t3;
    path = c;
  }
  g.gold = strcmp(color, "gold") == 0;
  while (is_blank(*path)) path++;
  if (starts_with(path, "winding ")) {
    g.winding = true;
    path += 8;
  }
  const size_t n = strlen(path);
  g.path = static_cast<char*>(malloc(n + 1));
  // Without memory the graphic is dropped and the count stays, so each counted entry has a path.
  if (!g.path) return;
  memcpy(g.path, path, n + 1);
  // The picture now owns the path, and card_picture_clear frees it.
  pic->graphics[pic->graphic_count++] = g;
}

void add_legend(const char* rest, card_picture_t* pic) {
  if (pic->legend_count >= CARD_PICTURE_LEGENDS) return;
  while (is_blank(*rest)) rest++;
  int32_t graphic = 0;
  if (starts_with(rest, "graphic ")) {
    // A legend tied to a graphic is dropped when none has been stored yet. The count then serves
    // as the 1-based number of the latest one.
    if (pic->graphic_count == 0) return;
    graphic = pic->graphic_count;
    rest += 8;
  }
  char color[8];
  const char* s = read_token(rest, color);
  if (!s) return;
  int32_t v[3];
  for (int32_t& value : v) {
    while (is_space(*s)) s++;
    const char* end = nullptr;
    value = read_value(s, &end);
    const char* digits = *s == '+' || *s == '-' ? s + 1 : s;
    if (end == digits) return;
    s = end;
  }
  // The size may not exceed y: "gold 5000 300 200 ABC" is kept, while a size of 301 at y 300 drops
  // the line.
  if (v[0] < 0 || v[0] > 9999 || v[1] < 1 || v[1] > 2000 || v[2] < 1 || v[2] > v[1]) return;
  while (is_space(*s)) s++;
  char cut[96];
  text_copy_trimmed(cut, sizeof cut, s);
  if (!cut[0]) return;
  // The slot is taken only after all checks, so a bad line leaves no half-filled legend.
  card_picture_legend_t& l = pic->legends[pic->legend_count++];
  l = card_picture_legend_t{};
  l.x = v[0];
  l.y = v[1];
  l.size = v[2];
  l.graphic = graphic;
  l.gold = strcmp(color, "gold") == 0;
  memcpy(l.text, cut, sizeof cut);
}

bool contains(const char* line, const char* word) { return strstr(line, word) != nullptr; }

// One line of the section.
void read_line(const char* line, card_picture_t* p) {
  // The value starts behind the first colon; further colons belong to it. Prefixes below include
  // their colon, so "id:" does not catch "id-right:".
  const char* after = strchr(line, ':');
  after = after ? after + 1 : line;
  if (starts_with(line, "template:")) p->template_hp65 = contains(line, "hp65");
  else if (starts_with(line, "badge:")) {
    // Both flags are set from each badge line, so a later line can switch either one off again.
    p->badge_right = contains(line, "right");
    p->badge_none = contains(line, "none");
  } else if (strcmp(line, "layout: reversible") == 0) p->reversible = true;
  else if (strcmp(line, "track: 1") == 0) p->track = 1;
  else if (strcmp(line, "track: 2") == 0) p->track = 2;
  else if (strcmp(line, "tab-1: intact") == 0) p->tab1_intact = true;
  else if (strcmp(line, "tab-2: intact") == 0) p->tab2_intact = true;
  else if (starts_with(line, "rotate:")) p->rotate = contains(line, "180");
  else if (starts_with(line, "band-from:")) p->band_from = read_value(after);
  else if (starts_with(line, "col-a:")) p->column_a = read_value(after);
  else if (starts_with(line, "col-pitch:")) p->column_pitch = read_value(after);
  else if (starts_with(line, "star:")) p->star = contains(line, "yes");
  else if (starts_with(line, "title-color:")) p->title_gold = contains(line, "gold");
  else if (starts_with(line, "title-center:")) p->title_centre = read_value(after);
  else if (starts_with(line, "id-right:")) p->id_right = read_value(after);
  else if (starts_with(line, "id-shift:")) p->id_shift = read_value(after);
  else if (starts_with(line, "title-shift:")) p->title_shift = read_value(after);
  else if (starts_with(line, "label-shift:")) p->label_shift = read_value(after);
  else if (starts_with(line, "edge:")) text_copy_trimmed(p->edge, sizeof p->edge, after);
  else if (starts_with(line, "id:")) text_copy_trimmed(p->id, sizeof p->id, after);
  else if (starts_with(line, "title:")) text_copy_trimmed(p->title, sizeof p->title, after);
  else if (starts_with(line, "turned:")) text_copy_trimmed(p->turned, sizeof p->turned, after);
  else if (starts_with(line, "f:")) card_picture_key_row(after, p->f_row);
  else if (starts_with(line, "n:")) card_picture_key_row(after, p->n_row);
  else if (starts_with(line, "code:")) p->template_code = uint32_t(read_value(after));
  else if (starts_with(line, "pac:")) p->pac_number = uint32_t(read_value(after));
  else if (starts_with(line, "card:")) p->card_number = uint32_t(read_value(after));
  else if (starts_with(line, "graphic:")) add_graphic(after, p);
  else if (starts_with(line, "legend:")) add_legend(after, p);
}

}  // namespace

void card_picture_key_row(const char* line, char row[CARD_LABELS][CARD_PICTURE_LABEL]) {
  for (int k = 0; k < CARD_LABELS; k++) {
    // Pieces that are missing become empty labels: "a|b" fills two and blanks three, and text
    // behind a fifth bar is ignored.
    char piece[CARD_PICTURE_LABEL] = "";
    if (line) {
      const char* bar = strchr(line, '|');
      size_t n = bar ? size_t(bar - line) : strlen(line);
      if (n > CARD_PICTURE_LABEL - 1) n = CARD_PICTURE_LABEL - 1;
      memcpy(piece, line, n);
      piece[n] = 0;
      // Null marks the end of the line for the remaining labels.
      line = bar ? bar + 1 : nullptr;
    }
    text_copy_trimmed(row[k], CARD_PICTURE_LABEL, piece);
  }
}

void card_picture_clear(card_picture_t* picture) {
  if (!picture) return;
  // The count and the paths are read here, so a new picture must be zeroed before its first clear.
  for (int i = 0; i < picture->graphic_count && i < CARD_PICTURE_GRAPHICS; i++) free(picture->graphics[i].path);
  // The zeroed count makes a second clear harmless to the freed paths.
  memset(picture, 0, sizeof *picture);
}

bool card_picture_parse_text(const char* text, size_t size, card_picture_t* picture) {
  if (!text || !picture) return false;
  // One buffer per thread keeps 64 KB off the stack; its content is overwritten by the next line.
  static thread_local char line[CARD_PICTURE_LINE_MAX + 1];
  bool in_section = false;
  size_t at = 0;
  while (at < size) {
    // At most 65535 bytes per read; the line then ends at its first CR or LF.
    size_t n = 0;
    // The rest of an overlong line comes back as a line of its own and is matched against the
    // keywords again.
    while (at + n < size && n < CARD_PICTURE_LINE_MAX) {
      const char c = text[at + n++];
      if (c == '\n') break;
    }
    memcpy(line, text + at, n);
    line[n] = 0;
    at += n;
    // A lone CR also ends the line, and the rest of that read is thrown away.
    line[strcspn(line, "\r\n")] = 0;
    if (line[0] == '[') {
      // The second "[" line ends the reading; text ahead of the first is skipped.
      if (in_section) break;
      in_section = true;
      continue;
    }
    if (in_section) read_line(line, picture);
  }
  return in_section && (picture->id[0] || picture->title[0] || picture->graphic_count > 0 || picture->legend_count > 0);
}

bool card_picture_parse(const char* path, card_picture_t* picture) {
  char* data = nullptr;
  size_t size = 0;
  if (!path || file_read_all(path, CARD_PICTURE_FILE_MAX, &data, &size) != FILE_READ_OK) return false;
  const bool ok = card_picture_parse_text(data, size, picture);
  // The picture holds its own copies of all texts, so the file data can go.
  free(data);
  return ok;
}

bool card_picture_load(const char* card_path, card_picture_t* picture) {
  if (!card_path || !picture) return false;
  card_picture_clear(picture);
  char path[4096];
  const size_t n = strlen(card_path);
  // The 8 bytes are the seven of ".vector" and the closing zero, so a card path may have up to
  // 4088 bytes.
  if (n + 8 > sizeof path) return false;
  memcpy(path, card_path, n);
  memcpy(path + n, ".vector", 8);
  const bool ok = card_picture_parse(path, picture);
  // Set after parsing, so "tab-1: intact" in the file has no effect on a picture loaded this way.
  picture->tab1_intact = false;
  picture->tab2_intact = false;
  return ok;
}
