// Cards and paper given a FIFO: the magnetic card, HP-65 card and paper
// readers each refuse it at once, as a file that cannot be opened, and the
// paper they were to fill is left as it was.
#include <gtest/gtest.h>

#include <string>

#include "core/testsupport/posix/fifo_fixture.h"
#include "peripherals/cards/hp65_card.h"
#include "peripherals/cards/magcard_file.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_file.h"

namespace {

TEST(PeripheralFifoRefusal, CardsAndPaperRefuseAFifo) {
  fifo_fixture_t fx;
  std::string card = fx.fifo("program.vcard");
  std::string hp65 = fx.fifo("program.hp65");
  std::string paper_path = fx.fifo("printer.paper");
  ASSERT_TRUE(fx.made());
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    card_image_t image;
    card_info_t info = {};
    EXPECT_FALSE(magcard_read(card.c_str(), false, &image, &info));
  }));
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    card_info_t info = {};
    EXPECT_FALSE(hp65_card_read_label(hp65.c_str(), &info));
  }));
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    paper_t paper{};
    ASSERT_TRUE(paper_alloc(&paper));
    EXPECT_FALSE(paper_file_io(&paper, paper_path.c_str(), false));
    EXPECT_EQ(paper.row_count, 0);
    paper_free(&paper);
  }));
}

}  // namespace
