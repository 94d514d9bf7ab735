// How the cards of a collection are named, shown, ordered and related: the
// Pac column, natural order, numbered pairs and the sides of one program.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/magcard_file.h"

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* card_display_name(const card_library_entry_t* card) { return card->name[0] ? card->name : card->id; }

// Digit runs compare by value, other characters by byte: "GM-9" comes before "GM-10". Leading
// zeros are skipped, so "A07" and "A7" compare equal and callers needing a strict order must break
// the tie themselves.
int natural_compare(const char* a, const char* b) {
  size_t i = 0, j = 0;
  for (;;) {
    if (!a[i]) return b[j] ? -1 : 0;
    if (!b[j]) return 1;
    if (is_digit(a[i]) && is_digit(b[j])) {
      while (a[i] == '0' && is_digit(a[i + 1])) i++;
      while (b[j] == '0' && is_digit(b[j + 1])) j++;
      size_t la = 0, lb = 0;
      while (is_digit(a[i + la])) la++;
      while (is_digit(b[j + lb])) lb++;
      // With leading zeros gone, the longer run is the larger number; no conversion is done, so
      // long runs can't overflow.
      if (la != lb) return la < lb ? -1 : 1;
      int c = memcmp(a + i, b + j, la);
      if (c) return c < 0 ? -1 : 1;
      i += la;
      j += lb;
      continue;
    }
    if (a[i] != b[j]) return (unsigned char)a[i] < (unsigned char)b[j] ? -1 : 1;
    i++;
    j++;
  }
}

static bool starts_with(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

bool card_entry_pac_label(const card_library_entry_t* card, const char* model, char* dest, size_t cap) {
  if (!card || !dest || cap == 0) return false;
  dest[0] = 0;
  // The two standard pacs are counterparts, so each model hides the one made for the other.
  if (model && ((!strcmp(model, "67") && !strcmp(card->pac, "standard-hp97-revc")) ||
                (!strcmp(model, "97") && !strcmp(card->pac, "standard-hp67-revd"))))
    return false;
  static const char* const prefixes[] = {"HP-67/97 ", "HP-65 ", "HP-67 ", "HP-97 "};
  const char* rest = card->pac_name;
  const char* removed = "";
  for (int i = 0; i < 4; i++) {
    if (!model && i >= 2) break;  // without a model "HP-67 " and "HP-97 " stay part of the name
    // The order of the prefixes doesn't matter for "HP-67/97 ": its slash keeps it from matching
    // "HP-67 ".
    if (starts_with(rest, prefixes[i])) {
      removed = prefixes[i];
      rest += strlen(prefixes[i]);
      break;
    }
  }
  const char* prefix = "";
  if (model) {
    bool native = (card->kind == CARD_KIND_HP67 && (!strcmp(model, "67") || !strcmp(model, "97"))) ||
                  (card->kind == CARD_KIND_HP65 && !strcmp(model, "65"));
    // Only cards foreign to the model show a prefix. "HP-65 Math" on an HP-65 card reads "Math"
    // for model 65 and "HP-65 Math" for model 67; a name without a prefix gets one from the kind
    // or pac.
    if (!native) {
      if (removed[0]) prefix = removed;
      else if (card->kind == CARD_KIND_HP65) prefix = "HP-65 ";
      else if (!strcmp(card->pac, "standard-hp67-revd")) prefix = "HP-67 ";
      else if (!strcmp(card->pac, "standard-hp97-revc")) prefix = "HP-97 ";
      else prefix = "HP-67/97 ";
    }
  }
  static const char ul[] = "Users' Library Solutions: ";
  // "Users' Library Solutions: Games" becomes "UL: Games". In the other case an empty name falls
  // back to the pac id.
  if (starts_with(rest, ul)) snprintf(dest, cap, "%sUL: %s", prefix, rest + sizeof ul - 1);
  else snprintf(dest, cap, "%s%s", prefix, rest[0] ? rest : card->pac);
  return true;
}

int card_entry_compare(const card_library_entry_t* a, const card_library_entry_t* b, const char* model) {
  char la[CARD_PAC_LABEL_MAX], lb[CARD_PAC_LABEL_MAX];
  // A hidden card gets an empty label and so sorts ahead of the shown ones.
  if (!card_entry_pac_label(a, model, la, sizeof la)) la[0] = 0;
  if (!card_entry_pac_label(b, model, lb, sizeof lb)) lb[0] = 0;
  int c = natural_compare(la, lb);
  if (!c) c = natural_compare(card_display_name(a), card_display_name(b));
  // The id settles ties that natural order leaves, such as "A07" against "A7".
  if (!c) c = strcmp(a->id, b->id);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The first match wins, and it may be the card passed in. A null collection or card gives -1.
int card_collection_find(const card_collection_t* collection, const card_library_entry_t* card, const char* name) {
  for (int i = 0; collection && card && i < collection->count; i++) {
    const card_library_entry_t* e = &collection->cards[i];
    if (e->kind == card->kind && !strcmp(e->pac, card->pac) && !strcmp(card_display_name(e), name)) return i;
  }
  return -1;
}

// Odd numbers pair with the next even one: for "X-3" the partner is "X-4" and side is 1, for "X-4"
// it is "X-3" and side is 2. side is written only when a partner is found.
int card_side_partner(const card_collection_t* collection, int index, int* side) {
  const card_library_entry_t* card = card_collection_entry(collection, index);
  if (!card) return -1;
  const char* name = card_display_name(card);
  char base[sizeof card->name + sizeof card->id];
  snprintf(base, sizeof base, "%s", name);
  unsigned number = 1;
  const char* dash = strrchr(name, '-');
  size_t digits = dash ? strlen(dash + 1) : 0;
  bool tail = dash && digits >= 1 && digits <= 3 && strspn(dash + 1, "0123456789") == digits;
  if (tail) {
    char stem[sizeof base], first[sizeof base + 2];
    snprintf(stem, sizeof stem, "%.*s", (int)(dash - name), name);
    snprintf(first, sizeof first, "%s-1", stem);
    // A numeric ending is a side number only if the stem or its "-1" card exists in the same pac.
    // Otherwise "SD-14" is a full name, counts as number 1 and looks for "SD-14-2".
    if (card_collection_find(collection, card, stem) >= 0 || card_collection_find(collection, card, first) >= 0) {
      number = (unsigned)atoi(dash + 1);
      if (number == 0) return -1;
      snprintf(base, sizeof base, "%s", stem);
    }
  }
  unsigned partner = number % 2 ? number + 1 : number - 1;
  char wanted[sizeof base + 12];
  snprintf(wanted, sizeof wanted, "%s-%u", base, partner);
  int found = card_collection_find(collection, card, wanted);
  // The first card of a pair may carry no number: "X-2" also accepts plain "X".
  if (found < 0 && partner == 1) found = card_collection_find(collection, card, base);
  if (found >= 0 && side) *side = number % 2 ? 1 : 2;
  return found;
}

size_t card_name_stem_length(const char* name) {
  size_t n = strlen(name);
  // The length test keeps at least one character, so a name that is just "-1" stays whole.
  if (n > 2 && (name[n - 2] == '-' || name[n - 2] == '_') && (name[n - 1] == '1' || name[n - 1] == '2')) n -= 2;
  return n;
}

static bool same_stem(const char* a, const char* b) {
  size_t la = card_name_stem_length(a), lb = card_name_stem_length(b);
  return la == lb && memcmp(a, b, la) == 0;
}

bool card_find_program_side(const card_collection_t* collection, int index, int side, card_image_t* track) {
  const card_library_entry_t* card = card_collection_entry(collection, index);
  if (!card || (side != 1 && side != 2) || !track) return false;
  // Bits 24 to 27 of the first word must hold this value, so a card with a matching name but the
  // other side's header is passed over.
  uint32_t wanted_header = side == 1 ? 3 : 4;
  for (int i = 0; i < collection->count; i++) {
    const card_library_entry_t* e = &collection->cards[i];
    if (i == index || e->kind != card->kind || strcmp(e->pac, card->pac) != 0) continue;
    // For side 1 a recorded first_track decides alone, by exact id; similar names count only
    // without it or for side 2.
    bool match = side == 1 && card->first_track[0]
                     ? strcmp(e->id, card->first_track) == 0
                     : same_stem(card_display_name(e), card_display_name(card)) || same_stem(e->id, card->id);
    char path[CARD_PATH_MAX];
    card_image_t image;
    // The file is read only after the cheap name test, and a failed read just moves on to the next
    // card. track stays untouched unless a side is found.
    if (match && card_entry_path(collection, i, path, sizeof path) && magcard_read_image(path, false, &image) &&
        ((image.words[0] >> 24) & 15) == wanted_header) {
      *track = image;
      return true;
    }
  }
  return false;
}

// Strips the endings that tell the cards of one program apart. Outside the ul- pacs "SD-04A2"
// gives "SD-04" for an HP-67 card and "SD-04A" for an HP-65 one; in them "123b" gives "123".
size_t card_program_stem(const char* pac, const char* name, int kind) {
  size_t n = strlen(name);
  if (n >= 3 && name[n - 2] == '-' && name[n - 1] >= '1' && name[n - 1] <= '9') n -= 2;
  bool ul = strncmp(pac, "ul-", 3) == 0;
  // These tests see the name without its "-1" to "-9", so "SD-04A-2" ends at "SD-04A" and loses no
  // more.
  if (!ul && n >= 3 && is_digit(name[n - 3]) && name[n - 2] >= 'A' && name[n - 2] <= 'Z' && name[n - 1] >= '1' &&
      name[n - 1] <= '9')
    n -= kind == CARD_KIND_HP67 ? 2 : 1;
  else if (ul && n >= 2 && name[n - 1] >= 'a' && name[n - 1] <= 'z' && is_digit(name[n - 2]))
    n -= 1;
  return n;
}

// A slot card without an id matches nothing. The slot description has no kind, so the library
// card's kind sets the stem rule for both names.
bool card_same_program(const card_info_t* slot_card, const card_library_entry_t* card) {
  if (!slot_card || !card || !slot_card->id[0] || strcmp(slot_card->pac, card->pac) != 0) return false;
  const char* a = slot_card->name;
  const char* b = card_display_name(card);
  size_t la = card_program_stem(slot_card->pac, a, card->kind), lb = card_program_stem(card->pac, b, card->kind);
  // The lengths are compared first, which keeps memcmp inside both names.
  return la == lb && memcmp(a, b, la) == 0;
}

// Case counts, so the same digest in upper and lower case hex compares as different.
int digest_compare(const char* a, const char* b) { return strcmp(a, b); }
