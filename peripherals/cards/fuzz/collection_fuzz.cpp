// libFuzzer harness of the card collection readers: the manifest of a
// collection and the models.json text that lists collections. A manifest
// that loads must give cards that keep its rules; every card of it is named,
// ordered and paired as the Card Library would.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/card_text.h"
#include "peripherals/cards/models_json.h"

static void check_text(const char* text, size_t cap) {
  if (!utf8_text_valid(text, cap, false)) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = (const char*)data;
  char names[8][JSON_NAME_MAX];
  int n = card_pacs_read_ids(text, size, names, 8);
  if (n > 8) abort();
  for (int i = 0; i < n; i++)
    if (!names[i][0] || strlen(names[i]) >= JSON_NAME_MAX || strchr(names[i], '\\')) abort();

  card_collection_t* coll = card_collection_load_memory(text, size, "cards/fuzz/manifest.xml");
  if (!coll) return 0;
  if (coll->count > CARD_COLLECTION_CARDS_MAX) abort();
  for (int i = 0; i < coll->count; i++) {
    const card_library_entry_t* e = card_collection_entry(coll, i);
    if (!e->pac[0] || !e->id[0] || !e->title[0] || !e->file[0] || strpbrk(e->file, "/\\:")) abort();
    check_text(e->title, sizeof e->title);
    check_text(e->pac_name, sizeof e->pac_name);
    for (int k = 0; k < CARD_LABELS; k++) check_text(e->labels[k], sizeof e->labels[k]);
    char label[CARD_PAC_LABEL_MAX];
    static const char* const models[] = {"65", "67", "97", nullptr};
    for (const char* model : models) card_entry_pac_label(e, model, label, sizeof label);
    int side = 0;
    int partner = card_side_partner(coll, i, &side);
    if (partner >= coll->count || (partner >= 0 && side != 1 && side != 2)) abort();
    if (i > 0) card_entry_compare(e, card_collection_entry(coll, i - 1), "67");
  }
  card_collection_free(coll);
  return 0;
}
