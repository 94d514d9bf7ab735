// A picture made from a card's own label, and the code notches of a card.
#include <cstring>

#include "core/util/strings.h"

#include "peripherals/cards/card_picture.h"

namespace {

// Builds a picture from label data and works out where the code notches lie. For a picture not
// read from a file, card_picture_from_label clears it, then sends each key label through
// split_label, which cuts it into an f and an n text. The translated mark and the scale are
// refreshed either way. card_notch_positions reads the template and code numbers, which a fresh
// label picture leaves at zero, so it has no notches.
void copy_cut(char* dst, const char* src, size_t n) {
  if (n > CARD_PICTURE_LABEL - 1) n = CARD_PICTURE_LABEL - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
}

// One key label into the f and n rows.
void split_label(const char* label, bool hp65, char* f, char* n) {
  const char* lf = strchr(label, '\n');
  // An HP-65 label stays whole in the n row, line break included. Otherwise "A\nf: B" gives n "A"
  // and f "B", while "B\nA" gives f "B" and n "A".
  if (hp65 || !lf) {
    copy_cut(n, label, strlen(label));
    return;
  }
  const char* second = lf + 1;
  if (strncmp(second, "f: ", 3) == 0) {
    copy_cut(n, label, size_t(lf - label));
    copy_cut(f, second + 3, strlen(second + 3));
  } else {
    copy_cut(f, label, size_t(lf - label));
    copy_cut(n, second, strlen(second));
  }
}

}  // namespace

void card_picture_from_label(const card_label_source_t* source, card_picture_t* picture, bool loaded) {
  if (!source || !source->info || !picture) return;
  const card_info_t* info = source->info;
  if (!loaded) {
    card_picture_clear(picture);
    picture->label = true;
    const bool hp65 = source->hp65 || info->from_hp65;
    picture->template_hp65 = hp65;
    picture->badge_right = hp65;
    str_copy_bounded(picture->title, info->title, sizeof picture->title);
    str_copy_bounded(picture->id, info->name, sizeof picture->id);
    for (int k = 0; k < CARD_LABELS; k++) {
      // The extra byte ends a label that fills its whole array.
      char label[sizeof info->labels[k] + 1];
      memcpy(label, info->labels[k], sizeof info->labels[k]);
      label[sizeof info->labels[k]] = 0;
      split_label(label, hp65, picture->f_row[k], picture->n_row[k]);
    }
    picture->tab1_intact = (info->clipped & 1) == 0;
    picture->tab2_intact = (info->clipped & 2) == 0;
  }
  picture->translated = info->from_hp65 != 0;
  picture->scale = source->scale;
}

int32_t card_notch_positions(const card_picture_t* picture, double positions[CARD_NOTCHES_MAX]) {
  if (!picture || !positions) return 0;
  uint32_t code;
  double base, step;
  if (picture->template_hp65) {
    if (picture->template_code < 1 || picture->template_code > 799) return 0;
    code = picture->template_code;
    base = 912;
    step = 429.2;
  } else {
    if (picture->card_number < 1 || picture->card_number > 39 || picture->pac_number > 24) return 0;
    // The limits keep the code within three digits: 24 * 40 + 39 = 999.
    code = picture->pac_number * 40 + picture->card_number;
    base = 897;
    step = 427.2;
  }
  const uint32_t digits[3] = {code % 10, code / 10 % 10, code / 100 % 10};
  int32_t count = 0;
  positions[count++] = base;
  // Four bits per digit, units first and lowest bit first: code 85 adds steps 1 and 3 for the 5
  // and step 8 for the 8.
  for (int j = 1; j <= 12; j++)
    if (digits[(j - 1) / 4] >> ((j - 1) % 4) & 1) positions[count++] = base + j * step;
  return count;
}
