// The printer commands' decisions for the calculator shown, and the boxes
// of their refusals and failures.
#include <gtest/gtest.h>

#include <string>

#include "native/capability_word.h"
#include "native/paper_commands.h"
#include "peripherals/printer/paper.h"

namespace {

struct papers_t {
  paper_t empty{}, printed{}, unbound{};
  papers_t() {
    paper_alloc(&empty);
    paper_alloc(&printed);
    printed.row_count = 1;
    unbound.row_count = 3;  // lines counted but no rows bound: nothing to tear off
  }
  ~papers_t() {
    paper_free(&empty);
    paper_free(&printed);
  }
};

std::string text_of(const paper_box_t& box) { return box.text ? box.text : ""; }
std::string caption_of(const paper_box_t& box) { return box.caption ? box.caption : ""; }

TEST(PaperCommands, WhichCommandGoesAheadAndWhatItsRefusalSays) {
  papers_t p;
  const char* const mode_text = "Load the HP-41 82143A printer module to change its physical mode switch.";
  struct row_t {
    int32_t id;
    paper_command_facts_t facts;
    paper_step_t step;
    paper_box_kind_t kind;
    const char* text;
    const char* caption;
  } rows[] = {
      // The paper window opens with or without a calculator.
      {112, {false, 0, nullptr, false, -1}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      {112, {true, CAP_PRINTER, &p.printed, true, -1}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      // Export needs a calculator only; an empty paper fails after the dialog.
      {113, {false, 0, nullptr, false, -1}, PAPER_STEP_IGNORE, PAPER_BOX_NONE, "", ""},
      {113, {true, CAP_PRINTER, &p.empty, false, -1}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      // Tear Off asks only while lines are held (0 lines / 1 line).
      {114, {false, 0, nullptr, false, -1}, PAPER_STEP_IGNORE, PAPER_BOX_NONE, "", ""},
      {114, {true, CAP_PRINTER, &p.empty, false, -1}, PAPER_STEP_IGNORE, PAPER_BOX_NONE, "", ""},
      {114, {true, CAP_PRINTER, &p.unbound, false, -1}, PAPER_STEP_IGNORE, PAPER_BOX_NONE, "", ""},
      {114, {true, CAP_PRINTER, &p.printed, true, -1}, PAPER_STEP_RUN, PAPER_BOX_QUESTION,
       "Tear off the printed paper?", "Printer"},
      // Copy and Save as Text: the text, or why there is none.
      {115, {true, CAP_PRINTER, &p.printed, true, -1}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      {115, {true, CAP_PRINTER, &p.printed, false, -1}, PAPER_STEP_REFUSE, PAPER_BOX_INFORMATION,
       "This paper cannot be read as text.", "Printer"},
      {115, {true, CAP_PRINTER, &p.empty, false, -1}, PAPER_STEP_REFUSE, PAPER_BOX_INFORMATION,
       "There is no printed paper.", "Printer"},
      {115, {false, 0, nullptr, false, -1}, PAPER_STEP_REFUSE, PAPER_BOX_INFORMATION, "There is no printed paper.",
       "Printer"},
      {116, {true, CAP_PRINTER, &p.printed, true, -1}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      {116, {true, CAP_PRINTER, &p.printed, false, -1}, PAPER_STEP_REFUSE, PAPER_BOX_INFORMATION,
       "This paper cannot be read as text.", "Printer"},
      {116, {true, 0, &p.empty, false, -1}, PAPER_STEP_REFUSE, PAPER_BOX_INFORMATION, "There is no printed paper.",
       "Printer"},
      // The 82143A switch: every reading 0..2 goes ahead, -1 is refused.
      {156, {true, CAP_PRINTER | CAP_PRINTER_MODE, &p.empty, false, 0}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      {157, {true, CAP_PRINTER | CAP_PRINTER_MODE, &p.empty, false, 1}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      {158, {true, CAP_PRINTER | CAP_PRINTER_MODE, &p.empty, false, 2}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      {156, {true, CAP_PRINTER, &p.empty, false, -1}, PAPER_STEP_REFUSE, PAPER_BOX_INFORMATION, mode_text,
       "82143A printer mode"},
      {158, {false, 0, nullptr, false, -1}, PAPER_STEP_REFUSE, PAPER_BOX_INFORMATION, mode_text,
       "82143A printer mode"},
      // Blue Print Color only for a calculator with a printer.
      {195, {true, CAP_PRINTER, &p.empty, false, -1}, PAPER_STEP_RUN, PAPER_BOX_NONE, "", ""},
      {195, {true, CAP_HP41 | CAP_PRINTER_MODE, &p.empty, false, 0}, PAPER_STEP_IGNORE, PAPER_BOX_NONE, "", ""},
      {195, {false, CAP_PRINTER, nullptr, false, -1}, PAPER_STEP_IGNORE, PAPER_BOX_NONE, "", ""},
      // Not a printer command.
      {117, {true, CAP_PRINTER, &p.printed, true, 0}, PAPER_STEP_IGNORE, PAPER_BOX_NONE, "", ""},
  };
  for (const row_t& r : rows) {
    const paper_decision_t d = paper_command_decide(r.id, &r.facts);
    SCOPED_TRACE(testing::Message() << "command " << r.id << ", lines "
                                    << (r.facts.paper ? r.facts.paper->row_count : -1));
    EXPECT_EQ(d.step, r.step);
    EXPECT_EQ(d.box.kind, r.kind);
    EXPECT_EQ(text_of(d.box), r.text);
    EXPECT_EQ(caption_of(d.box), r.caption);
  }
  // No facts at all: as without a calculator.
  EXPECT_EQ(paper_command_decide(114, nullptr).step, PAPER_STEP_IGNORE);
  EXPECT_EQ(text_of(paper_command_decide(115, nullptr).box), "There is no printed paper.");
}

TEST(PaperCommands, FailureBoxes) {
  struct row_t {
    int32_t id;
    paper_box_kind_t kind;
    const char* text;
    const char* caption;
  } rows[] = {
      {113, PAPER_BOX_ERROR, "No paper to export, or the file could not be written.", "Printer"},
      {115, PAPER_BOX_ERROR, "Could not put the paper's text on the clipboard.", "Printer"},
      {116, PAPER_BOX_ERROR, "The text file could not be written.", "Printer"},
      {195, PAPER_BOX_ERROR, "Blue Print Color could not be saved.", "Blue Print Color"},
      {112, PAPER_BOX_NONE, "", ""},
      {114, PAPER_BOX_NONE, "", ""},
      {157, PAPER_BOX_NONE, "", ""},
  };
  for (const row_t& r : rows) {
    const paper_box_t box = paper_command_failure(r.id);
    EXPECT_EQ(box.kind, r.kind) << r.id;
    EXPECT_EQ(text_of(box), r.text) << r.id;
    EXPECT_EQ(caption_of(box), r.caption) << r.id;
  }
}

TEST(PaperCommands, IdsAndTheCheckedModeItem) {
  for (int32_t id : {112, 113, 114, 115, 116, 156, 157, 158, 195}) EXPECT_TRUE(paper_command_is(id)) << id;
  for (int32_t id : {111, 117, 155, 159, 194, 196, 0, -1}) EXPECT_FALSE(paper_command_is(id)) << id;
  // 0 MAN, 1 TRACE, 2 NORM; the items are in the order MAN, NORM, TRACE in the
  // menu but their ids follow the switch.
  EXPECT_EQ(paper_mode_item(0), 156);
  EXPECT_EQ(paper_mode_item(1), 157);
  EXPECT_EQ(paper_mode_item(2), 158);
  EXPECT_EQ(paper_mode_item(-1), 0);
  EXPECT_EQ(paper_mode_item(3), 0);
}

}  // namespace
