// Program steps as the calculators' displays show them: plain, with the
// HP-95C's program letter and with the HP-55's point.
#include <gtest/gtest.h>

#include <string>

#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_text.h"

namespace {

// The rows fix how each model's punctuation is read. A dash separates codes when no descriptor is
// given, but starts a negative code on the 97, so "31-22" gives 31 and -22 there. A point opens a
// new code on the 16c, so "42.1" gives 42 and .1. Eight codes are accepted and nine refused. The
// 95c needs a program letter and a dash, and b is stored as B; the 55 needs its point and enough
// leading blanks.
TEST(DisplayStep, VariantsAndTheirLimits) {
  struct row_t {
    const char* model;  // the descriptor; null for none
    const char* text;
    const char* parsed;  // "letter number user: codes"; null: refused
  } rows[] = {
      {nullptr, "001-42,21,11", "- 1 0: 42 21 11"},
      {"25", "01 23 05", "- 1 0: 23 05"},
      {"15c", "001u 44 11", "- 1 1: 44 11"},
      {"15c", "0012 4", "- 12 0: 4"},
      {"15c", "01", "- 1 0:"},
      {"15c", "   07-  42 ,  21", "- 7 0: 42 21"},
      {"16c", "012- 42.1", "- 12 0: 42 .1"},
      {"97", "012 31-22", "- 12 0: 31 -22"},
      {"97", "012 -24", "- 12 0: -24"},
      {"16c", "001-43 b", "- 1 0: 43 b"},
      {"25", "01 1 2 3 4 5 6 7 8", "- 1 0: 1 2 3 4 5 6 7 8"},
      {"25", "01 1 2 3 4 5 6 7 8 9", nullptr},
      {"25", "1 23", nullptr},
      {"25", "00123 4", nullptr},
      {"25", "01x 23", nullptr},
      {"25", "01 1234", nullptr},
      {"25", "01 G", nullptr},
      {"25", "01 -2", nullptr},
      {"25", "", nullptr},
      {"95c", "A-001 61 22 6", "A 1 0: 61 22 6"},
      {"95c", "  b-010 63", "B 10 0: 63"},
      {"95c", "001 61", nullptr},
      {"95c", "E-001 61", nullptr},
      {"95c", "A001 61", nullptr},
      {"55", "    12. 33", "- 12 0: 33"},
      {"55", "     49.-07", "- 49 0: -07"},
      {"55", "   12. 33", nullptr},
      {"55", "    12 33", nullptr},
  };
  for (const row_t& r : rows) {
    display_step_t s;
    bool ok = parse_display_step(r.model ? keycode_model_find(r.model) : nullptr, r.text, &s);
    EXPECT_EQ(ok, r.parsed != nullptr) << r.model << " \"" << r.text << "\"";
    // A refused row has no codes to compare, and building a string from a null parsed would be
    // undefined.
    if (!ok || !r.parsed) continue;
    // A zero letter means the step has none and is shown as '-'.
    std::string got = std::string(1, s.letter ? s.letter : '-') + " " + std::to_string(s.number) + " " +
                      std::to_string(s.user) + ":";
    for (int i = 0; i < s.code_count; i++) got += std::string(" ") + s.codes[i];
    EXPECT_EQ(got, r.parsed) << r.text;
  }
  display_step_t s;
  EXPECT_FALSE(parse_display_step(nullptr, nullptr, &s));
  EXPECT_FALSE(parse_display_step(nullptr, "01 23", nullptr));
}

}  // namespace
