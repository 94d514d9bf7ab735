#include <gtest/gtest.h>

#include "native/label_card_text.h"

TEST(LabelCardText, EditAndStoredForms) {
  struct row {
    const char* stored;
    const char* edit;
    const char* back;  // what the edit's text stores again
  };
  const row rows[] = {
      {"x", "x", "x"},
      {"SIN\nf:COS", "SIN\r\nf:COS", "SIN\nf:COS"},
      {"SIN; f:COS", "SIN\r\nf:COS", "SIN\nf:COS"},  // one line with "; f:" becomes two
      {"A\nB; f:C", "A\r\nB; f:C", "A\nB; f:C"},      // more than one line stays as it is
      {"", "", ""},
  };
  for (const row& r : rows) {
    char edit[LABEL_CARD_EDIT_MAX], back[LABEL_CARD_EDIT_MAX];
    label_card_edit_text(r.stored, edit, sizeof edit);
    EXPECT_STREQ(edit, r.edit) << r.stored;
    label_card_stored_text(edit, back, sizeof back);
    EXPECT_STREQ(back, r.back) << r.stored;
  }
  char back[8];
  label_card_stored_text("a\rb\r\nc", back, sizeof back);  // a lone CR stays
  EXPECT_STREQ(back, "a\rb\nc");
  EXPECT_STREQ(label_card_hint(true), "A-E: up to 3 lines each. Press Enter for a new line.");
  EXPECT_STREQ(label_card_hint(false), "A-E: up to 2 lines each. Press Enter for a new line.");
}

#include <string>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/testsupport/card_calculators.h"
#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/testsupport/counting_family.h"

// OK of the dialog on an HP-67 test machine with a card in the slot.
TEST(LabelCardText, StoredOnTheCardInTheSlot) {
  test_definition_t def(hp67_card_definition());
  calc_t* calc = calc_open_definition(def.path.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  const char* refusal = nullptr;
  const char* edits[6] = {"Title", "SIN\r\nf:COS", "", "", "", ""};
  EXPECT_FALSE(label_card_store(calc, edits, &refusal));  // no card in the slot
  EXPECT_STREQ(refusal, LABEL_CARD_REFUSAL);
  ASSERT_TRUE(card_insert(calc, nullptr, true, false));
  sim_event(calc->sim, calc->card_reader_chip, EVENT_RESET, 0, 0, nullptr);  // the reader hands it back

  const std::string title79(79, 't'), title80(80, 't');
  const char* three_lines[6] = {"T", "a\r\nb\r\nc", "", "", "", ""};  // 2 lines at most off the HP-65
  EXPECT_FALSE(label_card_store(calc, three_lines, &refusal));
  EXPECT_STREQ(refusal, "Check the line limit and use at most 79 UTF-8 bytes for the title and 39 for each key.");
  const char* long_title[6] = {title80.c_str(), "", "", "", "", ""};
  EXPECT_FALSE(label_card_store(calc, long_title, &refusal));
  const char* invalid[6] = {"T", "\xC3", "", "", "", ""};
  EXPECT_FALSE(label_card_store(calc, invalid, &refusal));
  EXPECT_FALSE(card_slot_info(calc)->labelled);

  edits[0] = title79.c_str();
  ASSERT_TRUE(label_card_store(calc, edits, &refusal));
  EXPECT_EQ(refusal, nullptr);
  EXPECT_STREQ(card_slot_info(calc)->title, title79.c_str());
  EXPECT_STREQ(card_slot_info(calc)->labels[0], "SIN\nf:COS");
  EXPECT_TRUE(card_slot_info(calc)->labelled);
  calc_free(calc);
}
