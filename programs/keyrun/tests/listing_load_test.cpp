// Keying listings into the test calculator and reading them back: a whole
// load with its verification, the checks before keying with their statuses
// and messages, a display mismatch, the memory snapshot, a stop, the shadow
// read-back, and the listing file's size bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/sim/sim.h"
#include "programs/keyrun/listing_load.h"
#include "programs/keyrun/memory_snapshot.h"
#include "programs/keyrun/program_read_back.h"
#include "programs/keyrun/testsupport/test_keycalc.h"

namespace {

const char* const ten_steps_25 =
    "model: 25\n"
    "01  STO 1    23 01\n"
    "02  RCL 2    24 02\n"
    "03  +        51\n"
    "04  GTO 05   13 05\n"
    "05  1        01\n"
    "06  2        02\n"
    "07  ENTER    31\n"
    "08  x        61\n"
    "09  f SIN    14 04\n"
    "10  R/S      74\n";

// What the display gives back for the same steps: numbers and codes only, without legends, and
// with the leading zeros the 25 shows.
const char* const ten_steps_read_back =
    "01  23 01\n02  24 02\n03  51\n04  13 05\n05  01\n06  02\n07  31\n08  61\n09  14 04\n10  74\n";

// Turns text into a listing for the loader. A parse failure is recorded with its error text but
// does not end the test, because EXPECT lets the code run on.
struct parsed_t {
  std::unique_ptr<program_listing_t> listing = std::make_unique<program_listing_t>();
  explicit parsed_t(const std::string& text) {
    char error[256] = "";
    EXPECT_TRUE(parse_listing_text(text.c_str(), listing.get(), error, sizeof error)) << error;
  }
};

struct load_run_t {
  std::unique_ptr<listing_result_t> result = std::make_unique<listing_result_t>();
  // 99 is none of the statuses these tests expect, so it cannot be mistaken for the outcome of a
  // load.
  uint32_t status = 99;
};

// Parses and loads in one go and checks that the returned status equals the stored one. Without
// options the loader uses its defaults, which clear the old program but do not save memory, as the
// tests below show.
load_run_t load(test_keycalc_t& calc, const std::string& text, const load_options_t* options = nullptr) {
  parsed_t p(text);
  load_run_t run;
  run.status = load_listing(&calc.calc, p.listing.get(), options, run.result.get());
  EXPECT_EQ(run.status, run.result->status);
  return run;
}

// Builds a listing of any length from one repeated step. The lines carry no step numbers, so the
// numbering check does not come into play and only the count matters.
std::string listing_of_steps(const char* model, int steps, const char* codes) {
  std::string text = std::string("model: ") + model + "\n";
  for (int i = 0; i < steps; i++) text += std::string("  x  ") + codes + "\n";
  return text;
}

TEST(ListingLoad, TenStepsKeyInVerifyAndReadBack) {
  test_keycalc_t calc("25");
  load_run_t run = load(calc, ten_steps_25);
  EXPECT_EQ(run.status, 0u) << run.result->message;
  EXPECT_EQ(std::string(run.result->message), "Loaded and verified 10 steps (" +
                                                  std::to_string(run.result->keys_pressed) + " keys).");
  EXPECT_EQ(run.result->steps_keyed, 10);
  EXPECT_EQ(run.result->steps_confirmed, 10);
  // The index of the failing step counts from 0, so -1 is left to mean that none failed.
  EXPECT_EQ(run.result->failing_step, -1);
  EXPECT_GT(run.result->instructions_used, 0u);
  EXPECT_STREQ(run.result->readback, ten_steps_read_back);
  // GTO 05 was keyed digit by digit after the address prefix 13.
  EXPECT_EQ(calc.step_text(4), "13 05");
  // RUN mode at the top afterwards, and the program reads back the same.
  EXPECT_FALSE(calc.prgm());
  EXPECT_EQ(calc.pointer(), 0);
  char out[1024];
  // Reading back once more, separately from the load's own verification, shows that the program is
  // really stored and that the calculator was left ready for another pass.
  EXPECT_EQ(program_read_back_self(&calc.calc, 10, out, sizeof out), 10);
  EXPECT_STREQ(out, ten_steps_read_back);
}

// The old program has two steps and the new one three. The read-back holds only the new codes, so
// nothing of the old program was left in front of or between them. Three-digit step numbers in the
// listing come back with two digits.
TEST(ListingLoad, SwitchlessModelLoadsWithTopInPrgm) {
  test_keycalc_t calc("11c");
  calc.store({"45 1", "45 2"});  // an old program, cleared first
  load_run_t run = load(calc, "model: 11c\n001 LBL 42 21 11\n002 RCL1 45 1\n003 RTN 43 32\n");
  EXPECT_EQ(run.status, 0u) << run.result->message;
  EXPECT_STREQ(run.result->readback, "01  42 21 11\n02  45 1\n03  43 32\n");
  EXPECT_FALSE(calc.prgm());
  EXPECT_EQ(calc.ram(4), 0u);
}

// A refused listing must leave the calculator as it was, so each row also expects that no key was
// taken. Several rows stop the calculator on purpose: reaching status 3 proves that the earlier
// checks let the listing through. That is how 49 steps on the 25, 60 on the 11c and the model name
// 25c on a 25 are shown to be accepted. Of three or more bad codes the message quotes the first
// two, so 99 98 97 is reported as "99 98 ...".
TEST(ListingLoad, ChecksBeforeKeying) {
  struct row_t {
    const char* model;
    std::string text;
    bool stopped;
    uint32_t status;
    const char* message;
  } rows[] = {
      {"25", "model: 29c\n01 23 01\n", false, 2, "The listing is for model 29c, but the calculator is 25."},
      {"25", listing_of_steps("25", 50, "51"), false, 4, "The listing has 50 steps; this model holds 49."},
      // 49 steps pass the capacity check and reach the running check.
      {"25", listing_of_steps("25", 49, "51"), true, 3, "Resume the calculator before loading a program."},
      // A model without a fixed capacity (0) takes any step count.
      {"11c", listing_of_steps("11c", 60, "40"), true, 3, "Resume the calculator before loading a program."},
      {"25", "model: 25c\n01 23 01\n", true, 3, "Resume the calculator before loading a program."},
      {"11c", "model: 11c\n001 42 21 11\n002 45 1 u\n", false, 5,
       "Listing line 3: a USER-mode step (\"u\") is only possible on the HP-15C."},
      {"25", "model: 25\n01 23 01\n05 51\n", false, 5, "Listing line 3: step number 5, expected 2."},
      {"25", "model: 25\n01 23 01\n02 99 98 97\n", false, 5, "Listing line 3: keycodes 99 98 ... are not keys on the 25."},
      {"25", "model: 25\n01 88\n", false, 5, "Listing line 2: keycodes 88 are not keys on the 25."},
      {"25", "model: 25\n01 A5\n", false, 5, "Listing line 2: keycodes A5 are not keys on the 25."},
  };
  for (const row_t& r : rows) {
    test_keycalc_t calc(r.model);
    if (r.stopped) sim_stop(calc.calc.sim);
    load_run_t run = load(calc, r.text);
    EXPECT_EQ(run.status, r.status) << r.message;
    EXPECT_STREQ(run.result->message, r.message);
    EXPECT_TRUE(calc.taken.empty()) << r.message;
  }
  // No calculator, and a model without a descriptor.
  parsed_t p(ten_steps_25);
  key_calc_t none;
  // A null result pointer sends the outcome to this shared result, so the message is read from
  // here.
  listing_result_t* shared = load_listing_shared_result();
  EXPECT_EQ(load_listing(&none, p.listing.get(), nullptr, nullptr), 1u);
  EXPECT_STREQ(shared->message, "No calculator is loaded.");
}

TEST(ListingLoad, ADisplayMismatchFailsWithTheShownStep) {
  test_keycalc_t calc("25");
  calc.corrupt_step = 4;
  load_run_t run = load(calc, ten_steps_25);
  EXPECT_EQ(run.status, 7u);
  EXPECT_STREQ(run.result->message, "Step 4 (listing line 5) did not load correctly: the calculator shows \"04  13 06\".");
  EXPECT_EQ(run.result->failing_step, 3);
  EXPECT_EQ(run.result->steps_keyed, 4);
  EXPECT_STREQ(run.result->readback, "01  23 01\n02  24 02\n03  51\n04  13 06\n");
  EXPECT_FALSE(calc.prgm());
}

TEST(ListingLoad, SaveMemoryRestoresTheRegistersAfterAFailure) {
  test_keycalc_t calc("25");
  calc.store({"15 01", "15 02", "51"});
  // A pointer away from the top makes the test stricter: the restore has to bring back the
  // position in the program as well as the steps.
  calc.set_pointer(2);
  memory_snapshot_t before;
  ASSERT_TRUE(memory_snapshot_take(calc.calc.sim, &before));
  calc.corrupt_step = 2;
  load_options_t options{};
  // Passing options replaces the defaults, and the braces above set them to zero, so clearing has
  // to be asked for explicitly.
  options.clear_first = 1;
  options.save_memory = 1;
  load_run_t run = load(calc, ten_steps_25, &options);
  EXPECT_EQ(run.status, 7u);
  EXPECT_STREQ(run.result->message,
               "Step 2 (listing line 3) did not load correctly: the calculator shows \"02  24 03\". The previous "
               "program was restored.");
  memory_snapshot_t after;
  ASSERT_TRUE(memory_snapshot_take(calc.calc.sim, &after));
  // Comparing all RAM values and registers catches changes that a look at the program steps alone
  // would miss.
  EXPECT_EQ(after.ram_values, before.ram_values);
  EXPECT_EQ(after.registers, before.registers);
  EXPECT_EQ(calc.step_text(1), "15 01");
  EXPECT_EQ(calc.pointer(), 2);

  // Without the option the failed load leaves what it keyed.
  test_keycalc_t plain("25");
  plain.store({"15 01"});
  plain.corrupt_step = 2;
  EXPECT_EQ(load(plain, ten_steps_25).status, 7u);
  // Step 1 now holds 23 01 from the new listing instead of the old 15 01.
  EXPECT_EQ(plain.step_text(1), "23 01");
}

// Saving memory needs the card transport to be idle. The load is refused with its own status
// before the first key, so the old program is not cleared either.
TEST(ListingLoad, SaveMemoryWaitsForTheCardTransport) {
  test_keycalc_t calc("25");
  calc.card_busy = true;
  load_options_t options{};
  options.save_memory = 1;
  load_run_t run = load(calc, ten_steps_25, &options);
  EXPECT_EQ(run.status, 6u);
  EXPECT_STREQ(run.result->message, "Wait for the card transport to finish before loading a program.");
  EXPECT_TRUE(calc.taken.empty());
}

TEST(ListingLoad, AStopDuringKeyingEndsWithStatus3) {
  test_keycalc_t calc("25");
  // Twelve keys are too few for the whole load. How many steps they cover depends on the keys
  // pressed before the first step, so the test takes the count from the result and only requires
  // it to be below 10.
  calc.stop_after_keys = 12;
  load_run_t run = load(calc, ten_steps_25);
  EXPECT_EQ(run.status, 3u);
  EXPECT_STREQ(run.result->message, ("The calculator stopped (paused or at a breakpoint) after " +
                                     std::to_string(run.result->steps_keyed) + " steps.")
                                        .c_str());
  EXPECT_LT(run.result->steps_keyed, 10);
}

// The read-back runs on a copy, so nothing on the original may move: memory, registers, cycle
// count and taken keys are all compared. The open-shadow counter must be back at 0, which shows
// that the copy was closed again.
TEST(ListingLoad, ShadowReadBackLeavesTheCalculatorUntouched) {
  test_keycalc_t calc("25");
  ASSERT_EQ(load(calc, ten_steps_25).status, 0u);
  // Away from the top, because a read-back on the calculator itself would end at step 0 and so be
  // noticed in the registers.
  calc.set_pointer(3);
  calc.taken.clear();
  memory_snapshot_t before;
  ASSERT_TRUE(memory_snapshot_take(calc.calc.sim, &before));
  const uint64_t cycles = calc.calc.sim->cycle_count;
  char out[1024];
  EXPECT_EQ(program_read_back_shadow(&calc.calc, 10, out, sizeof out), 10);
  EXPECT_STREQ(out, ten_steps_read_back);
  EXPECT_EQ(test_keycalc_shadows_open, 0);
  memory_snapshot_t after;
  ASSERT_TRUE(memory_snapshot_take(calc.calc.sim, &after));
  EXPECT_EQ(after.ram_values, before.ram_values);
  EXPECT_EQ(after.registers, before.registers);
  EXPECT_EQ(calc.calc.sim->cycle_count, cycles);
  EXPECT_TRUE(calc.taken.empty());
}

// With zero steps the calculator is only switched on: key 41 is the single key taken, no mode
// change follows, and the "x" in the buffer is replaced by an empty string.
TEST(ProgramReadBack, ZeroStepsOnlyWakeAndAShortProgramStopsAtItsEnd) {
  test_keycalc_t calc("11c");
  calc.store({"42 21 11", "45 1"});
  calc.on = false;
  char out[256] = "x";
  EXPECT_EQ(program_read_back_self(&calc.calc, 0, out, sizeof out), 0);
  EXPECT_TRUE(calc.on);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(calc.taken, (std::vector<int32_t>{41}));
  // Asking for 5 steps reads the 2 there are: the SST after the last goes back to 000.
  EXPECT_EQ(program_read_back(&calc.calc, 'A', 5, 20, out, sizeof out), 2);
  EXPECT_STREQ(out, "21  42 21 11\n22  45 1\n");
  // An output too small for the second step keeps the first.
  EXPECT_EQ(program_read_back_self(&calc.calc, 2, out, 16), 1);
  EXPECT_STREQ(out, "01  42 21 11\n");
  sim_stop(calc.calc.sim);
  // A stopped calculator gives -1, which keeps it apart from the valid result of 0 steps.
  EXPECT_EQ(program_read_back_self(&calc.calc, 2, out, sizeof out), -1);
}

// Writes a valid one-step listing padded with comment lines to exactly the given size, and deletes
// it when the object goes out of scope. The size must be at least the 19 bytes of the head,
// because the remainder is unsigned.
struct temp_file_t {
  std::string path;
  explicit temp_file_t(const std::string& name, size_t size) {
    path = (std::filesystem::temp_directory_path() / name).string();
    // Binary mode keeps each line end at one byte on every platform; otherwise the file could come
    // out larger than asked for.
    std::ofstream f(path, std::ios::binary);
    std::string head = "model: 25\n01 23 01\n";
    f << head;
    size_t left = size - head.size();
    while (left) {
      size_t line = left < 100 ? left : 100;  // "#---...\n", or a lone "\n"
      // A full line is "#", 98 dashes and the line end, 100 bytes. For 1,048,576 bytes the head
      // leaves 1,048,557, which makes 10,485 full lines and a last one of 57.
      if (line >= 2) f << "#" << std::string(line - 2, '-');
      f << "\n";
      left -= line;
    }
  }
  ~temp_file_t() { std::remove(path.c_str()); }
};

// The limit is inclusive: 1,048,576 bytes load and one more is refused. The step count of 1 shows
// that the padding was read as comments. A file that cannot be opened and a null path both return
// false with a message, the null path being written as "(null)".
TEST(ListingFile, OneMebibyteIsReadAndOneByteMoreIsRefused) {
  auto listing = std::make_unique<program_listing_t>();
  char error[512] = "";
  temp_file_t exact("vl_listing_exact.txt", 1048576);
  ASSERT_EQ(std::filesystem::file_size(exact.path), 1048576u);
  EXPECT_TRUE(load_listing_file(exact.path.c_str(), listing.get(), error, sizeof error)) << error;
  EXPECT_EQ(listing->step_count, 1);
  temp_file_t below("vl_listing_below.txt", 1048575);
  EXPECT_TRUE(load_listing_file(below.path.c_str(), listing.get(), error, sizeof error)) << error;
  temp_file_t over("vl_listing_over.txt", 1048577);
  ASSERT_EQ(std::filesystem::file_size(over.path), 1048577u);
  EXPECT_FALSE(load_listing_file(over.path.c_str(), listing.get(), error, sizeof error));
  EXPECT_EQ(std::string(error), over.path + " is larger than 1 MiB");
  EXPECT_FALSE(load_listing_file("/nonexistent/vl.txt", listing.get(), error, sizeof error));
  EXPECT_STREQ(error, "cannot open /nonexistent/vl.txt");
  EXPECT_FALSE(load_listing_file(nullptr, listing.get(), error, sizeof error));
  EXPECT_STREQ(error, "cannot open (null)");
}

}  // namespace
