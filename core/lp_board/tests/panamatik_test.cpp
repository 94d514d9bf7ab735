// The Panamatik LP board on synthetic firmware images: fitting, model
// numbers, the flash, the clock, display capture, keys, infrared and buzzer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/lp_board/panamatik.h"
#include "core/lp_board/panamatik_board.h"
#include "core/lp_board/testsupport/panamatik_images.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/sound/beeper.h"
#include "core/util/sha256.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"

#include <filesystem>

namespace {

// The program of the image: strobes digit 3 (LATA = 0x80) with LATD = 0x5A,
// changes LATD once (the second store), then sleeps.
const std::vector<uint16_t> strobe_program = {
    0x0022,  // movlb 2
    0x305A,  // movlw 0x5A
    0x008F,  // movwf LATD
    0x3080,  // movlw 0x80
    0x008C,  // movwf LATA   digit 3
    0x305B,  // movlw 0x5B
    0x008F,  // movwf LATD   stored again, display driven
    0x0063,  // sleep
    0x2807,  // goto 7
};

// Each test opens a whole simulated calculator on a synthetic firmware folder, then drives the
// parts of the board directly through their exchange, port and register calls. The fixture owns
// both the folder and the simulator, and its board stays null when opening fails, so tests assert
// it before use. Time moves mostly by setting the cycle of the microcontroller by hand, since busy
// times, strobe lengths and infrared slots are measured in it. Within a test the steps build on
// one another: flash, clock registers and cycle carry over from one transfer to the next.
struct board_fixture_t {
  // Declared before fx so that the folder exists when the constructor body opens the simulator,
  // and is removed only after the destructor body has closed it.
  panamatik_image_folder_t images;
  woodstock_fixture_t fx;
  panamatik_t* board = nullptr;

  explicit board_fixture_t(const char* model = "25", const char* platform = "woodstock",
                           const std::vector<uint16_t>& program = strobe_program, bool with_image = true)
      : images(program, with_image) {
    woodstock_options_t options;
    options.model = model;
    options.platform = platform;
    options.variant = 0x80;
    // Key 21 leads to hardware code 34, which the board's key map knows, and key 22 to code 99,
    // which it does not. The key test needs both.
    options.calcdef_xml = "<keyboard><key user_keycode=\"21\" hw_keycode=\"34\"/>"
                          "<key user_keycode=\"22\" hw_keycode=\"99\"/></keyboard>";
    if (woodstock_open(&fx, "loop: go to loop\n", options)) board = fx.sim->lp_board;
  }
  ~board_fixture_t() { woodstock_close(&fx); }
  pic16f1_t* pic() { return &board->pic; }
  void steps(int n) {
    for (int i = 0; i < n; i++) fx.sim->ops->execute_instruction(fx.sim);
  }
  // Sends bytes to an SPI device of the board as one selected transfer.
  std::vector<uint8_t> flash_transfer(std::initializer_list<uint8_t> bytes) {
    // One reply is kept for each byte sent. A flash read sends a command and three address bytes
    // first, so its first data byte is at index 4.
    std::vector<uint8_t> in;
    // Starting at position 0 and deselecting at the end makes every call a transfer of its own,
    // whatever the one before it left behind.
    board->sst_pos = 0;
    for (uint8_t b : bytes) in.push_back(panamatik_flash_exchange(board, b));
    panamatik_flash_deselect(board);
    return in;
  }
  std::vector<uint8_t> clock_transfer(std::initializer_list<uint8_t> bytes) {
    // The clock takes a single address byte, so the first register read is at index 1.
    std::vector<uint8_t> in;
    board->clk_pos = 0;
    for (uint8_t b : bytes) in.push_back(panamatik_rtc_exchange(board, b));
    panamatik_rtc_deselect(board);
    return in;
  }
};

TEST(PanamatikBoard, ModelTableGivesFamilyAndNumber) {
  struct model_case_t {
    const char* model;
    const char* platform;
    bool fitted;
    int number;
  };
  // Both 33e and 33c give 7 and both 38e and 38c give 10, so different model names may share a
  // number. The 19c has no number and must not open.
  const model_case_t cases[] = {
      {"25", "woodstock", true, 2}, {"25C", "woodstock", true, 2}, {"21", "woodstock", true, 0},
      {"29c", "woodstock", true, 4}, {"33e", "spice", true, 7},    {"33c", "spice", true, 7},
      {"38e", "spice", true, 10},   {"38c", "spice", true, 10},    {"19c", "woodstock", false, 0},
  };
  for (const model_case_t& c : cases) {
    board_fixture_t t(c.model, c.platform);
    SCOPED_TRACE(c.model);
    EXPECT_EQ(t.fx.sim != nullptr, c.fitted);
    // A refused model leaves no simulator and no board, so there is nothing further to look at.
    if (!c.fitted) continue;
    ASSERT_NE(t.board, nullptr);
    EXPECT_EQ(t.board->model, c.number);
    EXPECT_EQ(t.board->type, c.number);
    // The number must be in the flash as well as in the board's own fields, because the model byte
    // is what a later flash write changes.
    EXPECT_EQ(t.board->flash[PANAMATIK_MODEL_BYTE], c.number);
    EXPECT_TRUE(panamatik_image_current(t.fx.sim));
  }
}

TEST(PanamatikBoard, MissingFirmwareRefusesWithTheFileName) {
  // The last argument leaves the image out of the folder. Opening then has to fail as a whole,
  // with the name of the file in the error text.
  board_fixture_t t("25", "woodstock", strobe_program, false);
  EXPECT_EQ(t.fx.sim, nullptr);
  EXPECT_NE(std::strstr(calcdef_last_error(), "panamatik_woodstock.img is missing"), nullptr) << calcdef_last_error();
}

// Takes the definition that has just opened, adds a hash of the image to it and opens it again,
// once with the right hash and once with a wrong one.
TEST(PanamatikBoard, DefinitionHashMustMatchTheImage) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  std::vector<uint8_t> image = panamatik_synthetic_image(strobe_program);
  uint8_t digest[32];
  // Room for 64 hex digits and the terminator.
  char hex[65];
  sha256_hex(sha256_digest(digest, image.data(), image.size()), hex);
  auto open_with = [&](const char* sha) {
    std::string text = t.fx.definition;
    // The nine characters replaced are the start of the root tag, put back with the hash as its
    // first attribute.
    text.replace(text.find("<calcdef "), 9, std::string("<calcdef board_sha256=\"") + sha + "\" ");
    return sim_init_memory("hash.vcd", text.data(), text.size(), nullptr, nullptr);
  };
  sim_t* good = open_with(hex);
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(panamatik_present(good));
  // The fixture closes only its own simulator, so this one is closed by hand.
  sim_quit(good);
  // Changing one digit to another valid one keeps the hash well formed, so the refusal comes from
  // the comparison and not from the parsing.
  hex[0] = hex[0] == '0' ? '1' : '0';
  EXPECT_EQ(open_with(hex), nullptr);
  EXPECT_NE(std::strstr(calcdef_last_error(), "does not have the SHA-256"), nullptr) << calcdef_last_error();
}

// Checks both sides of each limit: woodstock ends at 16, spice runs from 5 to 10. Two boards are
// open at once here, so the family has to come from the simulator passed in.
TEST(PanamatikBoard, FamilyRanges) {
  board_fixture_t w("25");
  ASSERT_NE(w.board, nullptr);
  EXPECT_TRUE(panamatik_model_in_family(w.fx.sim, 0));
  EXPECT_TRUE(panamatik_model_in_family(w.fx.sim, 16));
  EXPECT_FALSE(panamatik_model_in_family(w.fx.sim, 17));
  board_fixture_t s("34c", "spice");
  ASSERT_NE(s.board, nullptr);
  EXPECT_FALSE(panamatik_model_in_family(s.fx.sim, 4));
  EXPECT_TRUE(panamatik_model_in_family(s.fx.sim, 5));
  EXPECT_TRUE(panamatik_model_in_family(s.fx.sim, 10));
  EXPECT_FALSE(panamatik_model_in_family(s.fx.sim, 11));
  // With no simulator there is no family to hold the number against, and 16 is accepted.
  EXPECT_TRUE(panamatik_model_in_family(nullptr, 16));
}

TEST(PanamatikBoard, FirmwareDrivesTheDisplayUntilItSleeps) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  // One step is enough for the whole program: it runs on until the firmware sleeps.
  t.steps(1);
  ASSERT_NE(t.pic()->flags & PIC16F1_FLAG_ASLEEP, 0) << "pc " << t.pic()->pc;
  // Digit 3 is index 2. It holds 0x5B and not 0x5A because the second store reaches a digit that
  // is still being driven.
  EXPECT_EQ(t.board->segments[2], 0x5B);
  uint64_t words[SIM_DISPLAY_WORDS];
  ASSERT_TRUE(panamatik_display(t.fx.sim, words));
  EXPECT_EQ(words[2], 0u);  // asleep: dark
  // Clears the asleep flag by hand, since a sleeping board shows nothing whatever its segments
  // hold.
  t.pic()->flags = 0;
  panamatik_read_display(t.board, t.board->display_words);
  EXPECT_EQ(t.board->display_words[2], 0x5B);
  // A digit stays lit for 80000 cycles after it was last driven, that cycle included; one more and
  // it is dark.
  t.pic()->cycle = t.board->driven + 80000;
  panamatik_read_display(t.board, t.board->display_words);
  EXPECT_EQ(t.board->display_words[2], 0x5B);
  t.pic()->cycle = t.board->driven + 80001;
  panamatik_read_display(t.board, t.board->display_words);
  EXPECT_EQ(t.board->display_words[2], 0);
}

TEST(PanamatikBoard, SpiceStrobesLatchAfterThirtyCycles) {
  board_fixture_t t("34c", "spice");
  ASSERT_NE(t.board, nullptr);
  pic16f1_t* p = t.pic();
  p->flags = 0;
  // The cycle is set before the port write because the length of a strobe is the time between two
  // writes.
  auto strobe = [&](uint8_t lata, uint8_t latd, uint64_t at) {
    p->cycle = at;
    p->mem[PIC_LATA] = lata;
    p->mem[PIC_LATD] = latd;
    panamatik_port_write(t.board, p);
  };
  strobe(0x40 | 0x20, 6, 100);  // slot 2, pattern bit 0 (LATA bit 5)
  EXPECT_EQ(t.board->slot, 2);
  EXPECT_EQ(t.board->row, 7);
  // The strobe of slot 2 lasted from 100 to 129, one cycle short of the thirty it needs, so its
  // segments stay empty.
  strobe(0x80, 6 | 0x80, 129);  // slot 6 after 29 cycles: slot 2 not latched
  EXPECT_EQ(t.board->segments[1], 0);
  EXPECT_EQ(t.board->slot, 6);
  // Slots count from 1 and the stored digits from 0, so the comma of slot 6 is bit 5 here and
  // appears in display word 5 as bit 8.
  strobe(0x00, 0, 160);  // 31 cycles: slot 6 latched with the comma
  EXPECT_EQ(t.board->comma, 1u << 5);
  EXPECT_EQ(t.board->slot, 0);
  uint64_t words[SIM_DISPLAY_WORDS];
  panamatik_read_display(t.board, t.board->display_words);
  ASSERT_TRUE(panamatik_display(t.fx.sim, words));
  EXPECT_EQ(words[5], 0x100u);
}

TEST(PanamatikBoard, KeysReachPortBThroughTheKeyMap) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  // The high digit of a map entry is the row and the low digit the bit within it: 0x13 is row 1,
  // bit 3. An entry of 0 means no such key.
  EXPECT_EQ(t.board->key_map[34], 0x13);
  EXPECT_EQ(t.board->key_map[12], 0x75);
  EXPECT_EQ(t.board->key_map[99], 0);
  EXPECT_TRUE(panamatik_key(t.fx.sim, 21, true));
  EXPECT_EQ(t.board->keys[1], 1 << 3);
  t.board->row = 1;
  panamatik_refresh_keys(t.board);
  // A pressed key pulls its line low while its row is selected: 0x3E without bit 3 is 0x36. With
  // row 2 selected the same key leaves all five lines high.
  EXPECT_EQ(t.pic()->pins[1] & 0x3E, 0x36);
  t.board->row = 2;
  panamatik_refresh_keys(t.board);
  EXPECT_EQ(t.pic()->pins[1] & 0x3E, 0x3E);
  EXPECT_TRUE(panamatik_key(t.fx.sim, 22, true));  // not on the board: ignored
  // Starts at row 2 because key 21 is still held down in row 1.
  for (int r = 2; r < PANAMATIK_KEY_ROWS; r++) EXPECT_EQ(t.board->keys[r], 0);
  EXPECT_TRUE(panamatik_key(t.fx.sim, 21, false));
  EXPECT_EQ(t.board->keys[1], 0);
}

TEST(PanamatikFlash, ReadProgramAndEraseWithBusyTimes) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  pic16f1_t* p = t.pic();
  t.board->flash[0x1234] = 0xF0;
  EXPECT_EQ(t.flash_transfer({0x03, 0x00, 0x12, 0x34, 0, 0})[4], 0xF0);
  // A long read stays within what a state file may hold.
  t.board->sst_pos = 0;
  // One command byte and three address bytes leave 596 of the 600 for data, which takes the
  // address from 0 to 596.
  for (int i = 0; i < 600; i++) panamatik_flash_exchange(t.board, i == 0 ? 0x03 : 0);
  EXPECT_EQ(t.board->sst_address, 596u);
  // The position must not grow with the length of the read: its register accepts at most 260, and
  // a value beyond that could not be written back.
  EXPECT_TRUE(write_chip_register_by_name(t.fx.sim, t.board->chip, "sst_pos", 0, t.board->sst_pos));
  panamatik_flash_deselect(t.board);
  // Programming without write enable does nothing.
  t.flash_transfer({0x02, 0x00, 0x12, 0x34, 0x3C});
  EXPECT_EQ(t.board->flash[0x1234], 0xF0);
  t.flash_transfer({0x06});
  // Bit 1 of the status byte is the write enable that the command 0x06 has just set.
  EXPECT_EQ(t.flash_transfer({0x05, 0})[1] & 0x02, 0x02);
  t.flash_transfer({0x02, 0x00, 0x12, 0xFF, 0x3C, 0x0F});  // wraps within the page
  EXPECT_EQ(t.board->flash[0x12FF], 0x3C);
  EXPECT_EQ(t.board->flash[0x1200], 0x0F);
  // Transfers do not move the cycle, so the busy time can be checked to the exact cycle from here.
  uint64_t start = p->cycle;
  EXPECT_EQ(t.flash_transfer({0x05, 0})[1] & 0x03, 0x01);  // busy, write enable cleared
  EXPECT_EQ(t.flash_transfer({0x03, 0x00, 0x12, 0xFF, 0})[4], 0xFF);  // busy reads 0xFF
  // Programming keeps the chip busy for 6000 cycles: still busy at 5999, ready at 6000.
  p->cycle = start + 5999;
  EXPECT_EQ(t.flash_transfer({0x05, 0})[1] & 1, 1);
  p->cycle = start + 6000;
  EXPECT_EQ(t.flash_transfer({0x05, 0})[1] & 1, 0);
  t.flash_transfer({0x06});
  t.flash_transfer({0x02, 0x00, 0x12, 0xFF, 0xC3});  // AND into the cell
  // Programming can only clear bits: 0x3C and 0xC3 have none in common, which leaves 0.
  EXPECT_EQ(t.board->flash[0x12FF], 0x00);
  // Lets the programming finish, because a busy chip would not take the erase that follows.
  p->cycle += 6000;
  t.flash_transfer({0x06});
  t.flash_transfer({0x20, 0x00, 0x12, 0x00});
  // Only an erase can bring the cleared bits back. The address sent was 0x1200, yet 0x12FF and
  // 0x1000 must both read erased.
  EXPECT_EQ(t.board->flash[0x12FF], 0xFF);
  EXPECT_EQ(t.board->flash[0x1000], 0xFF);
  // An erase takes far longer than programming, 180000 cycles against 6000.
  EXPECT_EQ(t.board->sst_busy_until, p->cycle + 180000);
  EXPECT_EQ(t.board->fast_until, p->cycle + 80000);
}

TEST(PanamatikFlash, ModelByteAndProtection) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  pic16f1_t* p = t.pic();
  auto program = [&](uint8_t value) {
    // Longer than the longest busy time used in these tests, so the chip is ready again whatever
    // came before.
    p->cycle += 200000;
    // Set to 0xFF directly because programming only clears bits: 16 written over 2 would give 0.
    t.board->flash[PANAMATIK_MODEL_BYTE] = 0xFF;
    t.flash_transfer({0x06});
    // The address bytes form 0x06F003, and type follows the value only because the model byte lies
    // there.
    t.flash_transfer({0x02, 0x06, 0xF0, 0x03, value});
  };
  program(16);
  EXPECT_EQ(t.board->type, 16);
  program(17);  // out of range for the family: type kept
  EXPECT_EQ(t.board->type, 16);
  // The index is the status byte shifted right by two: 0x04 is 1, 0x10 is 4 and 0x3C is 15. The
  // address 458752 is 0x70000, where the last 64 KiB of 512 begin.
  EXPECT_FALSE(panamatik_flash_protected(0x00, 0));
  EXPECT_TRUE(panamatik_flash_protected(0x04, 458752));  // index 1: the top 64 KiB
  EXPECT_FALSE(panamatik_flash_protected(0x04, 458751));
  EXPECT_TRUE(panamatik_flash_protected(0x10, 65535));  // index 4: the bottom 64 KiB
  EXPECT_FALSE(panamatik_flash_protected(0x10, 65536));
  EXPECT_FALSE(panamatik_flash_protected(0x3C, 0));  // index 15: empty
}

TEST(PanamatikClock, TimeRegistersRoundTrip) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  // 2031-07-15 13:45:30, weekday 2.
  t.clock_transfer({0x03, 0x30, 0x45, 0x13, 0x15, 0x02, 0x07, 0x31});
  // Bit 7 of the address byte makes it a read. Starting at register 3, the replies run from
  // seconds at index 1 through minutes, hours, day, weekday and month to the year, all in BCD.
  std::vector<uint8_t> in = t.clock_transfer({0x83, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(in[2], 0x45);
  EXPECT_EQ(in[3], 0x13);
  EXPECT_EQ(in[4], 0x15);
  EXPECT_EQ(in[5], 0x02);
  EXPECT_EQ(in[6], 0x07);
  EXPECT_EQ(in[7], 0x31);
  // The clock may tick between the write and the read, so 30 seconds may have become 31.
  EXPECT_LE(in[1], 0x31);
  // A month of 13 leaves the time alone.
  t.clock_transfer({0x08, 0x13});
  EXPECT_EQ(t.clock_transfer({0x88, 0})[1], 0x07);
  // 12-hour form.
  t.clock_transfer({0x00, 0x04});
  // With bit 2 of register 0 set, 13 hours reads as 1 with the afternoon bit 0x20, which gives
  // 0x21.
  EXPECT_EQ(t.clock_transfer({0x85, 0})[1], 0x21);
  // Register 2 keeps bits 3..2; register 15 picks the timer-1 clock.
  t.board->rtc[2] = 0x0C;
  t.clock_transfer({0x02, 0x00});
  EXPECT_EQ(t.board->rtc[2], 0x0C);
  t.clock_transfer({0x0F, 0x06});
  // A value of 6 gives timer 1 one edge per second, and 7 turns its clock off.
  EXPECT_EQ(t.pic()->t1cki_hz, 1u);
  t.clock_transfer({0x0F, 0x07});
  EXPECT_EQ(t.pic()->t1cki_hz, 0u);
}

TEST(PanamatikClock, InterruptLineFollowsTheFlags) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  t.clock_transfer({0x01, 0x80});
  // The line is active low: bit 7 in register 1 pulls pin 0 of port B down, and clearing the bit
  // releases it.
  EXPECT_EQ(t.pic()->pins[1] & 1, 0);
  t.clock_transfer({0x01, 0x00});
  EXPECT_EQ(t.pic()->pins[1] & 1, 1);
  t.clock_transfer({0x02, 0x0A});
  EXPECT_EQ(t.pic()->pins[1] & 1, 1);  // bit 3 is kept clear by the write rule
}

// Sends one infrared frame: bursts at the given half-bit slots.
void send_frame(panamatik_t* b, uint32_t slots, uint64_t start, uint64_t half) {
  pic16f1_t* p = &b->pic;
  for (int bit = 0; bit < 30; bit++) {
    if (!((slots >> bit) & 1)) continue;
    p->cycle = start + static_cast<uint64_t>(bit) * half;
    p->mem[PIC_LATC] = 0x02;
    panamatik_port_write(b, p);
    p->mem[PIC_LATC] = 0x00;
    panamatik_port_write(b, p);
  }
}

TEST(PanamatikInfrared, FrameDecodesToAByte) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  std::vector<uint8_t> got;
  // The lambda captures nothing, so the vector reaches it through the user pointer.
  panamatik_set_output_callback(t.board->chip, [](void* user, uint8_t byte) {
    static_cast<std::vector<uint8_t>*>(user)->push_back(byte);
  }, &got);
  pic16f1_t* p = t.pic();
  p->mem[PIC_PR2] = 121;  // a 32.8 kHz carrier: half bit = 122 x 1 x 14 cycles
  const uint64_t half = 122 * 14;
  // 12 data bits 0x041 (MSB first), each as (first, !first) half-bit pairs.
  uint32_t slots = 7;
  uint32_t value = 0x041;
  for (int i = 0; i < 12; i++) {
    uint32_t bit = (value >> (11 - i)) & 1;
    // A one puts its burst in the first half and a zero in the second: the leading 0 of 0x041
    // lands in slot 4, not slot 3.
    slots |= (bit ? 1u : 2u) << (3 + 2 * i);
  }
  send_frame(t.board, slots, 1000, half);
  // The silence after the last burst has to be longer than four half bits before the check sees
  // the frame as over.
  p->cycle += 4 * half + 1;
  panamatik_ir_check(t.board);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], 0x41);
  EXPECT_EQ(t.board->ir_length, 1);
  // Two equal halves: dropped.
  send_frame(t.board, slots | (3u << 3), 100000, half);
  p->cycle += 4 * half + 1;
  panamatik_ir_check(t.board);
  // Slots 3 and 4 both carry a burst now, which is neither a one nor a zero, so the count stays
  // where the first frame left it.
  EXPECT_EQ(got.size(), 1u);
}

TEST(PanamatikBuzzer, PwmToneFrequency) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  pic16f1_t* p = t.pic();
  // The timer counts from 0 to PR2, so 124 makes a period of 125 ticks.
  p->mem[PIC_PR2] = 124;
  p->mem[PIC_CCPR1L] = 60;
  pic16f1_write(p, PIC_CCP1CON, 0x0C);
  pic16f1_write(p, PIC_T2CON, 0x05);  // on, 1:4: 4e6 / (125 x 4) = 8000 Hz
  EXPECT_EQ(t.board->buzzer_hz, 8000u);
  // A negative request stands for no tone, as the end of this test shows.
  ASSERT_GE(t.board->tone_request, 0);
  uint64_t word = beeper_peek_request();
  // The low 21 bits of the word hold the pitch in hundredths of a hertz, so 8000 Hz is 800000.
  EXPECT_EQ(word & 0x1FFFFF, 800000u);
  pic16f1_write(p, PIC_T2CON, 0x00);
  EXPECT_EQ(t.board->tone_request, -1);
}

TEST(PanamatikAnalog, ReferenceAndTemperatureReadings) {
  uint16_t r3 = panamatik_reference_reading(3.0, 20.0);
  // The constant is 2046 * 1024, a 10-bit reading of about 2.046 V against the supply in
  // millivolts. At 3.0 V that gives about 698.
  EXPECT_NEAR(r3, 2095104.0 / 3000.0, 8.0);
  // Dividing back from the top eight bits must recover the supply in hundredths of a volt: 698 >>
  // 2 is 174, and 52429 / 174 is 301, within 2 of 300.
  EXPECT_LE(std::abs(52429 / (r3 >> 2) - 300), 2);
  // Supplies below 2.1 V and above 5.5 V read the same as those limits.
  EXPECT_EQ(panamatik_reference_reading(1.0, 20.0), panamatik_reference_reading(2.1, 20.0));
  EXPECT_EQ(panamatik_reference_reading(9.0, 20.0), panamatik_reference_reading(5.5, 20.0));
  uint16_t cold = panamatik_temperature_reading(-20.0, r3), warm = panamatik_temperature_reading(60.0, r3);
  EXPECT_NE(cold, warm);
  // Setting the supply refuses a value out of range, while a reading is clamped.
  EXPECT_FALSE(panamatik_set_supply(2.0, 20.0));
  EXPECT_FALSE(panamatik_set_supply(3.0, 150.0));
  EXPECT_TRUE(panamatik_set_supply(3.3, 25.0));
  // The call names no board, so the setting is shared; it is left at 3.0 V and 20 degrees for the
  // tests that follow.
  EXPECT_TRUE(panamatik_set_supply(3.0, 20.0));
}

TEST(PanamatikRegisters, BoundedRegistersRefuseOutOfRange) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  struct bound_case_t {
    const char* name;
    uint64_t max;
  };
  const bound_case_t cases[] = {{"slot", 12}, {"row", 12}, {"ir_length", 48}, {"sst_count", 256},
                                {"sst_pos", 260}, {"pc", 0x7FFF}, {"clk_address", 31}, {"type", 16}};
  // Each register takes its largest value and refuses the next one, so a limit set one too low or
  // one too high would show.
  for (const bound_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(write_chip_register_by_name(t.fx.sim, t.board->chip, c.name, 0, c.max));
    EXPECT_FALSE(write_chip_register_by_name(t.fx.sim, t.board->chip, c.name, 0, c.max + 1));
  }
}

TEST(PanamatikRegisters, PristineComparison) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  const chip_descriptor_t* d = t.board->chip->descriptor;
  int flash = -1, mem = -1, slot = -1, cycle = -1;
  // The comparison functions take the index of a register, so it is looked up by name and does not
  // depend on the order of the table.
  for (int i = 0; i < d->register_count; i++) {
    if (!std::strcmp(d->registers[i].name, "flash")) flash = i;
    if (!std::strcmp(d->registers[i].name, "mem")) mem = i;
    if (!std::strcmp(d->registers[i].name, "slot")) slot = i;
    if (!std::strcmp(d->registers[i].name, "cycle")) cycle = i;
  }
  ASSERT_GE(flash, 0);
  // Compares a value with the one a new board would hold, not with the current content: blank
  // flash is 0xFF, and TRISA starts at 0xFF.
  EXPECT_TRUE(panamatik_register_equals(t.fx.sim, t.board->chip, flash, 0x1000, 0xFF));
  EXPECT_FALSE(panamatik_register_equals(t.fx.sim, t.board->chip, flash, 0x1000, 0xFE));
  EXPECT_TRUE(panamatik_register_equals(t.fx.sim, t.board->chip, mem, PIC_TRISA, 0xFF));
  EXPECT_TRUE(panamatik_register_equals(t.fx.sim, t.board->chip, slot, 0, 0));
  EXPECT_FALSE(panamatik_register_equals(t.fx.sim, t.board->chip, slot, 0, 1));
  EXPECT_FALSE(panamatik_register_equals(t.fx.sim, t.board->chip, cycle, 0, 0));
  EXPECT_TRUE(panamatik_register_pristine(t.fx.sim, t.board->chip, mem));
  // A single changed byte is enough to make the whole register count as changed.
  t.board->pic.mem[0x20] = 1;
  EXPECT_FALSE(panamatik_register_pristine(t.fx.sim, t.board->chip, mem));
  // The model byte differs from the family flash on a model-2 board.
  EXPECT_FALSE(panamatik_register_pristine(t.fx.sim, t.board->chip, flash));
}

TEST(PanamatikBoard, ModelNameFromTheFlash) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  char name[32];
  ASSERT_TRUE(panamatik_model_name(t.fx.sim, 2, name, sizeof name));
  EXPECT_STREQ(name, "HP-25C");
  // A buffer of 12 is refused although this name and its terminator need only 7 bytes, so callers
  // must offer more room than the text takes.
  EXPECT_FALSE(panamatik_model_name(t.fx.sim, 2, name, 12));
  EXPECT_FALSE(panamatik_model_name(t.fx.sim, 17, name, sizeof name));
  EXPECT_FALSE(panamatik_model_name(t.fx.sim, 3, name, sizeof name));  // byte 0xFF
}

// The run loop's steps reach the board's microcontroller, not the ACT that
// the board replaces.
TEST(PanamatikBoard, RunLoopStepsRunTheBoard) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  sim_start(t.fx.sim);
  // Goes through the run loop, unlike the other tests, which call execute_instruction themselves.
  sim_advance(t.fx.sim, 1);
  EXPECT_NE(t.pic()->flags & PIC16F1_FLAG_ASLEEP, 0) << "pc " << t.pic()->pc;
  EXPECT_EQ(t.board->segments[2], 0x5B);
}

TEST(PanamatikBoard, StepsAreBoundariesAndSleepHoldsTheCount) {
  board_fixture_t t;
  ASSERT_NE(t.board, nullptr);
  EXPECT_TRUE(t.fx.sim->ops->at_instruction_boundary(t.fx.sim));
  uint64_t count = t.fx.sim->cycle_count;
  EXPECT_FALSE(t.fx.sim->ops->execute_instruction(t.fx.sim));  // the firmware sleeps
  // A step that ends in sleep reports false and must leave the simulator's cycle count alone.
  EXPECT_EQ(t.fx.sim->cycle_count, count);
  // The ratio is kept in 1/65536 of a cycle: 200000 / 56 steps per second against 4000000 cycles
  // is 1120 cycles a step, stored as 73400320.
  EXPECT_EQ(t.board->cycles_per_step, static_cast<uint32_t>(4000000.0 / (200000.0 / 56) * 65536 + 0.5));
}

}  // namespace
