/*
 * Decides from a small record of facts whether a printer command runs, is ignored or is refused
 * with a message box, and names the box for work that failed. It shows no box and does no printing
 * work itself; the result tells the caller what to do. Nothing is kept between calls. Ids that are
 * not printer commands are ignored, and have no failure box.
 */
#include "native/paper_commands.h"

#include "native/capability_word.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_export.h"

namespace {

const char* const PRINTER = "Printer";

paper_decision_t run() { return {PAPER_STEP_RUN, {PAPER_BOX_NONE, nullptr, nullptr}}; }
paper_decision_t ignore() { return {PAPER_STEP_IGNORE, {PAPER_BOX_NONE, nullptr, nullptr}}; }
paper_decision_t refuse(paper_box_kind_t kind, const char* text, const char* caption) {
  return {PAPER_STEP_REFUSE, {kind, text, caption}};
}

}  // namespace

bool paper_command_is(int32_t id) {
  return (id >= PAPER_CMD_WINDOW && id <= PAPER_CMD_SAVE_TEXT) ||
         (id >= PAPER_CMD_MODE_MAN && id <= PAPER_CMD_MODE_NORM) || id == PAPER_CMD_BLUE_PRINT;
}

paper_decision_t paper_command_decide(int32_t id, const paper_command_facts_t* f) {
  // Stands in for missing facts: no calculator, no text and no printer switch, so the paper
  // window's command still runs while the mode commands are refused.
  static const paper_command_facts_t none = {false, 0, nullptr, false, -1};
  if (!f) f = &none;
  switch (id) {
    case PAPER_CMD_WINDOW:
      return run();
    case PAPER_CMD_EXPORT:
      return f->calc ? run() : ignore();
    case PAPER_CMD_TEAR_OFF:
      if (!f->calc || !f->paper || !f->paper->rows || f->paper->row_count <= 0) return ignore();
      // The step is RUN although there is a question, so the caller must look at the box too and
      // ask before it tears the paper off.
      return {PAPER_STEP_RUN, {PAPER_BOX_QUESTION, "Tear off the printed paper?", PRINTER}};
    case PAPER_CMD_COPY_TEXT:
    case PAPER_CMD_SAVE_TEXT:
      if (f->text) return run();
      // The paper is passed on only with a calculator open, and the reason shown comes from
      // paper_text_failure.
      return refuse(PAPER_BOX_INFORMATION, paper_text_failure(f->calc ? f->paper : nullptr), PRINTER);
    case PAPER_CMD_BLUE_PRINT:
      return f->calc && (f->caps & CAP_PRINTER) ? run() : ignore();
    case PAPER_CMD_MODE_MAN:
    case PAPER_CMD_MODE_TRACE:
    case PAPER_CMD_MODE_NORM:
      // A switch reading is 0 or more; -1 means that there is no 82143A to set.
      if (f->mode >= 0) return run();
      return refuse(PAPER_BOX_INFORMATION,
                    "Load the HP-41 82143A printer module to change its physical mode switch.",
                    "82143A printer mode");
  }
  return ignore();
}

paper_box_t paper_command_failure(int32_t id) {
  switch (id) {
    case PAPER_CMD_EXPORT:
      return {PAPER_BOX_ERROR, "No paper to export, or the file could not be written.", PRINTER};
    case PAPER_CMD_COPY_TEXT:
      return {PAPER_BOX_ERROR, "Could not put the paper's text on the clipboard.", PRINTER};
    case PAPER_CMD_SAVE_TEXT:
      return {PAPER_BOX_ERROR, "The text file could not be written.", PRINTER};
    case PAPER_CMD_BLUE_PRINT:
      return {PAPER_BOX_ERROR, "Blue Print Color could not be saved.", "Blue Print Color"};
  }
  // Both texts are null here, so the kind must be looked at before they are used.
  return {PAPER_BOX_NONE, nullptr, nullptr};
}

int32_t paper_mode_item(int32_t mode) {
  // The switch reads 0 MAN, 1 TRACE, 2 NORM; the items are 156, 157 and 158.
  return mode >= 0 && mode <= 2 ? PAPER_CMD_MODE_MAN + mode : 0;
}
