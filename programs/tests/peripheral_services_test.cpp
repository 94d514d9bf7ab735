// The peripherals' services as the program tools see them: before a table is
// installed, and for every slot a table leaves empty, each one refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "programs/peripheral_services.h"

namespace {

// The outputs start with values that differ from a refusal (length 5, flags 3, "x", "stale"), so
// these checks pass only if the refusing functions really write to them. Null calculators and
// views are fine here because those functions never read them.
void expect_not_available() {
  const peripheral_services_t* s = peripheral_services();
  uint8_t code[8] = {0xAA};
  char message[128] = "x";
  card_translation_t out = {code, sizeof code, 5, 3, message, sizeof message};
  EXPECT_FALSE(s->card_reader_translate(nullptr, nullptr, 0, &out));
  EXPECT_EQ(out.length, 0u);
  EXPECT_EQ(out.flags, 0u);
  EXPECT_STREQ(message, PERIPHERAL_SERVICE_MISSING);
  EXPECT_EQ(s->printer_kind(nullptr), PRINTER_KIND_NONE);
  paper_char_t chars[4];
  EXPECT_EQ(s->paper_line_chars(nullptr, 0, chars, 4), -1);
  module_page_ref_t pages[MODULE_PAGE_LIST_MAX];
  EXPECT_EQ(s->module_page_list(nullptr, pages), 0);
  uint16_t words[8];
  EXPECT_FALSE(s->module_page_row(nullptr, &pages[0], 0, words));
  EXPECT_FALSE(s->rom_xrom_matches(nullptr, 29, 20, "PRX"));
  int bank = 0;
  uint32_t address = 0;
  EXPECT_FALSE(s->rom_function_find(nullptr, "PRX", &bank, &address));
  char name[16] = "stale";
  EXPECT_FALSE(s->rom_symbol_at(nullptr, 0, 0x7000, name, sizeof name));
  EXPECT_STREQ(name, "");
}

printer_kind_t always_pick(const printer_view_t*) { return PRINTER_KIND_PICK; }

TEST(PeripheralServices, UninstalledEveryServiceRefuses) {
  // The table is shared by the whole process, so the test puts the refusing functions back itself
  // and does not depend on which test ran before.
  peripheral_services_install(nullptr);
  expect_not_available();
}

TEST(PeripheralServices, EmptySlotsOfATableRefuseAndNoneGoesBack) {
  // Zero initialisation leaves each slot null; one is then filled, which shows a filled and an
  // empty slot side by side after a single install.
  peripheral_services_t partial = {};
  partial.printer_kind = always_pick;
  peripheral_services_install(&partial);
  partial.printer_kind = nullptr;  // the installed copy keeps its own slots
  EXPECT_EQ(peripheral_services()->printer_kind(nullptr), PRINTER_KIND_PICK);
  EXPECT_FALSE(peripheral_services()->rom_xrom_matches(nullptr, 29, 20, "PRX"));
  // Also undoes always_pick, so no later test in the process finds a printer.
  peripheral_services_install(nullptr);
  expect_not_available();
}

}  // namespace
