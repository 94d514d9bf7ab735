/*
 * Writes a card's description, with its track words or HP-65 listing, as one XML element, and
 * reads such elements back into a card_state_t. Reading goes through the callbacks that
 * card_state_reader installs: a shown card fills `shown`, an inserted one fills `inserted` and,
 * where given, the image or the HP-65 text. A description that is already filled is not replaced,
 * and a rejected element leaves the state as it was. card_state_free releases the image and the
 * text.
 */
#include "peripherals/cards/card_slot_element.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/state/state_reader.h"
#include "core/state/state_xml.h"
#include "peripherals/cards/hp65_card.h"
#include "peripherals/cards/magcard_file.h"

enum { CARD_WORD_DIGITS = 7, CARD_WORDS_TEXT = CARD_TRACK_WORDS * CARD_WORD_DIGITS, HP65_STATE_PROG_MAX = 1024 };

// Returns a string the caller must free, or null if the model or the description is missing or the
// XML cannot be built.
char* card_slot_element(const char* model, const card_info_t* info, const card_image_t* image, bool shown,
                        const char* prog) {
  if (!model || !info) return nullptr;
  xmlNode* node = xmlNewNode(nullptr, (const xmlChar*)"card-slot");
  if (!node) return nullptr;
  char digit[2] = {0, 0};
  auto set = [&](const char* name, const char* value) { xmlSetProp(node, (const xmlChar*)name, (const xmlChar*)value); };
  set("model", model);
  if (shown) set("shown", "1");
  if (info->from_hp65) set("source-model", "65");
  set("pac", info->pac);
  set("id", info->id);
  set("file", info->file);
  set("name", info->name);
  set("side", info->side == 2 ? "2" : "1");
  digit[0] = (char)('0' + (info->clipped & 3));
  set("clipped", digit);
  set("labelled", info->labelled ? "1" : "0");
  set("title", info->title);
  static const char* const label_names[CARD_LABELS] = {"A", "B", "C", "D", "E"};
  for (int i = 0; i < CARD_LABELS; i++) set(label_names[i], info->labels[i]);
  if (image) {
    char words[CARD_WORDS_TEXT + 1];
    // Each word becomes seven hex digits from its low 28 bits. The next word overwrites the
    // terminator of the one before, and the array has one extra byte for the last.
    for (int i = 0; i < CARD_TRACK_WORDS; i++)
      snprintf(words + i * CARD_WORD_DIGITS, sizeof words - (size_t)(i * CARD_WORD_DIGITS), "%07x", image->words[i] & 0xFFFFFFFu);
    set("words", words);
    set("dirty", image->dirty ? "1" : "0");
    set("blocked", image->blocked ? "1" : "0");
  }
  if (prog) set("prog", prog);
  char* out = nullptr;
  xmlBuffer* buf = xmlBufferCreate();
  if (buf && xmlNodeDump(buf, nullptr, node, 0, 0) > 0) out = strdup((const char*)xmlBufferContent(buf));
  if (buf) xmlBufferFree(buf);
  xmlFreeNode(node);
  return out;
}

bool card_state_shown(const _xmlNode* element) { return magcard_attr_equals(element, "shown", "1"); }

static bool model_is(const _xmlNode* element, const char* model) {
  char text[16];
  return model && fetch_attr(element, "model", text, sizeof text) && !strcmp(text, model);
}

bool card_state_check(card_state_t* state, const _xmlNode* element) {
  if (state->shown.id[0]) return false;
  bool from_hp65 = xmlHasProp(element, (const xmlChar*)"source-model") != nullptr;
  // A source model is accepted only if it is the 65 and the calculator itself is another model.
  if (from_hp65 && (!magcard_attr_equals(element, "source-model", "65") || !strcmp(state->model, "65"))) return false;
  if (!model_is(element, state->model)) return false;
  if (strcmp(state->model, "65") && strcmp(state->model, "67") && strcmp(state->model, "97")) return false;
  card_info_t info;
  if (!card_state_read_info(element, &info) || !info.id[0]) return false;
  info.from_hp65 = from_hp65 ? 1 : 0;
  state->shown = info;
  return true;
}

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// For an HP-65 the element must carry a valid listing. For the other models the words are
// optional: without them only the description is taken and no image is made.
bool card_state_image(card_state_t* state, const _xmlNode* element) {
  if (state->inserted.side || !model_is(element, state->model)) return false;
  bool hp65 = strcmp(state->model, "65") == 0;
  if (!hp65 && strcmp(state->model, "67") != 0 && strcmp(state->model, "97") != 0) return false;
  card_info_t info;
  if (!card_state_read_info(element, &info)) return false;
  if (hp65) {
    char prog[HP65_STATE_PROG_MAX];
    char* text = nullptr;
    if (!fetch_attr(element, "prog", prog, sizeof prog) || !hp65_card_text_valid(prog) || !(text = strdup(prog)))
      return false;
    free(state->hp65_text);
    state->hp65_text = text;
    state->inserted = info;
    return true;
  }
  if (!xmlHasProp(element, (const xmlChar*)"words")) {
    state->inserted = info;
    return true;
  }
  char words[CARD_WORDS_TEXT + 1];
  int dirty = digit_attr(element, "dirty", 1), blocked = digit_attr(element, "blocked", 1);
  if (dirty < 0 || blocked < 0 || !fetch_attr(element, "words", words, sizeof words) || strlen(words) != CARD_WORDS_TEXT)
    return false;
  card_image_t* image = card_image_new();
  if (!image) return false;
  // The first digit of a word ends up highest, as each further one shifts it by 4 bits. Digits 0
  // to 6 build word 0, digits 7 to 13 word 1.
  for (int i = 0; i < CARD_WORDS_TEXT; i++) {
    int d = hex_digit(words[i]);
    if (d < 0) {
      free(image);
      return false;
    }
    image->words[i / CARD_WORD_DIGITS] = (image->words[i / CARD_WORD_DIGITS] << 4) | (uint32_t)d;
  }
  // Bit 0 of `clipped` belongs to side 1 and bit 1 to side 2, so side 2 with clipped 2 gives 1.
  // The shift needs `side` to be 1 or 2.
  image->write_protect = (info.clipped >> (info.side - 1)) & 1;
  image->dirty = (uint8_t)dirty;
  image->blocked = (uint8_t)blocked;
  // The old image goes only once the new one has been read in full.
  free(state->image);
  state->image = image;
  state->inserted = info;
  return true;
}

static bool reader_element(void* data, const _xmlNode* element, bool shown, char* message, size_t cap) {
  card_state_t* state = (card_state_t*)data;
  bool ok = shown ? card_state_check(state, element) : card_state_image(state, element);
  if (!ok) snprintf(message, cap, "The %s card's element is not valid for this calculator.", shown ? "shown" : "inserted");
  return ok;
}

static bool reader_has_image(void* data) {
  const card_state_t* state = (const card_state_t*)data;
  return state->image != nullptr || state->hp65_text != nullptr;
}
static bool reader_in_slot(void* data) { return ((card_state_t*)data)->inserted.side != 0; }

// The reader keeps the pointer to the state, which must therefore outlive the reader's use.
void card_state_reader(card_state_t* state, state_card_reader_t* reader) {
  reader->element = reader_element;
  reader->has_image = reader_has_image;
  reader->in_slot = reader_in_slot;
  reader->data = state;
}

void card_state_free(card_state_t* state) {
  free(state->image);
  state->image = nullptr;
  free(state->hp65_text);
  state->hp65_text = nullptr;
}
