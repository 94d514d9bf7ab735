/*
 * Reads a card's description from the attributes of an XML element, checks it and brings two old
 * card ids up to date. Everything is gathered in a local copy that reaches the caller only when
 * all the checks have passed.
 */
#include "peripherals/cards/card_info.h"

#include <cstdio>
#include <cstring>

#include "core/state/state_xml.h"

// The games pac's cards GM17 and GM17-2 are named GA17A-1 and GA17A-2.
static void rename_games_card(card_info_t* info) {
  if (strcmp(info->pac, "games67") != 0) return;
  // Id and file must both match, so a card that shares just one of them keeps its names.
  if (!strcmp(info->id, "GM17") && !strcmp(info->file, "GM-17.xml")) {
    snprintf(info->id, sizeof info->id, "GA17A-1");
    snprintf(info->file, sizeof info->file, "GA-17A-1.xml");
  } else if (!strcmp(info->id, "GM17-2") && !strcmp(info->file, "GM-17-2.xml")) {
    snprintf(info->id, sizeof info->id, "GA17A-2");
    snprintf(info->file, sizeof info->file, "GA-17A-2.xml");
  }
}

bool card_state_read_info(const _xmlNode* element, card_info_t* info) {
  static const char* const label_names[CARD_LABELS] = {"A", "B", "C", "D", "E"};
  card_info_t c;
  memset(&c, 0, sizeof c);
  memset(info, 0, sizeof *info);
  bool ok = fetch_attr(element, "pac", c.pac, sizeof c.pac) && fetch_attr(element, "id", c.id, sizeof c.id) &&
            fetch_attr(element, "file", c.file, sizeof c.file) && fetch_attr(element, "name", c.name, sizeof c.name) &&
            fetch_attr(element, "title", c.title, sizeof c.title);
  // The first attribute that fails stops the loop and rejects the element.
  for (int i = 0; ok && i < CARD_LABELS; i++) ok = fetch_attr(element, label_names[i], c.labels[i], sizeof c.labels[i]);
  if (!ok) return false;
  int side = digit_attr(element, "side", 2);
  int clipped = digit_attr(element, "clipped", 3);
  int labelled = digit_attr(element, "labelled", 1);
  // Side 0 is refused here, although the struct allows it for a side not yet known.
  if (side < 1 || clipped < 0 || labelled < 0) return false;
  c.side = side;
  c.clipped = clipped;
  c.labelled = (uint8_t)labelled;
  // Renaming comes after validation and before the copy, so callers see only the new ids;
  // from_hp65 stays 0 from the memset.
  rename_games_card(&c);
  *info = c;
  return true;
}
