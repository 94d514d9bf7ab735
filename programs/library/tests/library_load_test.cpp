// Loading library programs: the file read and its digest, HP-41 user code,
// key-code listings keyed in on their own model, through the dictionary
// translation, onto an HP-41 and onto the HP-65, the 97-to-67 map's
// refusal of printing instructions, the HP-41 preview, and the HP-75
// refusals and listing lines. The libraries live in a temporary folder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/classic/testsupport/classic_fixture.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"
#include "programs/hp65/hp65_program.h"
#include "programs/keyrun/testsupport/test_keycalc.h"
#include "programs/library/hp75_listing_lines.h"
#include "programs/library/library_roads.h"
#include "programs/library/testsupport/library_folder.h"
#include "programs/peripheral_services.h"

namespace {

// Runs the library's load, preview and HP-75 line reader against small catalogues built on the
// spot. The load and preview tests hand rows to library_t, which writes the program files and a
// catalogue to a temporary folder and parses it, so a row's position is the program number used
// later. A target then describes the calculator, and load() runs the load and returns its status
// and result. Checks cover the message and what the calculator holds: keys taken, stored steps or
// the memory image. One calculator may serve several loads in a test, so checks that a refusal
// left it untouched come before a load that succeeds.
struct entry_t {
  std::string attrs;  // model, title and the rest
  std::string file;
  std::string bytes;
  std::string sha;    // empty: the bytes' own digest
};

// Owns the folder and the catalogue parsed from it. The program files must stay on disk while a
// test runs, because a load reads them after the catalogue has been parsed.
struct library_t {
  library_folder_t folder{"load"};
  program_library_ptr library;
  // Puts the rows into one book in the given order. Attributes and file names go into the XML
  // unescaped, so a row must already be valid attribute text.
  explicit library_t(const std::vector<entry_t>& entries) {
    std::string xml = "<program-library version=\"1\"><book id=\"b\" title=\"Book\">";
    for (const entry_t& e : entries) {
      // A row with empty bytes gets a catalogue entry but no file, which is how a missing file is
      // staged. A test that wants a file of zero length writes it itself.
      if (!e.bytes.empty()) folder.write(e.file, e.bytes);
      // An explicit digest lets a row disagree with its own file. It still needs the catalogue's
      // form of 64 lower-case hex digits, or the parse would fail before the load is reached.
      std::string sha = e.sha.empty() ? library_sha256_text(e.bytes) : e.sha;
      xml += "<program " + e.attrs + " file=\"" + e.file + "\" sha256=\"" + sha + "\"/>";
    }
    xml += "</book></program-library>";
    library.reset(program_library_parse(folder.write_catalogue(xml).c_str()));
    EXPECT_TRUE(library);
  }
};

// The status starts at 99, a value that no test here expects, so a load that did not set it could
// not pass for success. The result is held by pointer, which lets a test assign a new run over the
// old one.
struct load_t {
  std::unique_ptr<listing_result_t> result = std::make_unique<listing_result_t>();
  uint32_t status = 99;
};

// Program numbers count from 0 and are passed on unchecked, so a test can ask for a program that
// is not there. The status comes back both as the return value and inside the result, and the two
// must agree on each run.
load_t load(const library_target_t& target, const library_t& lib, int n, bool confirmation = false) {
  load_t run;
  run.status = library_load_program(&target, lib.library.get(), n, confirmation, run.result.get());
  EXPECT_EQ(run.status, run.result->status);
  return run;
}

// Describes a calculator that is loaded by key presses; hp41 stays empty. Without a model argument
// the target borrows the string inside calc, so calc must outlive the target.
library_target_t keys_target(test_keycalc_t& calc, const char* model = nullptr) {
  library_target_t target{};
  target.model = model ? model : calc.model.c_str();
  target.keys = calc.calc;
  return target;
}

// Describes an HP-41 that is loaded through its memory; keys stays empty. The target works on the
// same machine as m, so a load through it shows in m.image() and in the program list read from
// m.calc.
library_target_t hp41_target(hp41_test_machine_t& m, const char* model = "41cx") {
  library_target_t target{};
  target.model = model;
  target.hp41 = m.calc;
  return target;
}

const char* const listing_25 = "model: 25\n01 23 01\n02 24 02\n03 51\n04 74\n";
// LBL "AB", 1, a null, 2, END
const std::string raw_ab("\xC0\x00\xF3\x00\x41\x42\x11\x00\x12\xC0\x00\x0D", 12);

TEST(LibraryLoad, TheFileMustBeReadableAndMatchItsDigest) {
  std::string changed = listing_25;
  changed[changed.size() - 2] = '3';  // one byte: 74 becomes 73
  std::string at_limit(LIBRARY_PROGRAM_FILE_MAX, '#');
  std::string over_limit(LIBRARY_PROGRAM_FILE_MAX + 1, '#');
  // Programs 0 to 4 in this order. The first carries the digest of the unchanged listing, and the
  // two large files lie one byte either side of the limit.
  library_t lib({
      {"model=\"25\" title=\"Changed\"", "a/changed.txt", changed, library_sha256_text(listing_25)},
      {"model=\"25\" title=\"Missing\"", "a/missing.txt", "", std::string(64, '0')},
      {"model=\"25\" title=\"Over\"", "a/over.txt", over_limit, ""},
      {"model=\"25\" title=\"At\"", "a/at.txt", at_limit, ""},
      {"model=\"25\" title=\"Empty\"", "a/empty.txt", "", library_sha256_text("")},
  });
  // library_t writes no file for empty bytes, so the empty file is made here. Its digest in the
  // catalogue is right, which leaves its emptiness as the cause of the refusal.
  lib.folder.write("a/empty.txt", "");
  test_keycalc_t calc("25");
  library_target_t target = keys_target(calc);
  load_t run = load(target, lib, 0);
  EXPECT_EQ(run.status, 5u);
  EXPECT_STREQ(run.result->message, "The program library's listing does not match its manifest.");
  EXPECT_EQ(run.result->failing_step, -1);
  // Four causes share one message: no file, one byte over the limit, an empty file, and number 9
  // in a catalogue of five.
  for (int n : {1, 2, 4, 9}) {
    run = load(target, lib, n);
    EXPECT_EQ(run.status, 5u) << n;
    EXPECT_STREQ(run.result->message, "The program library's listing could not be read.") << n;
  }
  // 256 KiB are read and pass the digest: the listing parser has the say.
  run = load(target, lib, 3);
  EXPECT_EQ(run.status, 5u);
  EXPECT_STRNE(run.result->message, "The program library's listing could not be read.");
  EXPECT_STRNE(run.result->message, "The program library's listing does not match its manifest.");
  // No key may be pressed on the calculator until the file has been read, checked and parsed.
  EXPECT_TRUE(calc.taken.empty());
}

TEST(LibraryLoad, AListingOfTheSameGroupIsKeyedInAsItIs) {
  std::string text = listing_25;
  // "model: " takes 7 characters, so the model number starts at offset 7 and "25" grows to "25c".
  // The listing then names the same model as its catalogue entry while the calculator is a 25.
  text.replace(7, 2, "25c");
  library_t lib({{"model=\"25c\" title=\"Sum\"", "sum.txt", text, ""}});
  test_keycalc_t calc("25");
  load_t run = load(keys_target(calc), lib, 0, true);
  EXPECT_EQ(run.status, 0u) << run.result->message;
  EXPECT_EQ(run.result->steps_confirmed, 4);
  // Stored steps count from 1 and hold the listing's own codes, which shows that nothing was
  // translated.
  EXPECT_EQ(calc.step_text(1), "23 01");
  EXPECT_EQ(calc.step_text(4), "74");
}

TEST(LibraryLoad, TheDictionaryTranslationAsksBeforeUsingItsLabels) {
  // GTO 01 becomes a label and a return on the 34C.
  library_t lib({{"model=\"25\" title=\"Loop\"", "loop.txt", "model: 25\n01 01\n02 51\n03 13 01\n", ""},
                 {"model=\"25\" title=\"Plain\"", "plain.txt", "model: 25\n01 01\n02 51\n", ""}});
  test_keycalc_t hp34c("34c");
  // Without confirmation the load stops with status 2 and sets added_labels, so a caller can tell
  // this question from a plain refusal. No key has been taken by then.
  load_t run = load(keys_target(hp34c), lib, 0, false);
  EXPECT_EQ(run.status, 2u);
  EXPECT_STREQ(run.result->message,
               "Clear HP-34C program memory first to use the translated program's labels and return.");
  EXPECT_TRUE(run.result->added_labels);
  EXPECT_TRUE(hp34c.taken.empty());
  // Without a map, the translation's own text follows the lead-in.
  test_keycalc_t hp11c("11c");
  library_target_t target = keys_target(hp11c);
  // Confirmation does not help where the translation itself fails. The message counts steps from 1
  // and failing_step from 0, so GTO 01 is step 3 in one and 2 in the other.
  run = load(target, lib, 0, true);
  EXPECT_EQ(run.status, 2u);
  EXPECT_STREQ(run.result->message, "Cannot translate HP-25 to HP-11C. Target calculator does not provide GTO 01 (step 3)");
  EXPECT_EQ(run.result->failing_step, 2);
  EXPECT_TRUE(hp11c.taken.empty());
  // The same calculator takes the program without the jump. Its message is built from the counts
  // in the result, because the number of keys depends on the translation.
  run = load(target, lib, 1, true);
  EXPECT_EQ(run.status, 0u) << run.result->message;
  EXPECT_EQ(std::string(run.result->message),
            "Translated HP-25 to HP-11C. Loaded and verified " + std::to_string(run.result->steps_confirmed) +
                " stored steps (" + std::to_string(run.result->keys_pressed) + " keys). Program behavior may differ.");
  // Step 2 was 51 in the HP-25 listing and is 40 on the HP-11C: the stored code is the target's
  // own.
  EXPECT_EQ(hp11c.step_text(2), "40");
}

TEST(LibraryLoad, The97To67MapRefusesPrintingAndKeysNothing) {
  library_t lib({{"model=\"97\" title=\"Print\"", "print.txt", "model: 97\n001 01\n002 -14\n003 52\n004 -14\n", ""}});
  test_keycalc_t calc("67");
  // Confirmation is given, so the refusal can only come from the instructions. Steps 2 and 4 both
  // print; the message and failing_step name the first.
  load_t run = load(keys_target(calc), lib, 0, true);
  EXPECT_NE(run.status, 0u);
  EXPECT_STREQ(run.result->message, "Cannot translate HP-97 to HP-67. Incompatible instructions include PRT X (step 2).");
  EXPECT_EQ(run.result->failing_step, 1);
  EXPECT_TRUE(calc.taken.empty());
}

TEST(LibraryLoad, WithoutAMapTheDictionaryMessageIsKept) {
  // The 25 has no SOLVE.
  library_t lib({{"model=\"15c\" title=\"Solve\"", "solve.txt", "model: 15c\n001 42 10 0\n", ""}});
  test_keycalc_t calc("25");
  load_t run = load(keys_target(calc), lib, 0, true);
  EXPECT_NE(run.status, 0u);
  // rfind with position 0 looks at the start of the text only, so a result of 0 means that the
  // message begins with this lead-in. What follows is the dictionary's wording and is left open,
  // except that it must not be the complaint about a missing map.
  EXPECT_EQ(std::string(run.result->message).rfind("Cannot translate HP-15C to HP-25. ", 0), 0u) << run.result->message;
  EXPECT_EQ(std::string(run.result->message).find("No verified instruction map"), std::string::npos);
  EXPECT_TRUE(calc.taken.empty());
}

const char* model_65(void*) { return "65"; }
// Only the model callback is set and the other members are zero. The HP-65 load therefore has to
// work through the simulator in the target, not through this table.
const key_calc_ops_t hp65_ops = {.model = model_65};

TEST(LibraryLoad, TheHp65WantsConfirmation) {
  library_t lib({{"model=\"65\" title=\"Add\"", "add.txt", "model: 65\n001 01\n002 61\n003 41\n", ""}});
  classic_fixture_t fx{};
  classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
  library_target_t target{};
  target.model = "65";
  target.keys = key_calc_t{fx.sim, nullptr, &hp65_ops};
  uint8_t before[HP65_STEPS], after[HP65_STEPS];
  // The whole program memory is read before and after, so a change to any step would show, not
  // just one to the three being loaded.
  ASSERT_TRUE(hp65_read_program(fx.sim, before));
  load_t run = load(target, lib, 0, false);
  EXPECT_EQ(run.status, 6u) << run.result->message;
  EXPECT_STREQ(run.result->message, "Confirm replacement of the HP-65 program memory.");
  ASSERT_TRUE(hp65_read_program(fx.sim, after));
  EXPECT_EQ(memcmp(before, after, sizeof before), 0);
  // The same load with confirmation replaces the memory. The listing's three lines are the 3
  // stored steps of the message.
  run = load(target, lib, 0, true);
  EXPECT_EQ(run.status, 0u) << run.result->message;
  EXPECT_STREQ(run.result->message, "Loaded and verified 3 stored steps on the HP-65.");
  ASSERT_TRUE(hp65_read_program(fx.sim, after));
  EXPECT_NE(memcmp(before, after, sizeof before), 0);
  classic_fixture_close(&fx);
}

TEST(LibraryLoad, Hp41UserCode) {
  std::string listing = "LBL \"AB\"\n1\n2\nEND\n";
  // Programs 0 to 2 share one file of 12 bytes and differ in the bytes figure, of which only 12 is
  // right. Program 3 is cut to 9 bytes, which drops the three of END. Program 5 is the text of
  // program 4 with a zero byte at its end.
  library_t lib({
      {"model=\"41c\" title=\"Raw\" format=\"raw\" bytes=\"12\"", "ab.raw", raw_ab, ""},
      {"model=\"41c\" title=\"Short\" format=\"raw\" bytes=\"11\"", "ab.raw", raw_ab, ""},
      {"model=\"41c\" title=\"Long\" format=\"raw\" bytes=\"13\"", "ab.raw", raw_ab, ""},
      {"model=\"41c\" title=\"No END\" format=\"raw\"", "noend.raw", raw_ab.substr(0, 9), ""},
      {"model=\"41c\" title=\"Text\" format=\"hp41\"", "ab.txt", listing, ""},
      {"model=\"41c\" title=\"Nul\" format=\"hp41\"", "with-zero.txt", listing + std::string(1, '\0'), ""},
  });
  hp41_test_machine_t m;
  m.set_empty(0x100);
  library_target_t target = hp41_target(m);
  // A figure one too low or one too high, code without END and text with a zero byte are refused
  // with the same words.
  for (int n : {1, 2, 3, 5}) {
    load_t run = load(target, lib, n);
    EXPECT_EQ(run.status, 5u) << n;
    EXPECT_STREQ(run.result->message, "The program library's program is not valid HP-41 user code.") << n;
  }
  std::vector<uint64_t> before = m.image();
  load_t run = load(target, lib, 0);
  EXPECT_EQ(run.status, 0u) << run.result->message;
  EXPECT_STREQ(run.result->message, "Loaded into program memory.");
  EXPECT_NE(m.image(), before);
  run = load(target, lib, 4);
  EXPECT_EQ(run.status, 0u) << run.result->message;
  program_entry_t programs[4];
  // The raw and the text form both arrive as a program named AB. The second load is added beside
  // the first and does not replace it, although the names are equal.
  ASSERT_EQ(hp41_list_programs(&m.calc, programs, 4), 2u);
  EXPECT_STREQ(programs[0].name, "AB");
  EXPECT_STREQ(programs[1].name, "AB");

  // Elsewhere: refused by the calculator's model.
  test_keycalc_t calc("25");
  run = load(keys_target(calc), lib, 0);
  EXPECT_EQ(run.status, 2u);
  EXPECT_STREQ(run.result->message, "Cannot translate HP-41 RAW code to HP-25.");
}

TEST(LibraryLoad, Hp41CodeThatDoesNotFit) {
  library_t lib({{"model=\"41c\" title=\"Raw\" format=\"raw\"", "ab.raw", raw_ab, ""},
                 {"model=\"41c\" title=\"Raw\" format=\"raw\" bytes=\"12\"", "ab.raw", raw_ab, ""}});
  hp41_test_machine_t m;
  // Room for 7 bytes: the 12 need one more register.
  int curtain = 0xC1;
  hp41_memory_info_t info{};
  // Raises the curtain one register at a time until at least 7 bytes, one register, are free. Of
  // the 12 bytes, 5 are then left over and take one more register. The check after the loop
  // insists on exactly 7, because more room would change the count in the message.
  for (; curtain < 0x110; curtain++) {
    m.set_empty(curtain);
    ASSERT_TRUE(hp41_memory_info(&m.calc, 0, &info));
    if (info.free_bytes >= 7) break;
  }
  ASSERT_EQ(info.free_bytes, 7);
  std::vector<uint64_t> before = m.image();
  library_target_t target = hp41_target(m);
  load_t run = load(target, lib, 0);
  EXPECT_EQ(run.status, 5u);
  EXPECT_STREQ(run.result->message,
               "Not enough program memory: 1 more register(s) needed. Set a smaller SIZE and load again.");
  // With a bytes figure the fit's own text says why.
  run = load(target, lib, 1);
  EXPECT_EQ(run.status, 5u);
  EXPECT_EQ(std::string(run.result->message).rfind("Not enough program memory: 12 bytes", 0), 0u) << run.result->message;
  EXPECT_EQ(m.image(), before);
}

const char* const listing_67 = "model: 67\n001 31 25 11\n002 35 22\n";

TEST(LibraryLoad, AListingTranslatedForTheHp41) {
  library_t lib({{"model=\"67\" title=\"A\"", "a.txt", listing_67, ""}});
  hp41_test_machine_t m;
  m.set_empty(0x100);
  load_t run = load(hp41_target(m), lib, 0);
  EXPECT_EQ(run.status, 0u) << run.result->message;
  // The program's name is read back from the calculator and put into the expected message, so the
  // test does not depend on how the translation names it.
  program_entry_t programs[2];
  ASSERT_EQ(hp41_list_programs(&m.calc, programs, 2), 1u);
  EXPECT_EQ(std::string(run.result->message),
            std::string("Loaded into HP-41 program memory. Run with XEQ \"") + programs[0].name + "\".");
  EXPECT_EQ(run.result->steps_keyed, 2);
}

// Stands in for a plugged-in printer ROM: it knows PRX at XROM 29,20 and nothing else, whichever
// calculator asks.
bool prx_everywhere(sim_t*, int xrom, int index, const char* name) {
  return xrom == 29 && index == 20 && std::string(name) == "PRX";
}

TEST(LibraryLoad, APrintingListingTakesThePrinterRoad) {
  library_t lib({{"model=\"97\" title=\"P\"", "p.txt", "model: 97\n001 01\n002 -14\n003 24\n", ""}});
  hp41_test_machine_t m;
  m.set_empty(0x100);
  peripheral_services_t services{};
  services.rom_xrom_matches = prx_everywhere;
  // The services are shared by the whole process. They are taken out right after the load and
  // before the first ASSERT, which returns early on failure and would leave them in place for
  // later tests.
  peripheral_services_install(&services);
  load_t run = load(hp41_target(m), lib, 0);
  peripheral_services_install(nullptr);
  EXPECT_EQ(run.status, 0u) << run.result->message;
  program_entry_t programs[2];
  ASSERT_EQ(hp41_list_programs(&m.calc, programs, 2), 1u);
  // Code -14, which the 97-to-67 map refuses, is accepted here because the printer function is
  // present. The message reports the replacement.
  EXPECT_EQ(std::string(run.result->message),
            std::string("Translated PRTX to PRX. Run with XEQ \"") + programs[0].name + "\".");
}

TEST(LibraryPreview, StatesTheLoadAndChangesNothing) {
  library_t lib({{"model=\"67\" title=\"A\"", "a.txt", listing_67, ""},
                 {"model=\"67\" title=\"B\"", "b.txt", listing_67, std::string(64, 'a')},
                 {"model=\"41c\" title=\"C\" format=\"raw\"", "ab.raw", raw_ab, ""}});
  hp41_test_machine_t m;
  m.set_empty(0x100);
  std::vector<uint64_t> before = m.image();
  library_target_t target = hp41_target(m);
  char out[512];
  // A preview writes its text to out either way: what a load would do when it returns true, the
  // reason when it returns false. The name is matched only up to LIB, since the rest is the
  // translation's choice.
  ASSERT_TRUE(library_hp41_preview(&target, lib.library.get(), 0, out, sizeof out)) << out;
  std::string text = out;
  EXPECT_EQ(text.rfind("Append 16 bytes to program memory. Run with XEQ \"LIB", 0), 0u) << text;
  EXPECT_NE(text.find("\". Minimum SIZE 000.\n"), std::string::npos) << text;
  EXPECT_EQ(m.image(), before);

  EXPECT_FALSE(library_hp41_preview(&target, lib.library.get(), 1, out, sizeof out));
  EXPECT_STREQ(out, "The program library's listing does not match its manifest.");
  // Program 2 is raw code, not a listing, and number 3 does not exist. Both get the message for an
  // unreadable listing, as does the target without an HP-41 further down.
  for (int n : {2, 3}) {
    EXPECT_FALSE(library_hp41_preview(&target, lib.library.get(), n, out, sizeof out));
    EXPECT_STREQ(out, "The program library's listing could not be read.");
  }
  test_keycalc_t calc("67");
  library_target_t keys = keys_target(calc);
  EXPECT_FALSE(library_hp41_preview(&keys, lib.library.get(), 0, out, sizeof out));
  EXPECT_STREQ(out, "The program library's listing could not be read.");
}

TEST(LibraryLoad, Hp75ProgramsElsewhere) {
  library_t lib({{"model=\"75c\" title=\"F\" format=\"hp75raw\" name=\"F\"", "f.bin", "x", ""},
                 {"model=\"75c\" title=\"L\" format=\"hp75\" name=\"L\"", "l.txt", "10 REM\n", ""}});
  test_keycalc_t calc("25");
  library_target_t target = keys_target(calc);
  // The wording follows the format: hp75raw is called a file and hp75 a program. Both stop with
  // status 5 on another model.
  load_t run = load(target, lib, 0);
  EXPECT_EQ(run.status, 5u);
  EXPECT_STREQ(run.result->message, "This file is for the HP-75.");
  run = load(target, lib, 1);
  EXPECT_EQ(run.status, 5u);
  EXPECT_STREQ(run.result->message, "This program is for the HP-75.");
}

TEST(Hp75ListingLines, NameAndNumberedLines) {
  struct row_t {
    std::string text;
    hp75_listing_status_t status;
    size_t lines;
  };
  std::string many = "name: BIG\n", too_many = many;
  for (int i = 1; i <= HP75_LISTING_LINES_MAX; i++) many += std::to_string(i) + " REM\n";
  too_many = many + "4001 REM\n";
  // Free text may stand before the name, but after it a line must be blank or start with a number
  // of up to four digits and a space. The last row gives its length, 20, so that the zero byte
  // inside it is kept.
  const row_t rows[] = {
      {"name: AREA1\r\n10 INPUT R\r\n\r\n20 DISP PI*R*R\r\n", HP75_LISTING_OK, 2},
      {"a comment\nname:AREA1\n9999 END\n", HP75_LISTING_OK, 1},
      {"name: AREA1\n10 REM\nnot numbered\n", HP75_LISTING_MALFORMED, 0},
      {"name: AREA1\n10000 REM\n", HP75_LISTING_MALFORMED, 0},  // five digits
      {"name: AREA1\n10REM\n", HP75_LISTING_MALFORMED, 0},
      {"name: AREA1\n", HP75_LISTING_MALFORMED, 0},
      {"name: AREA12\n10 REM\n", HP75_LISTING_MALFORMED, 0},      // another name
      {"name: 1AREA\n10 REM\n", HP75_LISTING_MALFORMED, 0},
      {"name: ABCDEFGHI\n10 REM\n", HP75_LISTING_MALFORMED, 0},  // nine characters
      {"10 REM\n", HP75_LISTING_MALFORMED, 0},                    // no name
      {std::string("name: AREA1\n10 REM\0\n", 20), HP75_LISTING_NOT_TEXT, 0},
  };
  for (const row_t& r : rows) {
    std::vector<std::string> lines;
    EXPECT_EQ(hp75_listing_lines(r.text, "AREA1", &lines), r.status) << r.text;
    if (r.status == HP75_LISTING_OK) {
      EXPECT_EQ(lines.size(), r.lines) << r.text;
    }
  }
  std::vector<std::string> lines;
  // Eight characters are the longest name accepted here; the table refuses nine. The stored line
  // keeps its number.
  EXPECT_EQ(hp75_listing_lines("name: ABCDEFGH\n1 REM\n", "ABCDEFGH", &lines), HP75_LISTING_OK);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "1 REM");
  EXPECT_EQ(hp75_listing_lines(many, "BIG", &lines), HP75_LISTING_OK);
  // The vector still held a line from the call before, so a size of exactly the maximum also shows
  // that the reader replaces old contents.
  EXPECT_EQ(lines.size(), (size_t)HP75_LISTING_LINES_MAX);
  EXPECT_EQ(hp75_listing_lines(too_many, "BIG", &lines), HP75_LISTING_MALFORMED);
}

}  // namespace
