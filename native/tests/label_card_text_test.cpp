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
