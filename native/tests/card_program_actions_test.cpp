// The Ports window's card reader buttons after the file dialog, on the
// HP-41 test machine: program card dumps in and out, and the data track
// buttons without a reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "instance/testsupport/hp41_port_calc.h"
#include "native/card_program_actions.h"

namespace {

class CardProgramActions : public Hp41PortTest {
 protected:
  // Main memory 192..255: R00 at 230, the .END. below it, 37 free registers.
  void SetUp() override {
    Hp41PortTest::SetUp();
    hp41_port_set_ram(calc, 229, 0xC0002Dull);
    hp41_port_set_ram(calc, 13, (230ull << 12) | 229);
  }
  std::string bytes_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir.write(name, bytes);
  }
  card_action_t a;
};

}  // namespace

TEST_F(CardProgramActions, ReadAndWriteProgramCards) {
  EXPECT_TRUE(card_actions_on_hp41(calc));
  EXPECT_EQ(card_write_program_count(calc), 0u);

  card_read_program(calc, bytes_file("text.raw", {'h', 'e', 'l', 'l', 'o'}).c_str(), &a);
  EXPECT_FALSE(a.done);
  EXPECT_EQ(a.box, CARD_BOX_ERROR);
  EXPECT_STREQ(a.box_text, "This file holds no HP-41 program. Only program cards can be read.");
  EXPECT_EQ(card_write_program_count(calc), 0u);

  // LBL "AB", CLX, END
  const std::vector<uint8_t> program = {0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42, 0x77, 0xC0, 0x00, 0x0D};
  card_read_program(calc, bytes_file("ab.raw", program).c_str(), &a);
  EXPECT_TRUE(a.done) << a.box_text;
  EXPECT_TRUE(a.changed);
  EXPECT_STREQ(a.status, "Program card read into program memory.");
  EXPECT_EQ(card_write_program_count(calc), 1u);

  std::string out = dir.path + "/out.raw";
  card_write_program(calc, out.c_str(), &a);
  EXPECT_TRUE(a.done) << a.box_text;
  EXPECT_STREQ(a.status, "Program written to a card dump.");
  std::ifstream in(out, std::ios::binary);
  std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(written.size(), 7u);
  EXPECT_EQ(std::vector<uint8_t>(written.begin() + 4, written.begin() + 7), std::vector<uint8_t>({0x41, 0x42, 0x77}));

  card_write_program(calc, (dir.path + "/no/such/folder/x.raw").c_str(), &a);
  EXPECT_FALSE(a.done);
  EXPECT_STREQ(a.box_text, "The card dump could not be written.");
}

TEST_F(CardProgramActions, ProgramTooLargeForMemory) {
  // 37 free registers hold 259 bytes; a 300-byte program does not fit.
  std::vector<uint8_t> big(300, 0x77);  // LBL "AB", 291 x CLX, END
  const uint8_t label[] = {0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42}, end[] = {0xC0, 0x00, 0x0D};
  std::copy(label, label + sizeof label, big.begin());
  std::copy(end, end + sizeof end, big.end() - sizeof end);
  card_read_program(calc, bytes_file("big.raw", big).c_str(), &a);
  EXPECT_FALSE(a.done);
  EXPECT_EQ(a.box, CARD_BOX_ERROR);
  EXPECT_EQ(std::string(a.box_text).rfind("Not enough program memory: ", 0), 0u) << a.box_text;
  EXPECT_EQ(card_write_program_count(calc), 0u);
}

TEST_F(CardProgramActions, DataTrackWithoutReader) {
  card_data_track(calc, (dir.path + "/t.xml").c_str(), false, &a);
  EXPECT_FALSE(a.done);
  EXPECT_EQ(a.box, CARD_BOX_ERROR);
  EXPECT_STREQ(a.status, "Install the 82104A Card Reader in port 4.");
  EXPECT_STREQ(a.box_text, a.status);
}
