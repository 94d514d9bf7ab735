// Which programs suit a calculator, their memory fit and its texts, and the
// JSON rendering of the catalogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "programs/library/library_fit.h"
#include "programs/library/library_json.h"

namespace {

// A SHA-256 written in hex has 64 digits, so the text must keep this length. program() puts it on
// each entry it builds.
const std::string SHA(64, '0');

// The returned pointer owns the parsed library and is empty when the parser gives null, so callers
// assert it before use.
program_library_ptr parse_text(const std::string& xml) {
  return program_library_ptr(program_library_parse_memory(xml.data(), xml.size(), "C:\\vl\\programs\\library.xml"));
}

// Attributes and body go in unescaped, so callers must pass valid XML. An empty body gives a
// self-closing element.
std::string program(const std::string& attrs, const std::string& body = "") {
  std::string p = "<program " + attrs + " file=\"p.txt\" sha256=\"" + SHA + "\"";
  return body.empty() ? p + "/>" : p + ">" + body + "</program>";
}

// Wraps the programs in one book. The tests then address them by position from 0, in the order
// they are joined here.
std::string catalogue(const std::string& programs) {
  return "<program-library version=\"1\"><book id=\"b\" title=\"Book\">" + programs + "</book></program-library>";
}

// Holds the memory figures to report and records what was asked for, so a test can check both
// sides of the callback.
struct memory_stub_t {
  hp41_memory_info_t info;
  int32_t asked_bytes;
};

// The context pointer must be a memory_stub_t. The figures returned are fixed and do not depend on
// extra_bytes, so each row has to state the registers left after loading itself.
bool stub_memory(void* context, int32_t extra_bytes, hp41_memory_info_t* out) {
  memory_stub_t* m = (memory_stub_t*)context;
  m->asked_bytes = extra_bytes;
  *out = m->info;
  return true;
}

// The fields are filled by position: running, model, card reader, callback, context. Without a
// stub the callback is null, which stands for memory that cannot be read. Only pointers are kept,
// so the stub must outlive the calculator.
library_calculator_t calculator(const char* model, memory_stub_t* memory = nullptr, bool card_reader = false) {
  return library_calculator_t{true, model, card_reader, memory ? stub_memory : nullptr, memory};
}

TEST(LibrarySuits, TheCardReaderLetsAnHp41TakeHp67And97Listings) {
  program_library_ptr lib =
      parse_text(catalogue(program("model=\"67\" title=\"A\"") + program("model=\"97\" title=\"B\"") +
                           program("model=\"25\" title=\"C\"") + program("model=\"41c\" title=\"D\" format=\"hp41\"")));
  ASSERT_TRUE(lib);
  library_calculator_t plain = calculator("41cx"), reader = calculator("41cx", nullptr, true);
  for (int n : {0, 1}) {
    // The same two programs are refused and then accepted, and the card reader is the only
    // difference between the two calculators.
    EXPECT_FALSE(library_program_suits(lib.get(), n, &plain)) << n;
    EXPECT_TRUE(library_program_suits(lib.get(), n, &reader)) << n;
  }
  // The reader widens the choice to 67 and 97 listings but not to those of the 25.
  EXPECT_FALSE(library_program_suits(lib.get(), 2, &reader));
  EXPECT_TRUE(library_program_suits(lib.get(), 3, &plain));
  library_calculator_t stopped = calculator("41cx");
  // A calculator that is not running suits no program, not even the one accepted just above.
  stopped.running = false;
  EXPECT_FALSE(library_program_suits(lib.get(), 3, &stopped));
}

TEST(LibraryFit, StepsAgainstTheModelsCapacity) {
  program_library_ptr lib = parse_text(
      catalogue(program("model=\"25\" title=\"A\" steps=\"100\"") + program("model=\"25\" title=\"B\" steps=\"49\"") +
                program("model=\"25\" title=\"C\" steps=\"50\"") + program("model=\"25\" title=\"D\"")));
  ASSERT_TRUE(lib);
  library_calculator_t hp25 = calculator("25");
  library_fit_t fit;
  // The call returns true when the figures are known, even if the program is too large; shortfall
  // tells whether it fits. Here 100 - 49 = 51.
  ASSERT_TRUE(library_program_fit(lib.get(), 0, &hp25, &fit));
  EXPECT_EQ(fit.kind, LIBRARY_FIT_STEPS);
  EXPECT_EQ(fit.need, 100);
  EXPECT_EQ(fit.have, 49);
  EXPECT_EQ(fit.shortfall, 51);
  EXPECT_STREQ(fit.short_text, "needs 51 more steps");
  EXPECT_STREQ(fit.long_text, "Too large: 100 steps; this model holds 49. Needs 51 more steps.");

  // Exactly 49 steps still fit, and both texts are then empty. The next program, with 50, is the
  // first that is short, by 1.
  ASSERT_TRUE(library_program_fit(lib.get(), 1, &hp25, &fit));
  EXPECT_EQ(fit.shortfall, 0);
  EXPECT_STREQ(fit.short_text, "");
  EXPECT_STREQ(fit.long_text, "");
  ASSERT_TRUE(library_program_fit(lib.get(), 2, &hp25, &fit));
  EXPECT_EQ(fit.shortfall, 1);

  // No steps figure, a model without a fixed capacity, or a model it does not suit: no figures.
  EXPECT_FALSE(library_program_fit(lib.get(), 3, &hp25, &fit));
  // fit still held 50 and 49 from the call before, so -1 shows that a failed call resets the
  // figures.
  EXPECT_EQ(fit.need, -1);
  EXPECT_EQ(fit.have, -1);
  library_calculator_t hp29 = calculator("29c");
  EXPECT_FALSE(library_program_fit(lib.get(), 0, &hp29, &fit));
}

TEST(LibraryFit, Hp75ProgramsHaveNoFigures) {
  program_library_ptr lib =
      parse_text(catalogue(program("model=\"75c\" title=\"A\" format=\"hp75raw\" name=\"A\" bytes=\"99\"")));
  ASSERT_TRUE(lib);
  library_calculator_t hp75 = calculator("75c");
  library_fit_t fit;
  // Success with kind NONE, unlike the failed calls for programs without figures. The 99 bytes in
  // the catalogue are not compared with anything.
  EXPECT_TRUE(library_program_fit(lib.get(), 0, &hp75, &fit));
  EXPECT_EQ(fit.kind, LIBRARY_FIT_NONE);
  EXPECT_EQ(fit.have, -1);
}

struct bytes_row_t {
  const char* model;
  int32_t bytes;
  const char* size;
  hp41_memory_info_t info;  // free now, free at SIZE 000, SIZE, registers after loading
  // Bytes lacking at the current SIZE; 0 means the program loads now.
  int32_t shortfall;
  // Has two meanings. With a shortfall it is that number of bytes in 7-byte registers, rounded up:
  // 50 bytes give 8 and 1 byte gives 1. Without one it is how many registers the SIZE of the
  // program's example goes beyond what would be left.
  int32_t registers;
  const char* short_text;
  const char* long_text;
};

TEST(LibraryFit, BytesAgainstHp41Memory) {
  // The advice follows from the figures. The first row needs 700 bytes with 500 free at SIZE 000,
  // so freeing 500 - 350 = 150 bytes cannot be enough. Where lowering SIZE can help, the registers
  // are taken off it: SIZE 20 less 1 gives 019, and SIZE 8 less 8 gives 000. At SIZE 5, less than
  // the 8 registers needed, no figure is suggested, and at SIZE 0 only removing programs is left.
  const bytes_row_t rows[] = {
      {"41c",
       700,
       "",
       {350, 500, 10, 0},
       350,
       50,
       "needs 350 more bytes",
       "Not enough program memory: 700 bytes; 500 free at most (SIZE 000). Needs 350 more bytes (50 registers); a "
       "smaller SIZE or removed programs could free up to 150 bytes. Plug HP 82106A memory modules into the Modules "
       "window, or use an HP-41CV or CX."},
      {"41cx",
       400,
       "",
       {350, 350, 0, 0},
       50,
       8,
       "needs 50 more bytes",
       "Not enough program memory: 400 bytes; 350 free at most (SIZE 000). Needs 50 more bytes (8 registers), beyond "
       "what SIZE or other programs hold. This HP-41 takes no more memory modules."},
      {"41cv",
       400,
       "",
       {350, 400, 5, 0},
       50,
       8,
       "needs 50 more bytes",
       "Not enough program memory: 400 bytes, 350 free at SIZE 5. Needs 50 more bytes (8 registers). Remove unused "
       "programs, set a smaller SIZE and load again."},
      {"41cv",
       400,
       "",
       {350, 400, 0, 0},
       50,
       8,
       "needs 50 more bytes",
       "Not enough program memory: 400 bytes, 350 free at SIZE 0. Needs 50 more bytes (8 registers). Remove unused "
       "programs and load again."},
      {"41cv",
       150,
       "",
       {100, 213, 8, 0},
       50,
       8,
       "needs 50 more bytes",
       "Not enough program memory: 150 bytes, 100 free at SIZE 8. Needs 50 more bytes (8 registers). Set SIZE 000 or "
       "smaller, or remove unused programs and load again."},
      {"41cv",
       150,
       "",
       {100, 212, 8, 0},
       50,
       8,
       "needs 50 more bytes",
       "Not enough program memory: 150 bytes, 100 free at SIZE 8. Needs 50 more bytes (8 registers). Set SIZE 000 or "
       "smaller and load again."},
      {"41cv",
       351,
       "",
       {350, 1000, 20, 0},
       1,
       1,
       "needs 1 more bytes",
       "Not enough program memory: 351 bytes, 350 free at SIZE 20. Needs 1 more bytes (1 registers). Set SIZE 019 or "
       "smaller, or remove unused programs and load again."},
      {"41cv", 350, "", {350, 1000, 20, 50}, 0, 0, "", ""},
      {"41cx", 30, "010", {70, 70, 5, 4}, 0, 0, "", ""},
      {"41cx",
       30,
       "012",
       {70, 70, 5, 4},
       0,
       1,
       "",
       "Fits now (70 bytes free). Its example sets SIZE 012, which needs 1 more register than the program would leave "
       "(SIZE 011 at most): the example may not run as printed."},
      {"41cx",
       30,
       "013",
       {70, 70, 5, 4},
       0,
       2,
       "",
       "Fits now (70 bytes free). Its example sets SIZE 013, which needs 2 more registers than the program would leave "
       "(SIZE 011 at most): the example may not run as printed."},
  };
  // The 150-byte rows differ by one byte free at SIZE 000, 213 against 212, and only the larger
  // figure brings the advice to remove programs. In the last rows SIZE 011 is the most that would
  // remain, so an example's 012 lacks 1 register and 013 lacks 2.
  for (const bytes_row_t& r : rows) {
    // The program is for the 41c in each row, while the calculator may be a 41c, 41cv or 41cx; all
    // three take it.
    std::string attrs = "model=\"41c\" title=\"P\" format=\"raw\" bytes=\"" + std::to_string(r.bytes) + "\"";
    // Leaves the attribute out altogether when the row has no SIZE, so those rows test a program
    // whose example sets none.
    if (r.size[0]) attrs += std::string(" size=\"") + r.size + "\"";
    program_library_ptr lib = parse_text(catalogue(program(attrs)));
    ASSERT_TRUE(lib);
    // asked_bytes starts at -1, which no row uses as its byte count, so a callback that was not
    // reached would be noticed.
    memory_stub_t memory{r.info, -1};
    library_calculator_t calc = calculator(r.model, &memory);
    library_fit_t fit;
    ASSERT_TRUE(library_program_fit(lib.get(), 0, &calc, &fit)) << r.long_text;
    EXPECT_EQ(memory.asked_bytes, r.bytes);
    EXPECT_EQ(fit.kind, LIBRARY_FIT_BYTES);
    EXPECT_EQ(fit.need, r.bytes);
    // have is the space free at the current SIZE, not the larger figure for SIZE 000, and the
    // shortfall is measured from it: 700 - 350 = 350 in the first row.
    EXPECT_EQ(fit.have, r.info.free_bytes);
    EXPECT_EQ(fit.shortfall, r.shortfall) << r.long_text;
    EXPECT_EQ(fit.registers, r.registers) << r.long_text;
    EXPECT_STREQ(fit.short_text, r.short_text);
    EXPECT_STREQ(fit.long_text, r.long_text);
  }
}

TEST(LibraryFit, Hp41ProgramsWithoutFiguresOrMemory) {
  program_library_ptr lib = parse_text(catalogue(program("model=\"41c\" title=\"P\" format=\"hp41\"") +
                                                 program("model=\"41c\" title=\"Q\" format=\"raw\" bytes=\"9\"")));
  ASSERT_TRUE(lib);
  memory_stub_t memory{{700, 700, 0, 0}, -1};
  library_calculator_t calc = calculator("41c", &memory), unreadable = calculator("41c");
  library_fit_t fit;
  EXPECT_FALSE(library_program_fit(lib.get(), 0, &calc, &fit));
  // The last two checks use the same program, so the failure here comes from the null callback and
  // not from the catalogue entry.
  EXPECT_FALSE(library_program_fit(lib.get(), 1, &unreadable, &fit));
  EXPECT_TRUE(library_program_fit(lib.get(), 1, &calc, &fit));
}

TEST(LibraryJson, NoSuitingProgramGivesAnEmptyBookArray) {
  program_library_ptr lib = parse_text(catalogue(program("model=\"67\" title=\"A\"")));
  ASSERT_TRUE(lib);
  library_calculator_t hp25 = calculator("25");
  // The text is returned in memory that the caller must release with free().
  char* json = library_json_text(lib.get(), &hp25, false);
  ASSERT_NE(json, nullptr);
  // A book in which no program suits is dropped whole, not written with an empty program list.
  EXPECT_STREQ(json, "{\"model\":\"25\",\"books\":[]}");
  free(json);
  library_calculator_t none = {false, "", false, nullptr, nullptr};
  // A null library and a stopped calculator still give valid JSON, even when all models are asked
  // for.
  json = library_json_text(nullptr, &none, true);
  ASSERT_NE(json, nullptr);
  EXPECT_STREQ(json, "{\"model\":\"\",\"books\":[]}");
  free(json);
}

TEST(LibraryJson, WritesIncludedBooksAndProgramsWithTheirFit) {
  // The input has characters that need care in JSON: a quote and a backslash in the title, and a
  // tab, a line break and a two-byte UTF-8 character in the note.
  std::string xml =
      "<program-library version=\"1\">"
      "<book id=\"other\" title=\"Other\"><program model=\"97\" title=\"X\" file=\"x\" sha256=\"" +
      SHA +
      "\"/></book>"
      "<book id=\"s&quot;1\" title=\"Stat \\ Pac\" part=\"00025-90020\" edition=\"May 1976\" credit=\"C\" "
      "source=\"S\">" +
      program("model=\"25\" title=\"Mean (as printed by HP)\" page=\"7\" rev=\"A\" steps=\"60\"",
              "<note>Line one\tcolumn\nline two \xC3\x97</note>") +
      program("model=\"25c\" title=\"Sum\" steps=\"10\"") + "</book></program-library>";
  program_library_ptr lib = parse_text(xml);
  ASSERT_TRUE(lib);
  library_calculator_t hp25 = calculator("25");
  char* json = library_json_text(lib.get(), &hp25, false);
  ASSERT_NE(json, nullptr);
  EXPECT_STREQ(
      json,
      "{\"model\":\"25\",\"books\":[{\"id\":\"s\\\"1\",\"title\":\"Stat \\\\ Pac\",\"part\":\"00025-90020\","
      "\"edition\":\"May 1976\",\"credit\":\"C\",\"source\":\"S\",\"programs\":["
      "{\"index\":1,\"title\":\"Mean (Rev. A)\",\"model\":\"25\",\"page\":\"7\",\"remark\":\"As printed by HP\","
      "\"note\":\"Line one\\u0009column\\u000aline two \xC3\x97\",\"format\":\"listing\",\"size\":\"\","
      "\"modules\":\"\",\"name\":\"\",\"steps\":60,\"bytes\":0,\"room\":49,\"lacking\":11,"
      "\"row\":\"needs 11 more steps\",\"capacity\":\"Too large: 60 steps; this model holds 49. Needs 11 more "
      "steps.\"},"
      "{\"index\":2,\"title\":\"Sum\",\"model\":\"25c\",\"page\":\"\",\"remark\":\"\",\"note\":\"\","
      "\"format\":\"listing\",\"size\":\"\",\"modules\":\"\",\"name\":\"\",\"steps\":10,\"bytes\":0,"
      "\"room\":49,\"lacking\":0,\"row\":\"\",\"capacity\":\"\"}]}]}");
  free(json);

  // All models: the other book too, with no fit for the program that does not suit.
  json = library_json_text(lib.get(), &hp25, true);
  ASSERT_NE(json, nullptr);
  // Copied so that the buffer can be freed before the checks, whatever their outcome.
  std::string all = json;
  free(json);
  EXPECT_EQ(all.rfind("{\"model\":\"25\",\"books\":[{\"id\":\"other\",", 0), 0u) << all;
  EXPECT_NE(all.find("\"index\":0,\"title\":\"X\",\"model\":\"97\""), std::string::npos) << all;
  // Room of -1 with nothing lacking and empty texts means that no fit was worked out, which
  // differs from a program that fits, where room is 49.
  EXPECT_NE(all.find("\"bytes\":0,\"room\":-1,\"lacking\":0,\"row\":\"\",\"capacity\":\"\"}]},{\"id\":\"s"),
            std::string::npos)
      << all;
}

}  // namespace
