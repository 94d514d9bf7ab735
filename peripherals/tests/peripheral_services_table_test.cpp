// The peripherals' table as the program tools reach it: a printed line reads
// back through the services as it does directly.
#include <gtest/gtest.h>

#include "peripherals/peripheral_services_table.h"
#include "peripherals/tests/printer_fixture.h"
#include "programs/peripheral_services.h"

TEST(PeripheralServicesTable, InstalledServicesReachThePrinter) {
  peripherals_install_services();
  printer_fixture_t f("41cx");
  f.print("HELLO\xE0");
  const peripheral_services_t* s = peripheral_services();
  EXPECT_EQ(s->printer_kind(&f.view), PRINTER_KIND_DOTLINE);
  paper_char_t chars[24];
  ASSERT_EQ(s->paper_line_chars(&f.view, 0, chars, 24), 5);
  EXPECT_EQ(chars[0].code, 'H');
  // The card reader's translation is not there yet and refuses.
  char message[128] = "";
  card_translation_t out = {nullptr, 0, 0, 0, message, sizeof message};
  EXPECT_FALSE(s->card_reader_translate(f.sim, nullptr, 0, &out));
  EXPECT_STREQ(message, PERIPHERAL_SERVICE_MISSING);
  peripheral_services_install(nullptr);
}
