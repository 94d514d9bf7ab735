#include "native/card_menu.h"

#include <cstring>

// The card slot's operations come with their own header; a program built
// without them keeps the card commands grayed.
#if __has_include("instance/calc_card.h")
#include "instance/calc_card.h"
#define VL_CARD_SLOT_OPERATIONS 1
#else
#define VL_CARD_SLOT_OPERATIONS 0
#endif

bool card_commands_built() { return VL_CARD_SLOT_OPERATIONS; }

card_menu_state_t card_menu_state(const calc_t* calc) {
  card_menu_state_t s = {false, false};
#if VL_CARD_SLOT_OPERATIONS
  const card_info_t* info = card_slot_info(calc);
  s.card_in_slot = info != nullptr;
  int side_bit = info && info->side == 2 ? 2 : 1;
  s.writable = info && !(info->clipped & side_bit) && !card_slot_moving(calc);
#else
  (void)calc;
#endif
  return s;
}

file_filter_id_t card_file_filter(const char* model, bool save) {
  bool hp65 = model && strcmp(model, "65") == 0;
  if (save) return hp65 ? FILTER_HP65_CARD_SAVE : FILTER_CARD_SAVE;
  return hp65 ? FILTER_HP65_CARD_OPEN : FILTER_CARD_OPEN;
}
