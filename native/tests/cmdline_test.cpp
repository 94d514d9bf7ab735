// The command-line walk: options, targets and their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/cmdline.h"

namespace {

// The return code tells whether the command line could be walked at all; a mistake in an argument
// is reported in the failed and error fields instead.
struct parsed_t {
  cmdline_parse_t result;
  cmdline_t c;
};

parsed_t parse(std::vector<const char*> args) {
  // The walk expects the program name as its first entry, so rows list only what follows it.
  args.insert(args.begin(), "vantrel.exe");
  parsed_t p;
  p.result = cmdline_parse(&p.c, (int)args.size(), args.data());
  return p;
}

// A name given with the model option is put in lower case, while bare words and file paths keep
// their spelling. The ending of a path decides between skin and configuration, in any case.
TEST(Cmdline, TargetsAndOptions) {
  struct row_t {
    std::vector<const char*> args;
    uint32_t kind;
    const char* target;
  };
  const row_t rows[] = {
      {{}, CMDLINE_NOTHING, ""},
      {{"-model=41cx"}, CMDLINE_NAME, "41cx"},
      {{"--model", "41cx"}, CMDLINE_NAME, "41cx"},
      {{"/MODEL:41CX"}, CMDLINE_NAME, "41cx"},
      {{"/model", "41CX"}, CMDLINE_NAME, "41cx"},
      {{"15c"}, CMDLINE_WORD, "15c"},
      {{"my calc"}, CMDLINE_WORD, "my calc"},
      {{"C:\\skins\\My.Calc\\15c.KML"}, CMDLINE_SKIN, "C:\\skins\\My.Calc\\15c.KML"},
      {{"setup.LOD"}, CMDLINE_CONFIG, "setup.LOD"},
      {{"dir.d/noext"}, CMDLINE_WORD, "dir.d/noext"},  // the extension is looked for in the file name only
  };
  for (const row_t& r : rows) {
    parsed_t p = parse(r.args);
    // The first row has no arguments, so args[0] must not be read for it.
    std::string shown = r.args.empty() ? "(none)" : r.args[0];
    ASSERT_EQ(p.result, CMDLINE_PARSED) << shown;
    EXPECT_FALSE(p.c.failed) << shown << ": " << p.c.error;
    EXPECT_EQ(p.c.kind, r.kind) << shown;
    EXPECT_STREQ(p.c.target, r.target) << shown;
  }
  // Switches do not count as the target, so the word after them is still accepted.
  parsed_t flags = parse({"/Console", "-debug-pacs", "15c"});
  EXPECT_TRUE(flags.c.console);
  EXPECT_TRUE(flags.c.debug_pacs);
  EXPECT_EQ(flags.c.kind, CMDLINE_WORD);
}

// These are still parsed command lines: the result code is the good one and the message carries
// the fault. "/modelx" and "/consoles" show that an option must match whole, not just at its
// start.
TEST(Cmdline, Errors) {
  struct row_t {
    std::vector<const char*> args;
    const char* error;
  };
  const row_t rows[] = {
      {{"15c", "/model", "41cx"}, "Supply one calculator or document only."},
      {{"/model"}, "/model needs a calculator name, e.g. /model 15c."},
      {{"/modelx"}, "Unknown option. Use /model <calculator> or /console."},
      {{"/consoles"}, "Unknown option. Use /model <calculator> or /console."},
      {{"notes.txt"}, "Open a calculator name, a .kml skin or a V41 .lod configuration."},
      {{"/model:"}, "The calculator or document name is empty or too long."},
      {{"/model=my calc"}, "A calculator name uses letters, digits, '-' and '_' only."},
      {{""}, "The calculator or document name is empty or too long."},
  };
  for (const row_t& r : rows) {
    parsed_t p = parse(r.args);
    ASSERT_EQ(p.result, CMDLINE_PARSED);
    EXPECT_TRUE(p.c.failed) << r.args[0];
    EXPECT_STREQ(p.c.error, r.error) << r.args[0];
  }
  // The first failure ends the walk: later arguments change nothing.
  parsed_t first = parse({"/bad", "/console", "also.txt"});
  // The message is the one for "/bad"; "also.txt" would have given the text about file kinds.
  EXPECT_STREQ(first.c.error, "Unknown option. Use /model <calculator> or /console.");
  EXPECT_FALSE(first.c.console);

  // 4,096 characters are one too many; with one taken off, the name fits.
  std::string huge(4096, 'a');
  parsed_t too_long = parse({huge.c_str()});
  EXPECT_STREQ(too_long.c.error, "The calculator or document name is empty or too long.");
  huge.pop_back();
  EXPECT_FALSE(parse({huge.c_str()}).c.failed) << "4,095 characters fit";
}

TEST(Cmdline, UnusableCommandLines) {
  // The program name counts too: 15 options make 16 entries, the most that is accepted, and 16
  // options make 17.
  std::vector<const char*> fifteen(15, "/console");
  EXPECT_EQ(parse(fifteen).result, CMDLINE_PARSED);
  std::vector<const char*> sixteen(16, "/console");
  EXPECT_EQ(parse(sixteen).result, CMDLINE_UNUSABLE);
  EXPECT_EQ(parse({"15c", nullptr}).result, CMDLINE_UNUSABLE) << "an entry the platform could not convert";
}

TEST(Cmdline, NameHelpers) {
  // The count stops the comparison before the colon; a count of -1, as below, compares up to the
  // end of both strings.
  EXPECT_TRUE(prefix_equal_nocase("MODEL:x", "model", 5));
  EXPECT_TRUE(prefix_equal_nocase("Console", "console", -1));
  EXPECT_FALSE(prefix_equal_nocase("consoles", "console", -1));
  EXPECT_TRUE(prefix_equal_nocase("ab", "AB", 10)) << "stops after the shared NUL";
  // Within the count, the end of "a" meets the "b" of "ab", which is a difference.
  EXPECT_FALSE(prefix_equal_nocase("a", "ab", 2));
  // 63 characters is the longest valid name; the 64th makes it invalid.
  std::string name63(63, 'x');
  EXPECT_TRUE(calculator_name_valid(name63.c_str()));
  EXPECT_FALSE(calculator_name_valid((name63 + "x").c_str()));
  EXPECT_TRUE(calculator_name_valid("15c-adaptive_2"));
  EXPECT_FALSE(calculator_name_valid(""));
  EXPECT_FALSE(calculator_name_valid("15c.kml"));
}

}  // namespace
