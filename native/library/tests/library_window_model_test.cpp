// The Program Library window's layout, books, rows, details and the
// questions and messages of Load.
#include "native/library/library_window_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/util/strings.h"

namespace {

const std::string SHA(64, 'f');

// Builds one program element with the file and digest after the given attributes; without a body
// it closes itself. The attributes go in unescaped, so the caller must write valid XML.
std::string program(const std::string& attrs, const std::string& body = "") {
  std::string p = "<program " + attrs + " file=\"dir/p.txt\" sha256=\"" + SHA + "\"";
  return body.empty() ? p + "/>" : p + ">" + body + "</program>";
}

// Parses from memory, so no catalogue file is needed; callers assert the pointer before they use
// it.
program_library_ptr parse_text(const std::string& xml) {
  return program_library_ptr(program_library_parse_memory(xml.data(), xml.size(), "C:\\vl\\programs\\library.xml"));
}

// A running calculator with neither card reader module nor memory callback. Fits then rest on the
// model alone, as with the 49 steps of the HP-25.
library_calculator_t calculator(const char* model) {
  return library_calculator_t{true, model, false, nullptr, nullptr};
}

bool rect_is(const library_rect_t& r, int x, int y, int w, int h) {
  return r.x == x && r.y == y && r.w == w && r.h == h;
}

// The window is stacked from the bottom: 54 pixels for the button row, then the details and the
// splitter, with the list filling what is left. At height 560 and details 166 the splitter stands
// at 560 - 166 - 54 = 340, so the list from 68 is 272 high and the details begin 8 lower, at 348.
TEST(LibraryLayout, PlacesTheControlsAndClampsTheDetails) {
  library_layout_t l;
  // The details height goes in and comes back clamped through the same variable, so it is set anew
  // before a later layout.
  int d = 166;
  library_layout(720, 560, 0, 16, &d, &l);
  EXPECT_EQ(d, 166);
  EXPECT_TRUE(rect_is(l.label, 10, 14, 50, 20));
  EXPECT_TRUE(rect_is(l.combo, 64, 10, 646, 300));
  EXPECT_TRUE(rect_is(l.show_all, 10, 40, 700, 22));
  EXPECT_TRUE(rect_is(l.list, 10, 68, 700, 560 - 166 - 54 - 68));
  EXPECT_TRUE(rect_is(l.splitter, 10, 340, 700, 8));
  EXPECT_TRUE(rect_is(l.details, 10, 348, 700, 166));
  EXPECT_TRUE(rect_is(l.load, 10, 522, 120, 28));
  EXPECT_TRUE(rect_is(l.status, 140, 522, 570, 32));
  EXPECT_FALSE(l.note_shown);

  // The HP-65 note and its button above the splitter.
  EXPECT_EQ(library_note_height(27), 36);
  EXPECT_EQ(library_note_height(28), 36);
  // The text gets 8 pixels more, but the 28 high button sets a floor: 28 + 8 = 36, while 40 gives
  // 48.
  EXPECT_EQ(library_note_height(40), 48);
  d = 166;
  library_layout(720, 560, 48, 16, &d, &l);
  EXPECT_TRUE(l.note_shown);
  // The 48 of the note come off the list, which now ends at 292; the note starts 4 below that and
  // is 48 - 8 = 40 high.
  EXPECT_TRUE(rect_is(l.note, 10, 560 - 166 - 54 - 48 + 4, 548, 40));
  EXPECT_TRUE(rect_is(l.card_library, 568, 560 - 166 - 54 - 48 + 4, 142, 28));
  EXPECT_EQ(l.list.h, 560 - 166 - 54 - 48 - 68);

  // The upper limit leaves the list 72 pixels: 560 - 54 - 68 - 72 = 366, or 330 with a 36 high
  // note. The lower limit is three font heights of 16, so 48, and wins when the two cross: at
  // height 200 the upper one would be 6.
  struct row_t {
    int height, note, dragged, clamped;
  } rows[] = {
      {560, 0, 367, 366}, {560, 0, 366, 366}, {560, 36, 400, 330},
      {560, 0, 48, 48},   {560, 0, 47, 48},   {200, 0, 100, 48},  // the upper limit never goes below three font heights
  };
  for (const row_t& r : rows) {
    d = r.dragged;
    library_layout(720, r.height, r.note, 16, &d, &l);
    EXPECT_EQ(d, r.clamped) << r.height << " " << r.dragged;
  }
  // Dragging from y 300 up to 250 makes the details 50 taller, as they lie below the splitter.
  EXPECT_EQ(library_splitter_drag(166, 300, 250), 216);

  int widths[3];
  library_columns(700, widths);
  EXPECT_EQ(widths[0], 513);
  EXPECT_EQ(widths[1], 100);
  EXPECT_EQ(widths[2], 87);
}

// Three programs in two books: two that suit an HP-25, of which Big exceeds its 49 steps, and one
// for the HP-67 that the HP-25 sees only under all models. The view starts from library_view_init
// for every test.
class LibraryView : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = parse_text(
        "<program-library version=\"1\">"
        "<book id=\"a\" title=\"Applications\">" +
        program("model=\"25\" title=\"Big\" steps=\"100\"") +
        program("model=\"25c\" title=\"Small\" rev=\"B\" steps=\"20\"") +
        "</book><book id=\"b\" title=\"HP-67 Book\">" + program("model=\"67\" title=\"X\" page=\"3\"") +
        "</book></program-library>");
    ASSERT_TRUE(lib);
    library_view_init(&view);
  }
  program_library_ptr lib;
  library_view_t view;
};

TEST_F(LibraryView, StatusTellsBooksProgramsAndWhatIsTooLarge) {
  library_calculator_t hp25 = calculator("25"), hp65 = calculator("65"), hp29 = calculator("29c");
  // The 25c program suits the HP-25 too, hence 2 programs; only Big with its 100 steps is too
  // large.
  library_view_refresh(&view, lib.get(), &hp25, -1);
  ASSERT_EQ(view.book_count, 1);
  EXPECT_EQ(view.books[0], 0);
  EXPECT_STREQ(view.book_titles[0], "Applications");
  EXPECT_STREQ(view.status, "1 book, 2 programs for this calculator, 1 of them too large for its memory as it is.");

  library_view_set_show_all(&view, true);
  library_view_refresh(&view, lib.get(), &hp25, -1);
  EXPECT_EQ(view.book_count, 2);
  EXPECT_STREQ(view.status, "2 books, 3 programs for all models, 1 of them too large for its memory as it is.");

  // The HP-65 keeps a choice of its own.
  library_view_refresh(&view, lib.get(), &hp65, -1);
  EXPECT_FALSE(library_view_show_all(&view));
  EXPECT_STREQ(view.status, "Select Show programs for all models to browse compatible listings.");
  library_view_set_show_all(&view, true);
  // The HP-29C shares the choice made on the HP-25, so it is still on here. Switching it off then
  // leaves the HP-65's own choice untouched, as the later refresh for that model shows.
  library_view_refresh(&view, lib.get(), &hp29, -1);
  EXPECT_TRUE(library_view_show_all(&view));
  library_view_set_show_all(&view, false);
  library_view_refresh(&view, lib.get(), &hp29, -1);
  EXPECT_STREQ(view.status, "The library has no listings for this calculator.");
  library_view_refresh(&view, lib.get(), &hp65, -1);
  EXPECT_TRUE(library_view_show_all(&view));

  // A null library is a valid state: the books are emptied and the status says what is missing.
  library_view_refresh(&view, nullptr, &hp25, -1);
  EXPECT_EQ(view.book_count, 0);
  EXPECT_STREQ(view.status, "No Program Library found beside vantrel.exe (programs\\library.xml).");
}

TEST_F(LibraryView, OpeningAgainRebuildsForAnotherModelOrMemory) {
  library_calculator_t hp25 = calculator("25");
  library_view_refresh(&view, lib.get(), &hp25, -1);
  // The view remembers the model and the memory figure it was refreshed with; a change of either,
  // or a null model, calls for a rebuild.
  EXPECT_FALSE(library_view_stale(&view, "25", -1));
  EXPECT_TRUE(library_view_stale(&view, "15c", -1));
  EXPECT_TRUE(library_view_stale(&view, "25", 700));
  EXPECT_TRUE(library_view_stale(&view, nullptr, -1));
}

TEST_F(LibraryView, RowsOfTheSelectedBookWithTheirTexts) {
  library_calculator_t hp25 = calculator("25");
  library_view_refresh(&view, lib.get(), &hp25, -1);
  library_view_fill(&view, lib.get(), &hp25, 0);
  ASSERT_EQ(view.row_count, 2);
  library_row_texts_t t;
  library_row_texts(lib.get(), view.rows[0], &hp25, &t);
  // Steps wanted less steps held: 100 - 49 = 51.
  EXPECT_STREQ(t.program, "Big \xE2\x80\x94 needs 51 more steps");
  EXPECT_STREQ(t.size, "100 steps");
  library_row_texts(lib.get(), view.rows[1], &hp25, &t);
  EXPECT_STREQ(t.program, "Small (Rev. B)");
  // Selecting nothing (-1), or position 1 where the view lists only one book, empties the rows
  // instead of keeping the old ones.
  library_view_fill(&view, lib.get(), &hp25, -1);
  EXPECT_EQ(view.row_count, 0);
  library_view_fill(&view, lib.get(), &hp25, 1);
  EXPECT_EQ(view.row_count, 0);
}

// The five leading entries are for the 41c and 75c and cover the size texts; the 2100 entries for
// the 97 then overfill the row table. Row texts are made from the catalogue number, so they also
// work for programs the calculator cannot take.
TEST(LibraryRows, SizeColumnByFormatAndTheRowLimit) {
  std::string xml = "<program-library version=\"1\"><book id=\"a\" title=\"" + std::string(159, 't') + "\">" +
                    program("model=\"41c\" title=\"R\" format=\"raw\" bytes=\"312\"") +
                    program("model=\"75c\" title=\"L\" format=\"hp75raw\" name=\"L\" bytes=\"900\"") +
                    program("model=\"75c\" title=\"B\" format=\"hp75\" name=\"B\" steps=\"12\"") +
                    program("model=\"41c\" title=\"Z\" format=\"hp41\"") +
                    program("model=\"41c\" title=\"Q\" page=\"9\"");
  for (int i = 0; i < 2100; i++) xml += program("model=\"97\" title=\"M\"");
  program_library_ptr lib = parse_text(xml + "</book></program-library>");
  ASSERT_TRUE(lib);
  library_calculator_t any = calculator("97");
  const char* sizes[] = {"312 bytes", "900 bytes", "12 lines", "", ""};
  for (int n = 0; n < 5; n++) {
    library_row_texts_t t;
    library_row_texts(lib.get(), n, &any, &t);
    EXPECT_STREQ(t.size, sizes[n]) << n;
    if (n == 4) {
      EXPECT_STREQ(t.page, "9");
    }
  }
  library_view_t view;
  library_view_init(&view);
  library_view_refresh(&view, lib.get(), &any, -1);
  EXPECT_EQ(strlen(view.book_titles[0]), 127u);
  library_view_fill(&view, lib.get(), &any, 0);
  EXPECT_EQ(view.row_count, LIBRARY_ROWS_MAX);
  // Entries 0 to 4 are for other models, so the first row holds catalogue number 5.
  EXPECT_EQ(view.rows[0], 5);
}

struct preview_stub_t {
  bool ok;
  const char* text;
  int calls;
};

// Answers with the stub's text and verdict and counts the call, so a test can tell whether a
// translation was asked for at all.
bool stub_preview(void* context, int n, char* out, size_t size) {
  preview_stub_t* p = (preview_stub_t*)context;
  p->calls++;
  snprintf(out, size, "%s", p->text);
  return p->ok;
}

TEST(LibraryDetails, DescribesTheProgramAndItsBook) {
  program_library_ptr lib = parse_text(
      "<program-library version=\"1\"><book id=\"a\" title=\"Stat Pac\" part=\"00025-90020\" edition=\"May 1976\" "
      "credit=\"Typed by A\" source=\"Scan\">" +
      program("model=\"25\" title=\"Mean (as printed by HP)\" rev=\"A\" page=\"7\" steps=\"60\"",
              "<note>Use R1.</note>") +
      program("model=\"75c\" title=\"Lex\" format=\"hp75raw\" name=\"LEXA\" bytes=\"900\"") +
      program("model=\"41c\" title=\"Orbit\" format=\"raw\" size=\"025\" modules=\"Math\" bytes=\"312\"") +
      program("model=\"67\" title=\"Nav\"") + "</book></program-library>");
  ASSERT_TRUE(lib);
  library_calculator_t hp25 = calculator("25");
  library_details_t d;
  // The "as printed by HP" part leaves the title and becomes the remark, and 60 steps against 49
  // give 11 more. A program that is too large keeps its Load button enabled; library_load_plan
  // then answers with a warning.
  library_details(lib.get(), 0, &hp25, false, nullptr, nullptr, &d);
  EXPECT_STREQ(
      d.text,
      "Mean (Rev. A)\r\n\r\nBook: Stat Pac\r\nHP part number: 00025-90020\r\nEdition: May 1976\r\n"
      "Worked example: page 7\r\nCredit: Typed by A\r\nTranscription: Scan\r\nListing: dir/p.txt (for the 25)"
      "\r\nRemark: As printed by HP\r\nSteps: 60\r\n\r\nToo large: 60 steps; this model holds 49. Needs 11 more "
      "steps.\r\n\r\nNote: Use R1.");
  EXPECT_TRUE(d.load_enabled);
  EXPECT_TRUE(d.load_shown);
  EXPECT_STREQ(d.load_label, "Load");

  library_details(lib.get(), 1, &hp25, false, nullptr, nullptr, &d);
  EXPECT_STREQ(d.text,
               "Lex\r\n\r\nBook: Stat Pac\r\nHP part number: 00025-90020\r\nEdition: May 1976\r\nCredit: Typed by A\r\n"
               "Manual: Scan\r\nListing: dir/p.txt (for the 75c)\r\nFormat: HP-75 LEX file, loaded as the file LEXA\r\n"
               "Length: 900 bytes");
  library_details(lib.get(), 2, &hp25, false, nullptr, nullptr, &d);
  // The missing page is mentioned for this HP-41 program, while the HP-75 file above gets no such
  // line.
  EXPECT_NE(std::string(d.text).find("No worked example in the book\r\nCredit:"), std::string::npos) << d.text;
  EXPECT_NE(std::string(d.text).find("(for the 41c)\r\nFormat: HP-41 program, imported into program memory\r\n"
                                     "SIZE: 025\r\nLength: 312 bytes\r\nModules: Math"),
            std::string::npos)
      << d.text;

  // The HP-41 load offer of a listing: the button follows the preview.
  library_calculator_t hp41 = calculator("41cx");
  preview_stub_t good{true, "Append 40 bytes to program memory.", 0}, bad{false, "No translation.", 0};
  // With the HP-41 offer on, a listing for another model is previewed: success renames the button,
  // failure hides it and appends the reason.
  library_details(lib.get(), 3, &hp41, true, stub_preview, &good, &d);
  EXPECT_TRUE(d.load_shown);
  EXPECT_STREQ(d.load_label, "Load into HP-41");
  EXPECT_EQ(std::string(d.text).find("No translation."), std::string::npos);
  library_details(lib.get(), 3, &hp41, true, stub_preview, &bad, &d);
  EXPECT_FALSE(d.load_shown);
  EXPECT_TRUE(str_ends_with(d.text, "\r\n\r\nNo translation."));
  library_details(lib.get(), 2, &hp41, true, stub_preview, &good, &d);
  EXPECT_EQ(good.calls, 1);  // HP-41 code needs no translation

  library_details(lib.get(), -1, &hp25, false, nullptr, nullptr, &d);
  EXPECT_FALSE(d.load_enabled);
  EXPECT_STREQ(d.text, "");
}

struct plan_row_t {
  int program;
  const char* model;
  bool hp41;
  bool preview_ok;
  int action;
  const char* caption;
  bool yes_no;
  bool confirm;
  const char* text;
};

// Only the keyed-in listing of entry 1 offers Yes and No, since it can go in with or without
// clearing; the other kinds append or replace. Entry 7, for the HP-67, appears twice, to take both
// the preview's success and its failure.
TEST(LibraryLoad, AsksByKindOfProgram) {
  program_library_ptr lib = parse_text(
      "<program-library version=\"1\"><book id=\"a\" title=\"B\">" +
      program("model=\"25\" title=\"Big\" steps=\"100\"") + program("model=\"25\" title=\"Keys\"") +
      program("model=\"41c\" title=\"Orbit\" format=\"raw\" size=\"025\"") +
      program("model=\"41c\" title=\"Bare\" format=\"hp41\"") +
      program("model=\"75c\" title=\"Lex\" format=\"hp75raw\" name=\"LEXA\"") +
      program("model=\"75c\" title=\"Basic\" format=\"hp75\" name=\"PROG\"") + program("model=\"65\" title=\"Old\"") +
      program("model=\"67\" title=\"Nav\"") + "</book></program-library>");
  ASSERT_TRUE(lib);
  const plan_row_t rows[] = {
      {0, "25", false, false, LIBRARY_LOAD_WARN, "Program Library", false, false,
       "Too large: 100 steps; this model holds 49. Needs 51 more steps."},
      {1, "25", false, false, LIBRARY_LOAD_ASK, "Program Library", true, true,
       "Key in \"Keys\"?\n\nClear program memory (CLEAR PRGM) before keying in the listing?\n\nYes: clear first.  No: "
       "key it in at the top of program memory."},
      {2, "41cx", true, false, LIBRARY_LOAD_ASK, "Program Library", false, false,
       "Import \"Orbit\" into program memory?\n\nSIZE 025; the program is appended to the catalog."},
      {3, "41cx", true, false, LIBRARY_LOAD_ASK, "Program Library", false, false,
       "Import \"Bare\" into program memory?\n\nSIZE none; the program is appended to the catalog."},
      {4, "75c", false, false, LIBRARY_LOAD_ASK, "Program Library", false, false,
       "Load \"Lex\" into the HP-75 as the file LEXA?\n\nA file named LEXA in the HP-75 is replaced."},
      {5, "75c", false, false, LIBRARY_LOAD_ASK, "Program Library", false, false,
       "Type \"Basic\" into the HP-75 as the file PROG?\n\nA file named PROG in the HP-75 is replaced."},
      {6, "65", false, false, LIBRARY_LOAD_ASK, "Program Library", false, true,
       "Load \"Old\" on the HP-65?\n\nSet the calculator to RUN. Loading replaces its entire program memory."},
      {7, "41cx", true, true, LIBRARY_LOAD_ASK, "Load into HP-41", false, false, "Append 40 bytes."},
      {7, "41cx", true, false, LIBRARY_LOAD_WARN, "Program Library", false, false, "No translation."},
  };
  for (const plan_row_t& r : rows) {
    preview_stub_t preview{r.preview_ok, r.preview_ok ? "Append 40 bytes." : "No translation.", 0};
    library_calculator_t calc = calculator(r.model);
    library_load_plan_t plan;
    library_load_plan(lib.get(), r.program, &calc, r.hp41, stub_preview, &preview, &plan);
    EXPECT_EQ(plan.action, r.action) << r.text;
    EXPECT_STREQ(plan.caption, r.caption) << r.text;
    EXPECT_EQ(plan.yes_no_cancel, r.yes_no) << r.text;
    EXPECT_EQ(plan.confirm_on_yes, r.confirm) << r.text;
    EXPECT_STREQ(plan.text, r.text);
    EXPECT_EQ(plan.hp41_offer, r.program == 7 && r.preview_ok);
  }
  library_load_plan_t plan;
  library_calculator_t hp25 = calculator("25");
  library_load_plan(lib.get(), 0, &hp25, false, nullptr, nullptr, &plan);
  EXPECT_STREQ(plan.status, "The program was not loaded; see the message.");
  library_load_plan(lib.get(), -1, &hp25, false, nullptr, nullptr, &plan);
  EXPECT_EQ(plan.action, LIBRARY_LOAD_NOTHING);
  // Entry 1 is loadable, yet without a running calculator the plan is to do nothing.
  library_calculator_t none = {false, "", false, nullptr, nullptr};
  library_load_plan(lib.get(), 1, &none, false, nullptr, nullptr, &plan);
  EXPECT_EQ(plan.action, LIBRARY_LOAD_NOTHING);
}

TEST(LibraryLoad, RecheckAndTheResultMessage) {
  // Null means go on. Equal texts pass only while the first argument is true; otherwise a message
  // comes back.
  EXPECT_EQ(library_load_recheck(true, "a", "a"), nullptr);
  EXPECT_STREQ(library_load_recheck(true, "a", "b"), "Calculator memory or modules changed. Review the listing again.");
  EXPECT_NE(library_load_recheck(false, "a", "a"), nullptr);

  listing_result_t r;
  listing_result_clear(&r);
  // A nonzero status makes the outcome a failure and adds the read-back text under its heading;
  // with status 0 the message serves as the status line too.
  listing_result_set(&r, 3, "Step 4 differs.");
  listing_result_append(&r, "001 23\n");
  library_load_outcome_t out;
  library_load_outcome(&r, &out);
  EXPECT_TRUE(out.failed);
  EXPECT_STREQ(out.message, "Step 4 differs.\n\nRead back from the calculator:\n001 23\n");
  EXPECT_STREQ(out.status, "The listing was not keyed in; see the message.");
  listing_result_clear(&r);
  listing_result_set(&r, 0, "Loaded into program memory.");
  library_load_outcome(&r, &out);
  EXPECT_FALSE(out.failed);
  EXPECT_STREQ(out.message, "Loaded into program memory.");
  EXPECT_STREQ(out.status, "Loaded into program memory.");
}

}  // namespace
