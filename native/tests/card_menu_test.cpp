// The card commands' dialogs and their state without a calculator.
#include <gtest/gtest.h>

#include "native/card_menu.h"

namespace {

// The whole model name must match: "650" begins with "65" but still gets the general card filter,
// and so does a null model.
TEST(CardMenu, DialogsByModel) {
  struct row_t {
    const char* model;
    bool save;
    file_filter_id_t filter;
  } rows[] = {
      {"65", false, FILTER_HP65_CARD_OPEN}, {"65", true, FILTER_HP65_CARD_SAVE}, {"67", false, FILTER_CARD_OPEN},
      {"97", true, FILTER_CARD_SAVE},       {"650", false, FILTER_CARD_OPEN},    {nullptr, true, FILTER_CARD_SAVE},
  };
  for (const row_t& r : rows) EXPECT_EQ(card_file_filter(r.model, r.save), r.filter) << (r.model ? r.model : "none");
}

// A null calculator is a valid argument and gives a state with both flags off.
TEST(CardMenu, NothingInTheSlotWithoutACalculator) {
  card_menu_state_t s = card_menu_state(nullptr);
  EXPECT_FALSE(s.card_in_slot);
  EXPECT_FALSE(s.writable);
}

}  // namespace
