// Opening, binding, rebuilding and freeing calculator instances, and the
// card image that passes from the CRC reader to the card slot.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/util/diagnostics.h"
#include "instance/calc_keys.h"
#include "instance/calc_run.h"
#include "instance/testsupport/counting_family.h"

namespace {

// An open instance for one test. Members are built in the order declared, so the counting family
// is in place before the definition is written and opened. The destructor body frees the instance
// first, while definition and family still exist; reordering the members would break that.
struct open_fixture_t {
  counting_family_scope_t scope;
  test_definition_t def;
  calc_t* calc;
  explicit open_fixture_t(const char* model = "21")
      : def(counting_definition("woodstock", "woodstock", model, 200000, 4)), calc(counting_calc_open(def)) {}
  ~open_fixture_t() { calc_free(calc); }
};

// The live count is compared with its value before the test and not with zero, so the test does
// not depend on what else is open. The inner block ends the fixture's life before the last check.
TEST(CalcOpen, DefinitionOpensRunningAndCountsAsLive) {
  int before = calc_live_count();
  {
    open_fixture_t f;
    ASSERT_NE(f.calc, nullptr) << calc_open_error();
    EXPECT_EQ(calc_live_count(), before + 1);
    EXPECT_TRUE(calc_any_alive());
    EXPECT_TRUE(calc_has_sim(f.calc));
    EXPECT_TRUE(sim_running(f.calc->sim));
    EXPECT_STREQ(calc_open_error(), "");
    EXPECT_EQ(f.calc->key_down, CALC_NO_KEY);
    EXPECT_EQ(f.calc->pc_key, -1);
    EXPECT_EQ(f.calc->speed, 1.0);
    EXPECT_EQ(f.calc->hidden, 1);
    EXPECT_EQ(f.calc->repaint, 1);
    EXPECT_NE(f.calc->paper.rows, nullptr);
    EXPECT_STREQ(sim_get_definition_path(f.calc->sim), f.def.path.c_str());
    // Opening must reset the machine before it runs anything, so the first logged event is a reset
    // at cycle 0.
    const counting_event_t reset = {0, EVENT_RESET, 0, 0};
    ASSERT_FALSE(counting_events.empty());
    EXPECT_EQ(counting_events[0], reset);
  }
  EXPECT_EQ(calc_live_count(), before);
}

// Two kinds of message are told apart. A path that cannot be used at all, null or CALC_PATH_MAX
// characters with no room left for the terminator, gives the general sentence. A usable path whose
// definition fails to load gives a sentence with a prefix, followed by details the test does not
// fix.
TEST(CalcOpen, FailuresLeaveASentence) {
  counting_family_scope_t scope;
  const char* generic = "Cannot load calculator. Select a prepared KML file with its VCD and image assets.";
  EXPECT_EQ(calc_open_definition(nullptr), nullptr);
  EXPECT_STREQ(calc_open_error(), generic);
  std::string long_path(CALC_PATH_MAX, 'a');
  EXPECT_EQ(calc_open_definition(long_path.c_str()), nullptr);
  EXPECT_STREQ(calc_open_error(), generic);
  EXPECT_EQ(calc_open_definition("/nonexistent/folder/x.vcd"), nullptr);
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // message begins with the prefix.
  EXPECT_EQ(std::string(calc_open_error()).rfind("Cannot load calculator definition: ", 0), 0u) << calc_open_error();
  test_definition_t bad("<calcdef version=\"1.0\" arch=\"saturn\" platform=\"kangaroo\" model=\"x\"/>");
  EXPECT_EQ(calc_open_definition(bad.path.c_str()), nullptr);
  EXPECT_EQ(std::string(calc_open_error()).rfind("Cannot load calculator definition: ", 0), 0u) << calc_open_error();
  EXPECT_FALSE(calc_has_sim(nullptr));
}

// Fill callbacks of the rebuild tests.
bool refuse(sim_t* sim, void* data) {
  uint64_t words[SIM_DISPLAY_WORDS] = {9, 9, 9};
  memcpy(sim->display_words, words, sizeof words);
  sim->display_word_count = SIM_DISPLAY_WORDS;
  // Sends the nines as a display update while the swap is still undecided. If they reached the
  // instance, the refused rebuild would have changed what the user sees.
  sim_send_display(sim);  // the new machine already showed something
  return false;
}
bool accept(sim_t* sim, void* data) {
  // A caller that passes an address gets the new machine's pointer there and can check that this
  // very machine was installed; null means the caller does not need it.
  if (data) *(sim_t**)data = sim;
  return true;
}

// A rebuild makes a second machine, lets the callback fill it and swaps only if the callback
// returns true. This test covers the refusal: the old machine must keep its address, run state,
// cycle count and display.
TEST(CalcRebuild, RefusedFillLeavesTheMachineRunningAsBefore) {
  open_fixture_t f;
  ASSERT_NE(f.calc, nullptr);
  sim_t* old = f.calc->sim;
  // A marker that differs from the nines refuse() sends. Finding it afterwards, with word 1 still
  // zero, proves the abandoned machine did not write to the instance.
  f.calc->display_words[0] = 0x123;
  calc_run_for(f.calc, 0.016);
  uint64_t cycles = old->cycle_count;
  EXPECT_FALSE(calc_rebuild_sim(f.calc, refuse, nullptr));
  EXPECT_EQ(f.calc->sim, old);
  EXPECT_TRUE(sim_running(old));
  EXPECT_EQ(f.calc->display_words[0], 0x123u);
  EXPECT_EQ(f.calc->display_words[1], 0u);
  EXPECT_EQ(old->cycle_count, cycles);
  // Without a fill callback or without an instance there is nothing to rebuild, and both calls
  // report false.
  EXPECT_FALSE(calc_rebuild_sim(f.calc, nullptr, nullptr));
  EXPECT_FALSE(calc_rebuild_sim(nullptr, accept, nullptr));
}

// Runs once with a running and once with a stopped machine, because the new machine must take over
// that state from the old one, while timing and key state start afresh.
TEST(CalcRebuild, AcceptedFillSwapsTheMachineAndKeepsItsRunState) {
  for (bool running : {true, false}) {
    open_fixture_t f;
    ASSERT_NE(f.calc, nullptr);
    calc_run_for(f.calc, 0.016);
    // Leaves a key down and an entry in the queue, so the checks for an empty queue and no key
    // down have something to clear.
    keys_press(f.calc, 1, 1);
    if (!running) sim_stop(f.calc->sim);
    uint32_t paper_changes = f.calc->paper.change_count;
    sim_t* made = nullptr;
    ASSERT_TRUE(calc_rebuild_sim(f.calc, accept, &made));
    EXPECT_EQ(f.calc->sim, made);
    EXPECT_EQ(sim_running(made), running);
    EXPECT_EQ(f.calc->fraction, 0.0);
    EXPECT_EQ(f.calc->released, 0);
    EXPECT_EQ(f.calc->key_queue_length, 0);
    EXPECT_EQ(f.calc->key_down, CALC_NO_KEY);
    EXPECT_EQ(f.calc->card_slot.rebuild_count, 1u);
    // The rebuild counts as one change of the paper even though no line was printed.
    EXPECT_EQ(f.calc->paper.change_count, paper_changes + 1);
    // The new machine's display callback must be given this instance, or its display updates would
    // not arrive here.
    EXPECT_EQ(made->display_data, f.calc);
  }
}

// Chips of the kinds the instance binds, standing in for the real ones.
struct bound_chip_t {
  chip_kind_t kind;
  const chip_descriptor_t* descriptor;
};
// These descriptors have neither registers nor an event function, since binding is tested by the
// chip's kind alone.
const chip_descriptor_t act_descriptor = {"ACT", CHIP_KIND_ACT, 0, nullptr, nullptr};
const chip_descriptor_t pick_descriptor = {"PICK", CHIP_KIND_PICK, 0, nullptr, nullptr};
const chip_descriptor_t helios_descriptor = {"Helios printer", CHIP_KIND_HELIOS, 0, nullptr, nullptr};
const chip_descriptor_t hpil_descriptor = {"HP-IL controller", CHIP_KIND_HPIL, 0, nullptr, nullptr};
const chip_descriptor_t blinky_descriptor = {"Blinky infrared", CHIP_KIND_BLINKY, 0, nullptr, nullptr};
const chip_descriptor_t lp_descriptor = {"Panamatik LP", CHIP_KIND_PANAMATIK_LP, 0, nullptr, nullptr};

// Binds twice on the same machine. The first pass shows the basic roles; the second, after more
// chips and a variant bit, shows that binding again reassigns roles already taken.
TEST(CalcBind, ChipsTakeTheirRolesAndLaterOnesReplaceEarlier) {
  open_fixture_t f;
  ASSERT_NE(f.calc, nullptr);
  sim_t* sim = f.calc->sim;
  chip_t* act = install_chip_record(sim, nullptr, &act_descriptor, nullptr);
  chip_t* pick = install_chip_record(sim, nullptr, &pick_descriptor, nullptr);
  chip_t* hpil = install_chip_record(sim, nullptr, &hpil_descriptor, nullptr);
  chip_t* blinky = install_chip_record(sim, nullptr, &blinky_descriptor, nullptr);
  calc_bind_chips(f.calc);
  EXPECT_EQ(f.calc->printer_chip, pick);  // the ACT prints only with variant bit 0x10
  EXPECT_EQ(act->output, nullptr);
  EXPECT_EQ(pick->output, paper_append_line_cb);
  EXPECT_EQ(pick->output_data, &f.calc->paper);
  EXPECT_EQ(f.calc->hpil_chip, hpil);
  EXPECT_EQ(f.calc->ir_chip, blinky);
  EXPECT_EQ(f.calc->card_reader_chip, nullptr);

  // With the bit set the ACT counts as a printer too. Its output is connected to the paper,
  // although a later chip ends up as the printer_chip.
  sim->arch_variant |= 0x10;
  chip_t* helios = install_chip_record(sim, nullptr, &helios_descriptor, nullptr);
  chip_t* lp = install_chip_record(sim, nullptr, &lp_descriptor, nullptr);
  calc_bind_chips(f.calc);
  EXPECT_EQ(act->output, paper_append_line_cb);
  EXPECT_EQ(helios->output, paper_append_line_cb);
  // The LP chip takes two roles at once, replacing the PICK as printer and the Blinky as infrared
  // sender. The replaced PICK is not checked again here.
  EXPECT_EQ(f.calc->printer_chip, lp);
  EXPECT_EQ(f.calc->ir_chip, lp);
}

TEST(CalcPaper, LinesBecomeRowsAndTheOldestIsDropped) {
  open_fixture_t f;
  ASSERT_NE(f.calc, nullptr);
  sim_t* sim = f.calc->sim;
  chip_t* pick = install_chip_record(sim, nullptr, &pick_descriptor, nullptr);
  calc_bind_chips(f.calc);
  // Two lines more than the paper holds. Each carries its own number in its first column, so the
  // row contents show which lines were dropped: 0 and 1 are gone and row 0 holds 2.
  for (int i = 0; i < PAPER_ROWS + 2; i++) {
    printed_line_t* line = printed_line_new(3);
    printed_line_dots(line)[0] = (uint8_t)i;
    sim_send_chip_output(sim, pick, line);
  }
  // A line one column too wide leaves both the row count and the change count as they were.
  sim_send_chip_output(sim, pick, printed_line_new(PAPER_COLUMNS + 1));  // too wide: dropped
  EXPECT_EQ(f.calc->paper.row_count, PAPER_ROWS);
  // The change count goes up for each accepted line, also when the paper is full and the row count
  // stays the same, so it can reveal a change the row count hides.
  EXPECT_EQ(f.calc->paper.change_count, (uint32_t)PAPER_ROWS + 2);
  EXPECT_EQ(paper_row(&f.calc->paper, 0)[0], 2);
  // The marker is a single byte, so the line number is compared after the same cast to its low
  // eight bits.
  EXPECT_EQ(paper_row(&f.calc->paper, PAPER_ROWS - 1)[0], (uint8_t)(PAPER_ROWS + 1));
  EXPECT_EQ(paper_row(&f.calc->paper, PAPER_ROWS), nullptr);
}

// A stand-in CRC card reader: the registers the instance reads, and a card
// it owns while it holds one.
struct fake_crc_t {
  uint8_t inserted;
  uint8_t write_protect;
  uint8_t blocked;
  uint8_t dirty;
  uint32_t words[CARD_TRACK_WORDS];
};
// Describes the fields of fake_crc_t by name and offset, so the instance can read them without
// knowing the struct. The descriptor below states five entries and must be changed along with this
// table.
const register_descriptor_t fake_crc_registers[] = {
    {"inserted", 1, 1, 2, offsetof(fake_crc_t, inserted), 1, nullptr, nullptr, 0},
    {"write_protect", 1, 1, 2, offsetof(fake_crc_t, write_protect), 1, nullptr, nullptr, 0},
    {"write_blocked", 1, 1, 2, offsetof(fake_crc_t, blocked), 1, nullptr, nullptr, 0},
    {"dirty", 1, 1, 2, offsetof(fake_crc_t, dirty), 1, nullptr, nullptr, 0},
    {"word", 28, CARD_TRACK_WORDS, 16, offsetof(fake_crc_t, words), 4, nullptr, nullptr, 0},
};
const chip_descriptor_t fake_crc_descriptor = {"CRC", CHIP_KIND_CRC, 5, fake_crc_registers, nullptr};

// Fill callback: the new machine holds the card restored from a state file.
bool restore_card(sim_t* sim, void* data) {
  fake_crc_t* crc = (fake_crc_t*)alloc_zeroed(sizeof(fake_crc_t));
  crc->inserted = 1;
  crc->write_protect = 1;
  for (int i = 0; i < CARD_TRACK_WORDS; i++) crc->words[i] = 0x1000000u + (uint32_t)i;
  install_chip_record(sim, nullptr, &fake_crc_descriptor, crc);
  return true;
}

// The reader hands out its card as the real one does: a fresh copy.
void eject(calc_t* calc) {
  fake_crc_t* crc = (fake_crc_t*)calc->card_reader_chip->data;
  card_image_t* card = card_image_new();
  memcpy(card->words, crc->words, sizeof card->words);
  // Cleared before the card is sent, so that a register read during the output call already finds
  // the reader empty.
  crc->inserted = 0;
  sim_send_chip_output(calc->sim, calc->card_reader_chip, card);
}

// Follows one card from the reader to the slot. While the reader holds it the instance keeps a
// snapshot in card_copy and the slot's flag is 1; after the eject the slot owns the card, the
// snapshot is gone and the flag is 0.
TEST(CalcCards, CardImageHasOneOwnerThroughRebuildsAndEjects) {
  open_fixture_t f;
  ASSERT_NE(f.calc, nullptr);
  ASSERT_TRUE(calc_rebuild_sim(f.calc, restore_card, nullptr));
  ASSERT_NE(f.calc->card_reader_chip, nullptr);
  EXPECT_EQ(f.calc->card_reader_chip->output, crc_card_changed);
  ASSERT_NE(f.calc->card_copy, nullptr);
  EXPECT_EQ(f.calc->card_copy->write_protect, 1);
  EXPECT_EQ(f.calc->card_copy->words[33], 0x1000021u);
  EXPECT_EQ(f.calc->card_slot.card_copy, 1);
  // The snapshot is the instance's own: the reader's card is elsewhere.
  fake_crc_t* crc = (fake_crc_t*)f.calc->card_reader_chip->data;
  EXPECT_NE((void*)f.calc->card_copy->words, (void*)crc->words);

  eject(f.calc);
  EXPECT_EQ(f.calc->card_slot.output_count, 1u);
  EXPECT_EQ(f.calc->card_slot.card_copy, 0);
  ASSERT_NE(f.calc->card_slot.card, nullptr);
  EXPECT_EQ(f.calc->card_slot.card->words[5], 0x1000005u);
  EXPECT_EQ(f.calc->card_copy, nullptr);

  // Rebuilt twice more, with and without a card in the reader; the sanitizer
  // build reports a card freed twice or left behind.
  ASSERT_TRUE(calc_rebuild_sim(f.calc, restore_card, nullptr));
  // The ejected card belonged to the machine before this rebuild, so the slot must let it go.
  EXPECT_EQ(f.calc->card_slot.card, nullptr);
  // The new machine has no card reader, so the snapshot taken by the previous rebuild must go too.
  ASSERT_TRUE(calc_rebuild_sim(f.calc, accept, nullptr));
  EXPECT_EQ(f.calc->card_copy, nullptr);
  EXPECT_EQ(f.calc->card_slot.card_copy, 0);
  EXPECT_EQ(f.calc->card_slot.rebuild_count, 3u);
}

int claims_released;
// Only an address to compare with. No claim object exists behind it, so nothing may read or write
// through this pointer as a claim.
claim_t* const held_claim = reinterpret_cast<claim_t*>(&claims_released);
void count_claim_release(claim_t* claim) { claims_released += claim == held_claim; }

// Mixes the ways an instance can live and end, so that a leak in one combination shows in the live
// count or in the number of released claims.
TEST(CalcLifecycle, ThousandOpenRebuildCloseCyclesLeaveNothingAlive) {
  counting_family_scope_t scope;
  test_definition_t def(counting_definition("woodstock", "woodstock", "67", 200000, 4));
  int before = calc_live_count();
  claims_released = 0;
  calc_set_claim_release(count_claim_release);
  for (int i = 0; i < 1000; i++) {
    calc_t* calc = counting_calc_open(def);
    ASSERT_NE(calc, nullptr) << calc_open_error();
    calc->claims[calc->claim_count++] = held_claim;
    keys_press(calc, 1, 1 + i % 4);
    calc_run_for(calc, 0.016);
    // Odd rounds get a machine with a card reader and even rounds one without. An eject is
    // therefore possible only in odd rounds, and happens in those divisible by three, such as 3, 9
    // and 15.
    ASSERT_TRUE(calc_rebuild_sim(calc, (i & 1) ? restore_card : accept, nullptr));
    if (i % 3 == 0 && calc->card_reader_chip) eject(calc);
    if (i % 5 == 0) {
      EXPECT_FALSE(calc_rebuild_sim(calc, refuse, nullptr));
    }
    calc_run_for(calc, 0.016);
    // Bit 1 changes every two rounds, so calc_free() and calc_destroy() each meet machines with
    // and without a reader.
    if (i & 2) {
      calc_free(calc);
    } else {
      calc_destroy(calc);
    }
    // One scope covers all thousand rounds, so the log is emptied here or it would keep growing.
    counting_events.clear();
  }
  EXPECT_EQ(calc_live_count(), before);
  EXPECT_EQ(claims_released, 1000);  // every claim released once, by calc_free and calc_destroy alike
  // The release callback is global and would otherwise stay set for tests that run later.
  calc_set_claim_release(nullptr);
}

}  // namespace
