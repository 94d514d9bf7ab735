/*
 * Reads the card slot without changing it to tell what the menu can offer, and picks a file dialog
 * by model, where a null model gets the general card dialogs.
 */
#include "native/card_menu.h"

#include <cstring>

#include "instance/calc_card.h"
#include "instance/calc_card_library.h"

card_menu_state_t card_menu_state(const calc_t* calc) {
  card_menu_state_t s = {false, false};
  s.card_in_slot = card_slot_info(calc) != nullptr;
  s.writable = card_side_writable(calc) && !card_slot_moving(calc);
  return s;
}

file_filter_id_t card_file_filter(const char* model, bool save) {
  bool hp65 = model && strcmp(model, "65") == 0;
  if (save) return hp65 ? FILTER_HP65_CARD_SAVE : FILTER_CARD_SAVE;
  return hp65 ? FILTER_HP65_CARD_OPEN : FILTER_CARD_OPEN;
}
