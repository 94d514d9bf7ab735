// The Program Memory draft through its text commands: on synthetic HP-41 RAM
// and on the test key-code calculator, comparing the exported texts, the
// tab rows and the messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "core/classic/testsupport/classic_fixture.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp65/hp65_program.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"
#include "programs/keyrun/memory_snapshot.h"
#include "programs/keyrun/testsupport/test_keycalc.h"
#include "programs/memory/program_calc.h"
#include "programs/memory/program_draft.h"

namespace {

// Runs one text command; "<none>" for no result.
std::string run(program_view_t* view, const program_calc_t* calc, const char* command, int index = -1,
                const char* text = nullptr) {
  char* out = program_view_command(view, calc, command, index, text);
  std::string s = out ? out : "<none>";
  free(out);
  return s;
}

const char* hp41_model(void*) { return "41cx"; }
// Just the two model callbacks are set; the others stay null. The "41" at the start of the model
// is what selects the HP-41 paths.
const key_calc_ops_t hp41_keys = {.model = hp41_model, .listing_model = hp41_model};

// Holds the machine, the calculator record that refers to it and one view. The destructor frees
// the view in its body, while the machine still exists.
struct Hp41Draft : ::testing::Test {
  hp41_test_machine_t m;
  program_calc_t calc;
  program_view_t view{};
  Hp41Draft() {
    calc.hp41 = m.calc;
    calc.keys.sim = m.sim;
    calc.keys.ops = &hp41_keys;
  }
  ~Hp41Draft() override { program_view_free(&view); }
  std::string message() { return view.message; }
};

TEST_F(Hp41Draft, OpenInsertDeleteUndoRedoAndApply) {
  // LBL "AB", CLX, END, then the .END..
  m.set_stream(0x100, hp41_hex("C0 00 F3 00 41 42 77 C0 00 0D 00 C0 00 2D"));
  // The 10 bytes are 6 for the label, 1 for CLX and 3 for the END. The null byte and the .END.
  // behind them are not part of the program.
  EXPECT_EQ(run(&view, &calc, "open", 0), "1\tC0 00 F3 00 41 42\tLBL \"AB\"\n2\t77\tCLX\n3\tC0 00 0D\tEND\n");
  EXPECT_EQ(message(), "3 steps, 10 bytes. Edits stay here until Apply.");
  // Inserting without a row goes before the END. Hex bytes are taken as they
  // are: 90 0A is the long form of RCL 10, which lists as its bytes since
  // RCL 10 assembles to the one byte 2A. One byte of a two-byte instruction
  // gives nothing.
  EXPECT_EQ(run(&view, &calc, "insert", -1, "90 0A"),
            "1\tC0 00 F3 00 41 42\tLBL \"AB\"\n2\t77\tCLX\n3\t90 0A\tBYTES 90 0A\n4\tC0 00 0D\tEND\n");
  EXPECT_EQ(message(), "Pending insert step 3. 4 steps, 12 bytes. Apply writes the draft to the calculator.");
  // Row indexes count from 0 while the rows shown count from 1, so index 2 is step 3.
  EXPECT_EQ(run(&view, &calc, "replace", 2, "=RCL 10"),
            "1\tC0 00 F3 00 41 42\tLBL \"AB\"\n2\t77\tCLX\n3\t2A\tRCL 10\n4\tC0 00 0D\tEND\n");
  EXPECT_EQ(run(&view, &calc, "undo"), "1\tC0 00 F3 00 41 42\tLBL \"AB\"\n2\t77\tCLX\n3\t90 0A\tBYTES 90 0A\n4\tC0 00 0D\tEND\n");
  // Replacing a step by itself succeeds and returns the rows but records no edit. Otherwise the
  // redo entry left by the undo above would be lost.
  EXPECT_EQ(run(&view, &calc, "replace", 2, "90 0A"),
            "1\tC0 00 F3 00 41 42\tLBL \"AB\"\n2\t77\tCLX\n3\t90 0A\tBYTES 90 0A\n4\tC0 00 0D\tEND\n");
  EXPECT_EQ(message(), "The draft already contains this step.");
  EXPECT_EQ(run(&view, &calc, "redo-label"), "replace step 3");  // the history is unchanged
  EXPECT_EQ(run(&view, &calc, "undo-label"), "insert step 3");
  EXPECT_EQ(run(&view, &calc, "insert", 0, "90"), "<none>");
  EXPECT_EQ(message(), "Invalid instruction.");
  // The draft has four rows, so index 9 selects none and nothing is deleted.
  EXPECT_EQ(run(&view, &calc, "delete", 9), "<none>");
  EXPECT_EQ(message(), "Select a step.");
  EXPECT_EQ(run(&view, &calc, "delete", 1), "1\tC0 00 F3 00 41 42\tLBL \"AB\"\n2\t90 0A\tBYTES 90 0A\n3\tC0 00 0D\tEND\n");
  EXPECT_EQ(run(&view, &calc, "undo"), "1\tC0 00 F3 00 41 42\tLBL \"AB\"\n2\t77\tCLX\n3\t90 0A\tBYTES 90 0A\n4\tC0 00 0D\tEND\n");
  EXPECT_EQ(message(), "Undid delete step 2. 4 steps, 12 bytes.");
  EXPECT_EQ(run(&view, &calc, "redo-label"), "delete step 2");
  // A new edit drops the undone snapshot.
  EXPECT_NE(run(&view, &calc, "insert", 0, "SIN"), "<none>");
  // An empty text says that there is nothing to redo; it is not a failed command.
  EXPECT_EQ(run(&view, &calc, "redo-label"), "");
  EXPECT_EQ(run(&view, &calc, "export"), "01 SIN\n02 LBL \"AB\"\n03 CLX\n04 BYTES 90 0A\n05 END\n");
  EXPECT_NE(run(&view, &calc, "apply"), "<none>") << message();
  // A successful apply ends the history, so edits already written cannot be undone in the draft.
  EXPECT_EQ(run(&view, &calc, "undo-label"), "");
  // Read back from RAM: the program with its END linked to the label.
  std::vector<uint8_t> bytes(HP41_MAX_CODE);
  // The buffer starts at the largest size and is cut to the length that was read.
  bytes.resize(hp41_program_bytes(&m.calc, 0, bytes.data(), bytes.size()));
  // The END sits at offset 10 and the label at offset 1. The link C4 01 holds that distance of 9
  // bytes as one register of 7 bytes and 2 bytes more.
  EXPECT_EQ(bytes, hp41_hex("59 C0 00 F3 00 41 42 77 90 0A C4 01 09"));
  EXPECT_EQ(run(&view, &calc, "export"), "01 SIN\n02 LBL \"AB\"\n03 CLX\n04 BYTES 90 0A\n05 END\n");
}

// Apply must notice that memory no longer holds the program the draft was opened from, as writing
// would overwrite the newer one.
TEST_F(Hp41Draft, AProgramChangedOnTheCalculatorMustBeReloaded) {
  m.set_stream(0x100, hp41_hex("C0 00 F3 00 41 42 77 C0 00 0D 00 C0 00 2D"));
  ASSERT_NE(run(&view, &calc, "open", 0), "<none>");
  ASSERT_NE(run(&view, &calc, "insert", -1, "SIN"), "<none>");
  m.set_stream(0x100, hp41_hex("C0 00 F3 00 41 42 78 C0 00 0D 00 C0 00 2D"));  // X<>Y in place of CLX
  // Taken after the change, so the comparison at the end shows that the refused apply wrote
  // nothing.
  std::vector<uint64_t> before = m.image();
  EXPECT_EQ(run(&view, &calc, "apply"), "<none>");
  EXPECT_EQ(message(), "Error: Program changed on the calculator. Reload before applying.");
  EXPECT_EQ(m.image(), before);
}

TEST_F(Hp41Draft, NewProgramOnEmptyMemory) {
  m.set_empty(0x100);
  EXPECT_EQ(run(&view, &calc, "open", 0), "");
  EXPECT_EQ(message(), "No programs in memory. Insert before .END. or import a listing.");
  EXPECT_EQ(run(&view, &calc, "edit-text"), "");
  EXPECT_EQ(run(&view, &calc, "new", -1, "A,B"), "<none>");
  EXPECT_EQ(message(), "A program name cannot contain a comma, period, or colon.");
  EXPECT_EQ(run(&view, &calc, "new", -1, "TOOLONGNAME"), "<none>");
  EXPECT_EQ(message(), "Enter an HP-41 program name of 1 to 7 characters.");
  // A new program starts as a label and an END. F4 counts the null byte and the three letters of
  // the name.
  EXPECT_EQ(run(&view, &calc, "new", -1, "NEW"), "1\tC0 00 F4 00 4E 45 57\tLBL \"NEW\"\n2\tC0 00 0D\tEND\n");
  EXPECT_EQ(run(&view, &calc, "new-name"), "NEW");
  // Without a row the step goes in front of the END, as the export at the end shows.
  EXPECT_NE(run(&view, &calc, "insert", -1, "=STO 01"), "<none>");
  // Starting another program would discard the pending edits, so it is refused until they are
  // applied or dropped.
  EXPECT_EQ(run(&view, &calc, "new", -1, "X"), "<none>");
  EXPECT_EQ(message(), "Apply, Undo, or Reload the current edits before starting a new program.");
  EXPECT_NE(run(&view, &calc, "apply"), "<none>") << message();
  program_entry_t entries[4];
  // Asks the machine's memory, not the draft, so it proves that the apply arrived there.
  ASSERT_EQ(hp41_list_programs(&m.calc, entries, 4), 1u);
  EXPECT_STREQ(entries[0].name, "NEW");
  // After the apply the draft stands for the program at index 0 in memory.
  EXPECT_EQ(run(&view, &calc, "index"), "0");
  EXPECT_EQ(run(&view, &calc, "export"), "01 LBL \"NEW\"\n02 STO 01\n03 END\n");
}

TEST_F(Hp41Draft, ImportOfAListingAndItsLimits) {
  m.set_stream(0x100, hp41_hex("C0 00 F3 00 41 42 77 C0 00 0D 00 C0 00 2D"));
  ASSERT_NE(run(&view, &calc, "open", 0), "<none>");
  // The user's text is assembled and listed again in canonical form.
  EXPECT_EQ(run(&view, &calc, "import", -1, "LBL \"AB\"\nrcl 01\nE8\n"),
            "1\tC0 00 F3 00 41 42\tLBL \"AB\"\n2\t21\tRCL 01\n3\t1B 18\tE8\n4\tC0 00 0D\tEND\n");
  EXPECT_EQ(run(&view, &calc, "undo-label"), "import listing");
  // The same listing again counts as success, with a message in place of a new edit.
  EXPECT_NE(run(&view, &calc, "import", -1, "LBL \"AB\"\nrcl 01\nE8\n"), "<none>");
  EXPECT_EQ(message(), "The draft already contains this listing.");
  // The message names the line of the imported text at which assembly stopped.
  EXPECT_EQ(run(&view, &calc, "import", -1, "NOSUCH 1\n"), "<none>");
  EXPECT_EQ(message(), "Invalid HP-41 listing or insufficient memory at line 1.");
  // One character more than 256 * 1024.
  std::string big(262145, ' ');
  EXPECT_EQ(run(&view, &calc, "import", -1, big.c_str()), "<none>");
  EXPECT_EQ(message(), "Invalid or oversized listing.");
  // The exponent-only number survives the way through the listing.
  EXPECT_NE(run(&view, &calc, "apply"), "<none>") << message();
  std::vector<uint8_t> bytes(HP41_MAX_CODE);
  bytes.resize(hp41_program_bytes(&m.calc, 0, bytes.data(), bytes.size()));
  // The END is at offset 9 and the label at offset 0, again a distance of 9 bytes and so the same
  // link as in the first test.
  EXPECT_EQ(bytes, hp41_hex("C0 00 F3 00 41 42 21 1B 18 C4 01 09"));
}

// Writes two programs to a file and reads them into a second machine, then compares both the
// listing of one program and the bytes of all.
TEST_F(Hp41Draft, RawExportAndImportRoundTrip) {
  m.set_empty(0x100);
  char message[256] = "";
  std::vector<uint8_t> first = hp41_hex("C0 00 F3 00 41 42 77 90 0A C0 00 0D");
  std::vector<uint8_t> second = hp41_hex("C0 00 F3 00 43 44 59 C0 00 0D");
  ASSERT_TRUE(hp41_append_program(&m.calc, first.data(), first.size(), true, message, sizeof message)) << message;
  ASSERT_TRUE(hp41_append_program(&m.calc, second.data(), second.size(), true, message, sizeof message)) << message;
  // An array and not a pointer to a literal, because mkstemp writes the chosen name over the X
  // characters.
  char path[] = "/tmp/vl-raw-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The descriptor is not needed: export and import open the file by its path.
  close(fd);
  ASSERT_TRUE(hp41_export_all_programs(&m.calc, path));
  // Index 1 is the second program appended, the one labelled "CD".
  std::string before = run(&view, &calc, "open", 1);
  ASSERT_NE(before, "<none>");
  // Into a second machine with empty memory: the same programs and listing.
  hp41_test_machine_t other;
  other.set_empty(0x100);
  EXPECT_TRUE(hp41_import_programs_file(&other.calc, path, message, sizeof message)) << message;
  unlink(path);
  // The copy keeps the callbacks, but its memory and its simulator must both be replaced.
  // Otherwise it would still refer to the first machine.
  program_calc_t other_calc = calc;
  other_calc.hp41 = other.calc;
  other_calc.keys.sim = other.sim;
  // A separate view keeps the first one's draft intact. It is outside the fixture, so the test
  // frees it.
  program_view_t copy{};
  EXPECT_EQ(run(&copy, &other_calc, "open", 1), before);
  EXPECT_EQ(run(&copy, &other_calc, "export"), "01 LBL \"CD\"\n02 SIN\n03 END\n");
  program_view_free(&copy);
  std::vector<uint8_t> a(HP41_MAX_CODE), b(HP41_MAX_CODE);
  a.resize(hp41_all_program_bytes(&m.calc, a.data(), a.size()));
  b.resize(hp41_all_program_bytes(&other.calc, b.data(), b.size()));
  // Compares the programs in full, so a difference in the first one, which was not opened, shows
  // too.
  EXPECT_EQ(a, b);
}

// --- the HP-65 and the HP-95C ---

const char* hp65_model(void*) { return "65"; }
const key_calc_ops_t hp65_keys = {.model = hp65_model, .listing_model = hp65_model};

// An HP-65 program is shown as its full memory of 100 steps, however few were loaded.
TEST(Hp65Draft, OpensAllStepsAndRefusesAHundredAndFirst) {
  classic_fixture_t fx{};
  classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
  // The code 0 in the middle is a step of its own and must not end the program.
  const uint8_t codes[] = {12, 0, 62};
  ASSERT_TRUE(apply_hp65_program(fx.sim, codes, 3));
  program_calc_t calc;
  calc.keys.sim = fx.sim;
  calc.keys.ops = &hp65_keys;
  program_view_t view{};
  ASSERT_NE(run(&view, &calc, "open", 0), "<none>") << view.message;
  // The listed steps, then code 0 up to step 100.
  EXPECT_STREQ(view.current->rows.rows[0].keycodes, hp65_keycode_name(12));
  EXPECT_STREQ(view.current->rows.rows[1].keycodes, hp65_keycode_name(0));
  EXPECT_STREQ(view.current->rows.rows[2].keycodes, hp65_keycode_name(62));
  EXPECT_STREQ(view.current->rows.rows[99].keycodes, hp65_keycode_name(0));
  EXPECT_EQ(view.current->rows.count, 100);
  EXPECT_STREQ(view.message, "100 steps. Edits stay here until Apply.");
  // The limit is checked while editing. A key-code draft accepts a step too many and is refused at
  // apply.
  EXPECT_EQ(run(&view, &calc, "insert", -1, "35 01"), "<none>");
  EXPECT_STREQ(view.message, "Program memory is full. Remove a step first.");
  // Looks for the text at position 0, so it tests the beginning. The count is 3: the filling zeros
  // behind the last step are not exported, while the zero between the two others counts.
  EXPECT_EQ(run(&view, &calc, "export").rfind("PROG 3\n", 0), 0u);
  program_view_free(&view);
  classic_fixture_close(&fx);
}

// Slot B is opened and edited while steps of slot A stay beside it as text.
TEST(Hp95cDraft, OpensASlotAndKeepsTheOthers) {
  test_keycalc_t t("95c");
  // The registers give the slot lengths 2, 3, 0 and 1, which add up to the six steps stored below.
  // Slot B therefore starts at the third step, 45 1, and slot C is empty.
  t.set_ram(49, 0x002);
  t.set_ram(50, 0x003);
  t.set_ram(57, 0x000);
  t.set_ram(60, 0x001);
  t.store({"64", "44", "45 1", "61 22 6", "35 2", "14"}, 19);
  program_calc_t calc;
  calc.keys = t.calc;
  program_view_t view{};
  std::string rows = run(&view, &calc, "open", 1);
  ASSERT_NE(rows, "<none>") << view.message;
  EXPECT_EQ(view.current->rows.count, 3);
  // The search starts at 2 to pass the tab behind the step number, so the part compared ends with
  // the codes.
  EXPECT_EQ(rows.substr(0, rows.find('\t', 2)), "1\t45 1");
  EXPECT_STREQ(view.message, "3 steps. Edits stay here until Apply.");
  // The export numbers the steps within the slot, from B-001, and leaves out the other slots.
  EXPECT_EQ(run(&view, &calc, "export"), "model: 95c\nB-001  45 1\nB-002  61 22 6\nB-003  35 2\n");
  // A listing whose slot A comes in two blocks is refused.
  EXPECT_EQ(run(&view, &calc, "import", -1, "model: 95c\nA-001  64\nB-001  44\nA-002  44\n"), "<none>");
  EXPECT_STREQ(view.message, "Each HP-95C slot must occupy a single block.");
  // Steps of other slots are kept as text beside the rows.
  EXPECT_NE(run(&view, &calc, "import", -1, "model: 95c\nA-001  64\nB-001  44\n"), "<none>") << view.message;
  // Slot B is open, so its step becomes a row and the one for slot A goes to the header.
  EXPECT_STREQ(view.current->header, "A-001  64\n");
  // An empty slot opens with no rows and a message, not with a failure.
  EXPECT_EQ(run(&view, &calc, "open", 2), "");
  EXPECT_STREQ(view.message, "Program C is empty.");
  program_view_free(&view);
}

TEST(Hp95cDraft, ImportsAnotherModelsListingIntoItsSlot) {
  test_keycalc_t t("95c");
  // All four lengths are zero, so slot B opens empty before the import.
  for (int r : {49, 50, 57, 60}) t.set_ram(r, 0x000);
  program_calc_t calc;
  calc.keys = t.calc;
  program_view_t view{};
  ASSERT_NE(run(&view, &calc, "open", 1), "<none>") << view.message;
  // HP-25 STO 1 and + become the HP-95C's own key codes in slot B.
  EXPECT_EQ(run(&view, &calc, "import", -1, "model: 25\n01  23 01\n02  51\n"), "1\t35 1\tSTO 1\n2\t59\t+\n")
      << view.message;
  EXPECT_EQ(run(&view, &calc, "export"), "model: 95c\nB-001  35 1\nB-002  59\n");
  // An instruction the HP-95C lacks: the translation's message, the draft unchanged.
  EXPECT_EQ(run(&view, &calc, "import", -1, "model: 15c\n001  42 21 11\n"), "<none>");
  EXPECT_STREQ(view.message, "Target calculator does not provide f LBL A (step 1)");
  // The last edit is still the successful import, and its two rows are intact, so the refused one
  // left no trace.
  EXPECT_EQ(run(&view, &calc, "undo-label"), "import listing");
  EXPECT_EQ(view.current->rows.count, 2);
  program_view_free(&view);
}

// --- key-code models on the test calculator ---

struct state_store_t {
  std::map<std::string, memory_snapshot_t> files;
  sim_t* sim = nullptr;
  bool fail_load = false;
};

bool save_state(void* owner, const char* path) {
  auto* s = (state_store_t*)owner;
  if (!memory_snapshot_take(s->sim, &s->files[path])) return false;
  // The snapshot is already in the map; this empty file just gives the tests something on disk
  // whose presence or removal they can check.
  FILE* f = fopen(path, "wb");
  if (f) fclose(f);
  return f != nullptr;
}

bool load_state(void* owner, const char* path) {
  auto* s = (state_store_t*)owner;
  // Uses find, as the index operator would create an empty snapshot for an unknown path.
  auto it = s->files.find(path);
  return !s->fail_load && it != s->files.end() && memory_snapshot_restore(s->sim, &it->second);
}

const program_calc_ops_t state_ops = {.state_save = save_state, .state_load = load_state};

// Connects the test calculator with the state store: calc.owner is the pointer that save_state and
// load_state cast back.
struct KeycodeDraft : ::testing::Test {
  test_keycalc_t t{"25"};
  state_store_t store;
  program_calc_t calc;
  program_view_t view{};
  std::string recovery;
  KeycodeDraft() {
    calc.keys = t.calc;
    store.sim = t.calc.sim;
    calc.owner = &store;
    calc.ops = &state_ops;
    char name[] = "/tmp/vl-draft-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    // Leaves a unique name without a file, so a file found there later was made by an apply.
    unlink(name);
    recovery = name;
  }
  ~KeycodeDraft() override {
    program_view_free(&view);
    // Removes the snapshot that a failed recovery keeps on purpose.
    unlink(recovery.c_str());
  }
  std::string message() { return view.message; }
};

// The tab rows of an HP-25 program: the steps, then GTO 00 up to row `total`.
std::string rows_25(const std::string& steps, int count, int total = 49) {
  // With count 6 and the default total this adds rows 7 to 49. After a deletion the callers pass
  // 48, as the draft is then one row shorter.
  std::string out = steps;
  for (int i = count + 1; i <= total; i++) out += std::to_string(i) + "\t13 00\tGTO 00\n";
  return out;
}

TEST_F(KeycodeDraft, OpenEditAndApplyWithBranchRenumbering) {
  t.store({"23 01", "24 01", "51", "13 05", "15 02", "13 12"});
  EXPECT_EQ(run(&view, &calc, "open", 0),
            rows_25("1\t23 01\tSTO 1\n2\t24 01\tRCL 1\n3\t51\t+\n4\t13 05\tGTO 05\n5\t15 02\tg x²\n6\t13 12\tGTO 12\n", 6));
  // Tests the beginning of the message; more text may follow.
  EXPECT_EQ(message().rfind("49 steps. Program memory: 49 steps. Branches: absolute step numbers.", 0), 0u) << message();
  // Deleting step 5, the target of GTO 05, names both steps; deleting step 3
  // moves GTO 05 to 04 and GTO 12 to 11, keeping two digits.
  EXPECT_EQ(run(&view, &calc, "delete", 4), "<none>");
  EXPECT_EQ(message(), "Step 4 branches to step 5, which the edit removes.");
  EXPECT_EQ(run(&view, &calc, "delete", 2),
            rows_25("1\t23 01\tSTO 1\n2\t24 01\tRCL 1\n3\t13 04\tGTO 04\n4\t15 02\tg x²\n5\t13 11\tGTO 11\n", 5, 48));
  // Inserting in front of step 3 moves the branches at and behind it, not
  // the new step.
  EXPECT_EQ(run(&view, &calc, "insert", 2, "13 04"),
            rows_25("1\t23 01\tSTO 1\n2\t24 01\tRCL 1\n3\t13 04\tGTO 04\n4\t13 05\tGTO 05\n5\t15 02\tg x²\n"
                    "6\t13 12\tGTO 12\n", 6));
  std::string exported = run(&view, &calc, "export");
  // Compares the first five steps with the model line and stops in front of step 6.
  EXPECT_EQ(exported.substr(0, exported.find("06 ")),
            "model: 25\n01  STO 1  23 01\n02  RCL 1  24 01\n03  GTO 04  13 04\n04  GTO 05  13 05\n05  g x²  15 02\n");
  EXPECT_NE(run(&view, &calc, "apply", -1, recovery.c_str()), "<none>") << message();
  EXPECT_EQ(message(), "Loaded and verified 49 steps.");
  // step_text reads the calculator and counts from 1, so this checks what was keyed in, not the
  // draft.
  EXPECT_EQ(t.step_text(3), "13 04");
  EXPECT_EQ(t.step_text(4), "13 05");
  EXPECT_EQ(t.step_text(6), "13 12");
  EXPECT_NE(access(recovery.c_str(), F_OK), 0);  // the snapshot is gone after success
}

TEST_F(KeycodeDraft, AFailedKeyInRestoresTheRecoverySnapshot) {
  t.store({"23 01", "24 01"});
  ASSERT_NE(run(&view, &calc, "open", 0), "<none>");
  // 50 steps do not fit: refused before anything is keyed.
  ASSERT_NE(run(&view, &calc, "insert", 0, "51"), "<none>");
  EXPECT_EQ(run(&view, &calc, "apply", -1, recovery.c_str()), "<none>");
  EXPECT_EQ(message(), "Error: The program has 50 steps; this model holds 49.");
  ASSERT_NE(run(&view, &calc, "undo"), "<none>");
  ASSERT_NE(run(&view, &calc, "replace", 2, "51"), "<none>");
  // Makes the key-in fail after the snapshot was taken, so the old program has to come back from
  // it.
  t.corrupt_step = 2;
  EXPECT_EQ(run(&view, &calc, "apply", -1, recovery.c_str()), "<none>");
  EXPECT_NE(message().find("The previous program was restored."), std::string::npos) << message();
  EXPECT_EQ(message().rfind("Error: ", 0), 0u);
  EXPECT_EQ(t.step_text(1), "23 01");
  EXPECT_EQ(t.step_text(2), "24 01");
  EXPECT_FALSE(view.keep_recovery_file);
  // When the snapshot cannot be loaded back the file is kept and named.
  store.fail_load = true;
  // The draft survived the failed apply and can be applied again. This time the restore fails too,
  // and the file is the one copy left of the old program.
  EXPECT_EQ(run(&view, &calc, "apply", -1, recovery.c_str()), "<none>");
  EXPECT_EQ(message(), "Error: Could not restore the previous program. Recovery snapshot: " + recovery);
  EXPECT_TRUE(view.keep_recovery_file);
  // No recovery path: nothing is keyed.
  t.corrupt_step = 0;
  EXPECT_EQ(run(&view, &calc, "apply", -1, ""), "<none>");
  EXPECT_EQ(message(), "Error: Could not save a recovery snapshot. The program was not changed.");
}

TEST_F(KeycodeDraft, CommandsNeedTheSameCalculator) {
  t.store({"23 01"});
  ASSERT_NE(run(&view, &calc, "open", 0), "<none>");
  // An exact copy at another address. It is refused, so the view goes by the record's address, not
  // by its contents. The message command still answers.
  program_calc_t other = calc;
  EXPECT_EQ(run(&view, &other, "export"), "<none>");
  EXPECT_EQ(run(&view, &other, "message"), view.message);
  EXPECT_EQ(run(&view, &calc, "insert", -1, "NOT A STEP"), "<none>");
  EXPECT_EQ(message(), "Invalid instruction.");
  EXPECT_NE(run(&view, &calc, "choices").find("\n"), std::string::npos);
}

}  // namespace
