// The catalogue reader: what a good catalogue gives, and the faults that
// make a whole catalogue absent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "programs/library/program_library.h"
#include "programs/library/testsupport/library_folder.h"

namespace {

// Feeds the catalogue reader good and faulty XML, from memory or from files, and checks the
// result: a filled library or null, with nothing in between. listing() makes one program element,
// one_program() wraps it in a valid catalogue and parse_text() reads it, so a test can place a
// single fault in text that is otherwise accepted. Limits are tried on both sides, just inside and
// one beyond. The last tests use the parsed library, or a program filled in by hand, to check
// titles and which calculator models suit a program.
const std::string SHA(64, 'a');

// A catalogue of one book around the given program element.
std::string one_program(const std::string& program) {
  return "<?xml version=\"1.0\"?>\n<program-library version=\"1\">\n"
         " <book id=\"b\" title=\"Book\">\n  " +
         program + "\n </book>\n</program-library>\n";
}

// Text in extra goes inside the tag right after the digest, so it must begin with a space. An
// empty body gives a self-closed element; otherwise the body becomes the element's content.
std::string listing(const std::string& extra = "", const std::string& body = "") {
  std::string element = "<program model=\"25\" title=\"T\" file=\"a/p.txt\" sha256=\"" + SHA + "\"" + extra;
  return body.empty() ? element + "/>" : element + ">" + body + "</program>";
}

// The size is passed along with the data, so text with zero bytes reaches the reader whole. A
// refused catalogue gives an empty pointer, which is what the tests look for.
program_library_ptr parse_text(const std::string& xml) {
  return program_library_ptr(program_library_parse_memory(xml.data(), xml.size(), "/lib/library.xml"));
}

TEST(ProgramLibraryParse, ReadsBooksProgramsAndDefaults) {
  library_folder_t dir("parse");
  // The raw strings use the delimiter X because the first title ends in a bracket and a quote,
  // which would close a plain raw string.
  std::string xml = R"X(<?xml version="1.0"?>
<!-- the library -->
<program-library version="1">
  <book id="apps" title="Applications" part="00025-90011" edition="1975" credit="Typed by A" source="scan">
    <program model="25" title="Triangle (as printed by HP)" file="apps/tri.txt" sha256=")X" +
                    SHA + R"X(" page="12" rev="B" steps="40">
      <note><![CDATA[Uses R0 & R1]]> and more</note>
    </program>
    <program model="41cx" title="Orbit" file="apps/orbit.raw" sha256=")X" +
                    SHA + R"X(" format="raw" size="025" modules="Math" bytes="312"/>
  </book>
  <book id="hp75" title="HP-75 Book">
    <program model="75c" title="Lex" file="x/lex" sha256=")X" +
                    SHA + R"X(" format="hp75raw" name="LEXA" bytes="900"/>
  </book>
</program-library>
)X";
  program_library_ptr lib(program_library_parse(dir.write_catalogue(xml).c_str()));
  ASSERT_TRUE(lib);
  // The folder ends in a separator: the path of a program is this text with the file attribute
  // added directly.
  EXPECT_EQ(lib->folder, dir.folder());
  ASSERT_EQ(program_library_book_count(lib.get()), 2);
  const library_book_t* b = program_library_book(lib.get(), 0);
  EXPECT_STREQ(b->part, "00025-90011");
  EXPECT_STREQ(b->credit, "Typed by A");
  ASSERT_EQ(program_library_program_count(lib.get()), 3);
  const library_program_t* p = program_library_program(lib.get(), 0);
  // The suffix "(as printed by HP)" is cut from the title, with the space before it, and kept as
  // the as_printed flag.
  EXPECT_STREQ(p->title, "Triangle");
  EXPECT_TRUE(p->as_printed);
  // The first program has no format and no bytes attribute, so these are the defaults: "listing"
  // and 0.
  EXPECT_STREQ(p->format, "listing");
  EXPECT_EQ(p->steps, 40);
  EXPECT_EQ(p->bytes, 0);
  // The CDATA part and the plain text after it are joined into one note, and the ampersand stays
  // as written.
  EXPECT_EQ(p->note, "Uses R0 & R1 and more");
  const library_program_t* raw = program_library_program(lib.get(), 1);
  EXPECT_EQ(raw->book, 0);
  EXPECT_EQ(raw->bytes, 312);
  // The size stays text, so its leading zero survives, while bytes and steps become numbers.
  EXPECT_STREQ(raw->size, "025");
  EXPECT_TRUE(raw->note.empty());
  // Programs are numbered through the whole catalogue, not within a book: number 2 is the first
  // program of the second book. Numbers out of range and a null library give null.
  EXPECT_EQ(program_library_program(lib.get(), 2)->book, 1);
  EXPECT_EQ(program_library_program(lib.get(), 3), nullptr);
  EXPECT_EQ(program_library_book(lib.get(), -1), nullptr);
  EXPECT_EQ(program_library_program(nullptr, 0), nullptr);

  char path[512];
  ASSERT_TRUE(program_library_path(lib.get(), 0, path, sizeof path));
  EXPECT_EQ(std::string(path), dir.folder() + "apps/tri.txt");
  // The buffer needs room for the closing zero: strlen + 1 is enough, and one byte less fails.
  size_t need = strlen(path) + 1;
  EXPECT_TRUE(program_library_path(lib.get(), 0, path, need));
  EXPECT_FALSE(program_library_path(lib.get(), 0, path, need - 1));
}

TEST(ProgramLibraryParse, AcceptsEachBoundaryJustInside) {
  // Accepted neighbours of faults in the refusal table: a model of 15 bytes against 16, a rev of 3
  // characters against 4. Dots inside a file name are allowed, unlike a component that is just "."
  // or "..", and "nulls" and "com10" merely begin like device names. An empty format counts as a
  // listing, since steps is accepted with it.
  const char* rows[] = {
      "<program model=\"123456789012345\" title=\"T\" file=\"p\" sha256=\"@\"/>",  // model of 15 bytes
      "<program model=\"25\" title=\"T\" file=\"p\" sha256=\"@\" rev=\"A1b\"/>",
      "<program model=\"25\" title=\"T\" file=\"p\" sha256=\"@\" format=\"\" steps=\"9999999\"/>",
      "<program model=\"75c\" title=\"T\" file=\"p\" sha256=\"@\" format=\"hp75\" name=\"ABCDEFGHIJKLMNO\" "
      "steps=\"1\"/>",
      "<program model=\"41c\" title=\"T\" file=\"p\" sha256=\"@\" format=\"hp41\" size=\"000\"/>",
      "<program model=\"25\" title=\"x (as printed by HP)\" file=\"p\" sha256=\"@\"/>",
      "<program model=\"25\" title=\"T\" file=\"a/b/c...d/e f\" sha256=\"@\"/>",
      "<program model=\"25\" title=\"T\" file=\"nulls/com10.txt\" sha256=\"@\"/>",  // no device names
  };
  for (std::string row : rows) {
    // The @ marks the place of the digest, which would otherwise fill the rows. A row must hold
    // one @ and no other before it.
    row.replace(row.find('@'), 1, SHA);
    EXPECT_TRUE(parse_text(one_program(row))) << row;
  }
  // A note may have 4095 bytes; the second parse adds one more and loses the whole catalogue.
  std::string note(4095, 'n');
  EXPECT_TRUE(parse_text(one_program(listing("", "<note>" + note + "</note>"))));
  EXPECT_FALSE(parse_text(one_program(listing("", "<note>" + note + "n</note>"))));
}

// The first member is printed when a row is wrongly accepted, since the XML alone would not show
// which fault was meant.
struct refusal_t {
  const char* what;
  std::string xml;
};

TEST(ProgramLibraryParse, RefusesTheWholeCatalogue) {
  // For faults that have to stand inside a book but cannot be written as a program element.
  const std::string book_start = "<program-library version=\"1\"><book id=\"b\" title=\"B\">";
  const std::string book_end = "</book></program-library>";
  std::string books_257 = "<program-library version=\"1\">";
  // The ids run from b0 to b256 and do not repeat, so the number of books is the fault.
  for (int i = 0; i < 257; i++) books_257 += "<book id=\"b" + std::to_string(i) + "\" title=\"B\"/>";
  books_257 += "</program-library>";
  // Rows cut into listing() find the offset in one copy and replace in another; this works because
  // two calls give the same text. The lengths are those of the text replaced: 7 for a/p.txt, 64
  // for the digest, 4 for "25" with its quotes. The control character is written as a reference,
  // because XML turns a literal tab in an attribute into a space before the reader sees it.
  const refusal_t rows[] = {
      {"version 2", "<program-library version=\"2\"/>"},
      {"no version", "<program-library/>"},
      {"other root", "<library version=\"1\"/>"},
      {"root attribute", "<program-library version=\"1\" lang=\"en\"/>"},
      {"internal subset", "<!DOCTYPE program-library [<!ENTITY e \"x\">]><program-library version=\"1\"/>"},
      {"external subset", "<!DOCTYPE program-library SYSTEM \"lib.dtd\"><program-library version=\"1\"/>"},
      {"namespace", "<program-library xmlns=\"urn:x\" version=\"1\"/>"},
      {"prefixed namespace declaration",
       "<program-library xmlns:a=\"urn:x\" version=\"1\"><book id=\"b\" title=\"B\" a:x=\"1\"/></program-library>"},
      {"text in root", "<program-library version=\"1\">words</program-library>"},
      {"other child", "<program-library version=\"1\"><shelf/></program-library>"},
      {"book unknown attribute",
       "<program-library version=\"1\"><book id=\"b\" title=\"B\" year=\"1\"/></program-library>"},
      {"book without id", "<program-library version=\"1\"><book title=\"B\"/></program-library>"},
      {"book empty title", "<program-library version=\"1\"><book id=\"b\" title=\"\"/></program-library>"},
      {"book id of 64",
       "<program-library version=\"1\"><book id=\"" + std::string(64, 'i') + "\" title=\"B\"/></program-library>"},
      {"257 books", books_257},
      {"program unknown attribute", one_program(listing(" author=\"x\""))},
      {"second note", one_program(listing("", "<note>a</note><note>b</note>"))},
      {"empty note", one_program(listing("", "<note></note>"))},
      {"note attribute", one_program(listing("", "<note lang=\"en\">a</note>"))},
      {"note element inside", one_program(listing("", "<note><b>a</b></note>"))},
      {"other program child", one_program(listing("", "<steps/>"))},
      {"file ..", one_program(listing().replace(listing().find("a/p.txt"), 7, "a/../p.txt"))},
      {"file .", one_program(listing().replace(listing().find("a/p.txt"), 7, "./p.txt"))},
      {"file absolute", one_program(listing().replace(listing().find("a/p.txt"), 7, "/p.txt"))},
      {"file backslash", one_program(listing().replace(listing().find("a/p.txt"), 7, "a\\p.txt"))},
      {"file drive", one_program(listing().replace(listing().find("a/p.txt"), 7, "c:p.txt"))},
      {"file empty component", one_program(listing().replace(listing().find("a/p.txt"), 7, "a//p.txt"))},
      {"file trailing slash", one_program(listing().replace(listing().find("a/p.txt"), 7, "a/"))},
      {"file control", one_program(listing().replace(listing().find("a/p.txt"), 7, "a/p&#9;.txt"))},
      {"file empty", one_program(listing().replace(listing().find("a/p.txt"), 7, ""))},
      {"file device name", one_program(listing().replace(listing().find("a/p.txt"), 7, "a/nul.txt"))},
      {"folder device name", one_program(listing().replace(listing().find("a/p.txt"), 7, "COM1/p.txt"))},
      {"sha upper case", one_program(listing().replace(listing().find(SHA), 64, std::string(64, 'A')))},
      {"sha of 63", one_program(listing().replace(listing().find(SHA), 64, std::string(63, 'a')))},
      {"sha of 65", one_program(listing().replace(listing().find(SHA), 64, std::string(65, 'a')))},
      {"rev empty", one_program(listing(" rev=\"\""))},
      {"rev of 4", one_program(listing(" rev=\"ABCD\""))},
      {"rev punctuation", one_program(listing(" rev=\"A.\""))},
      {"unknown format", one_program(listing(" format=\"hp42\""))},
      {"hp75 without 75c", one_program(listing(" format=\"hp75\" name=\"X\""))},
      {"75c listing", one_program("<program model=\"75c\" title=\"T\" file=\"p\" sha256=\"" + SHA + "\"/>")},
      {"hp75 without name",
       one_program("<program model=\"75c\" title=\"T\" file=\"p\" sha256=\"" + SHA + "\" format=\"hp75\"/>")},
      {"name on a listing", one_program(listing(" name=\"X\""))},
      {"size on a listing", one_program(listing(" size=\"10\""))},
      {"modules on a listing", one_program(listing(" modules=\"Math\""))},
      {"size not digits", one_program("<program model=\"41c\" title=\"T\" file=\"p\" sha256=\"" + SHA +
                                      "\" format=\"raw\" size=\"1a\"/>")},
      {"bytes on a listing", one_program(listing(" bytes=\"10\""))},
      {"bytes not digits", one_program("<program model=\"41c\" title=\"T\" file=\"p\" sha256=\"" + SHA +
                                       "\" format=\"raw\" bytes=\"-1\"/>")},
      {"bytes of 8 digits", one_program("<program model=\"41c\" title=\"T\" file=\"p\" sha256=\"" + SHA +
                                        "\" format=\"raw\" bytes=\"12345678\"/>")},
      {"steps on hp41", one_program("<program model=\"41c\" title=\"T\" file=\"p\" sha256=\"" + SHA +
                                    "\" format=\"hp41\" steps=\"3\"/>")},
      {"steps on hp75raw", one_program("<program model=\"75c\" title=\"T\" file=\"p\" sha256=\"" + SHA +
                                       "\" format=\"hp75raw\" name=\"X\" steps=\"3\"/>")},
      {"steps empty", one_program(listing(" steps=\"\""))},
      {"title only the suffix", one_program(listing().replace(listing().find("\"T\""), 3, "\" (as printed by HP)\""))},
      {"model of 16", one_program(listing().replace(listing().find("\"25\""), 4, "\"1234567890123456\""))},
      {"no sha", one_program("<program model=\"25\" title=\"T\" file=\"p\"/>")},
      {"program outside a book", "<program-library version=\"1\">" + listing() + "</program-library>"},
      {"processing instruction", book_start + "<?pi x?>" + book_end},
      {"not well formed", book_start + "<program"},
      {"undeclared entity", one_program(listing(" page=\"&x;\""))},
  };
  // One fault anywhere costs the whole catalogue; the good books and programs around it are not
  // returned.
  for (const refusal_t& r : rows) EXPECT_FALSE(parse_text(r.xml)) << r.what;
  // The same catalogue without the fault reads.
  EXPECT_TRUE(parse_text(one_program(listing("", "<note>a</note>"))));
}

TEST(ProgramLibraryParse, SaysNothingOnAnyOutput) {
  // The first row needs its length, 98, because four zero bytes follow the escape sequence that
  // switches the character set. The other rows end too early and name an external DTD.
  const std::string rows[] = {
      std::string("<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><program-library version=\"1\">\x1b$B\0\0\0\0"
                  "</program-library>",
                  98),
      "<program-library version=\"1\"><book",
      "<!DOCTYPE program-library SYSTEM \"http://example.invalid/lib.dtd\"><program-library version=\"1\"/>",
  };
  for (const std::string& xml : rows) {
    // The capture works on the output streams of the process, so messages printed by a library
    // underneath count too. The checks in between do not return early, so both captures are ended
    // before the next row starts new ones.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parse_text(xml));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << xml;
  }
}

TEST(ProgramLibraryParse, RefusesFilesItCannotRead) {
  library_folder_t dir("file");
  EXPECT_EQ(program_library_parse(dir.path("missing.xml").c_str()), nullptr);
  EXPECT_EQ(program_library_parse(dir.write("empty.xml", "").c_str()), nullptr);
  std::string big = one_program(listing());
  // Spaces go in before the final newline until the text is one byte over the limit: with a size
  // of S, MAX - S + 1 are added. They stand after the root element, where white space is allowed,
  // so the XML remains well formed.
  big.insert(big.size() - 1, std::string(PROGRAM_LIBRARY_FILE_MAX - big.size() + 1, ' '));
  EXPECT_EQ(program_library_parse(dir.write("big.xml", big).c_str()), nullptr);
  // Dropping the final newline brings the file to exactly the limit, and the same content is now
  // read.
  big.pop_back();
  program_library_ptr lib(program_library_parse(dir.write("max.xml", big).c_str()));
  EXPECT_TRUE(lib);
  EXPECT_EQ(program_library_parse(nullptr), nullptr);
}

TEST(ProgramLibraryParse, TakesAtMostTheProgramLimit) {
  std::string element = "<program model=\"25\" title=\"T\" file=\"p\" sha256=\"" + SHA + "\"/>";
  std::string xml = "<program-library version=\"1\"><book id=\"b\" title=\"B\">";
  // The string is left open after the loop, so it can be closed at the limit or after one more
  // program. The programs are identical: repeated titles and files are no fault.
  for (int i = 0; i < PROGRAM_LIBRARY_PROGRAMS_MAX; i++) xml += element;
  std::string full = xml + "</book></program-library>";
  program_library_ptr lib = parse_text(full);
  ASSERT_TRUE(lib);
  EXPECT_EQ(program_library_program_count(lib.get()), PROGRAM_LIBRARY_PROGRAMS_MAX);
  EXPECT_FALSE(parse_text(xml + element + "</book></program-library>"));
}

TEST(ProgramLibraryTitle, AddsTheRevisionWithinTheBuffer) {
  library_program_t p{};
  strcpy(p.title, "Loan");
  char out[32];
  // The return value is the length without the closing zero. "Loan" gives 4, and " (Rev. C)" adds
  // 9 to make 13.
  EXPECT_EQ(program_title_text(&p, out, sizeof out), 4);
  EXPECT_STREQ(out, "Loan");
  strcpy(p.rev, "C");
  EXPECT_EQ(program_title_text(&p, out, sizeof out), 13);
  EXPECT_STREQ(out, "Loan (Rev. C)");
  // 13 characters need a buffer of 14. With 13 the result is 0 and an empty string, not a
  // shortened title.
  EXPECT_EQ(program_title_text(&p, out, 14), 13);
  EXPECT_EQ(program_title_text(&p, out, 13), 0);
  EXPECT_STREQ(out, "");
}

TEST(ProgramLibraryModels, SuitsByFormatAndKeyProgrammingGroup) {
  std::string xml = "<program-library version=\"1\"><book id=\"b\" title=\"B\">";
  // The position in this list is the program number used in the table below.
  const char* programs[] = {
      "model=\"15c\"",
      "model=\"15c-192\"",
      "model=\"25\"",
      "model=\"41c\" format=\"raw\"",
      "model=\"75c\" format=\"hp75\" name=\"A\"",
      "model=\"67\"",
      "model=\"65\"",
  };
  for (const char* attrs : programs)
    xml += std::string("<program ") + attrs + " title=\"T\" file=\"p\" sha256=\"" + SHA + "\"/>";
  program_library_ptr lib = parse_text(xml + "</book></program-library>");
  ASSERT_TRUE(lib);
  // Suiting runs one way for the 15C: its programs suit the 15c-192, but those written for the
  // 15c-192 do not suit the 15c. It is also narrower than loading: a 67 listing does not suit the
  // 41c or the 97, even though a load can translate it for an HP-41. An empty model suits nothing.
  struct row_t {
    int program;
    const char* model;
    bool suits;
  } rows[] = {
      {0, "15c", true},  {0, "15c-192", true}, {1, "15c", false}, {1, "15c-192", true}, {2, "25c", true},
      {2, "29c", false}, {3, "41cx", true},    {3, "41cv", true}, {3, "25", false},     {4, "75c", true},
      {4, "41c", false}, {5, "41c", false},    {5, "97", false},  {5, "67", true},      {6, "65", true},
      {6, "67", false},  {2, "", false},
  };
  for (const row_t& r : rows)
    EXPECT_EQ(program_suits_model(lib.get(), r.program, r.model), r.suits) << r.program << " on " << r.model;
  // A program number beyond the catalogue answers false, so callers need not check the range
  // first.
  EXPECT_FALSE(program_suits_model(lib.get(), 99, "25"));
}

TEST(ProgramLibraryModels, SupportsTheLibraryModels) {
  // The answer goes by the full model word: 41cv is known, while 41 without its letters is not.
  for (const char* m : {"25", "15c-192", "97", "41cv", "65", "75c", "95c"})
    EXPECT_TRUE(program_library_supports(m)) << m;
  for (const char* m : {"35", "80", "01", "", "41"}) EXPECT_FALSE(program_library_supports(m)) << m;

  char words[32][32];
  // The words come in a fixed order that starts with 25 and ends with 65, and the return value is
  // the number written. With room for 3, the result is 3 and not the full 21.
  int n = library_model_words(words, 32);
  ASSERT_EQ(n, 21);
  EXPECT_STREQ(words[0], "25");
  EXPECT_STREQ(words[1], "25c");
  EXPECT_STREQ(words[2], "29c");
  EXPECT_STREQ(words[19], "97");
  EXPECT_STREQ(words[20], "65");
  EXPECT_EQ(library_model_words(words, 3), 3);
  EXPECT_STREQ(words[2], "29c");
}

}  // namespace
