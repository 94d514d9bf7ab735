/*
 * Checks the text side of the HP-41 card reader: label names made from card names, global labels
 * put in front of a program, reader display messages, and the preview text that carries a
 * translated program. Most tests run a table of inputs through one function, while the global
 * label test needs a simulated calculator whose memory already holds a program. The preview tests
 * share two digests, CARD and READER, and cover both directions, from code bytes to text and back.
 * The last tests fix the formula of the reader context value and the lookup of audited
 * translations.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "peripherals/cards/card_global_label.h"
#include "peripherals/cards/hp41_audited_translations.h"
#include "peripherals/cards/hp41_card_preview.h"
#include "peripherals/cards/hp41_reader_display.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"

// A name is shortened in steps, and only as far as needed: SURVEY-1A has 9 characters, 8 without
// the '-', and only then loses its leading capitals, leaving 1A. Names that would be local labels
// are refused, as a global label cannot carry them.
TEST(CardLabelName, FromTheCardsName) {
  struct row {
    const char* name;
    const char* label;  // none: no usable name
  };
  const row rows[] = {
      {"MATH-12A", "MATH12A"},   // 8 characters: the '-' goes
      {"SURVEY-1A", "1A"},       // still 8 after the '-' goes: the leading capitals go too
      {"MATH 1", "MATH1"},       // blanks do not count
      {"ABC-1", "ABC-1"},        // shorter than 8: the '-' stays
      {"ABCDEFG", "ABCDEFG"},    // 7 is the most
      {"ABCDEFGH", nullptr},     // 8 capitals: nothing left
      {"ABCDEFGH1", "1"},
      {"ABCD12345", "12345"},
      {"F", nullptr},            // a local label name
      {"e", nullptr},
      {"K", "K"},
      {"f1", nullptr},           // lower case beyond e
      {"Matrix", nullptr},
      {"", nullptr},
      {"1234567890123456789012345678901", nullptr},  // 31 characters, too long after all
  };
  for (const row& r : rows) {
    // Seven characters and the NUL. The buffer is not cleared, so it is read only after a success.
    char out[8];
    bool ok = card_label_name(r.name, out);
    EXPECT_EQ(ok, r.label != nullptr) << r.name;
    if (r.label && ok) {
      EXPECT_STREQ(out, r.label) << r.name;
    }
  }
  // 31 characters are taken, 32 are not, even when dropping capitals would leave a short name.
  char out[8];
  EXPECT_TRUE(card_label_name((std::string(30, 'A') + "1").c_str(), out));
  EXPECT_STREQ(out, "1");
  EXPECT_FALSE(card_label_name((std::string(31, 'A') + "1").c_str(), out));
}

// In these rows 0xCF is followed by the label's own byte: 66 to 6A are A to E and 6B to 6F are F
// to J. One label from F to J widens the text to A–J. The code has to be walked by instruction,
// because a CF can also be the operand of the one before. A lone CF at the end must not lead to a
// read past the code.
TEST(CardLabelKeys, LocalLabelsFToJ) {
  struct row {
    const char* code;
    const char* keys;
  };
  const row rows[] = {
      {"CF 6B 84", "A\u2013J"},  // LBL F
      {"CF 6F", "A\u2013J"},     // LBL J
      {"CF 70", "A\u2013E"},     // LBL a
      {"CF 66 CF 6A", "A\u2013E"},  // LBL A, LBL E
      {"91 CF 6B", "A\u2013E"},  // STO 207 and a '+' after it: 0xCF is no label prefix there
      {"CF", "A\u2013E"},
  };
  for (const row& r : rows) {
    std::vector<uint8_t> code = hp41_hex(r.code);
    EXPECT_STREQ(hp41_label_keys_text(code.data(), code.size()), r.keys) << r.code;
  }
}

// The caller leaves CARD_LABEL_ROOM bytes free in front of the code, and the function writes the
// label there and returns the new length. The room fits a label of seven letters: 4 bytes and the
// name, 11 in all.
TEST(CardGlobalLabel, NameOrCrdInFront) {
  hp41_test_machine_t m;
  m.set_empty(0x100);
  char message[256];
  std::vector<uint8_t> used = hp41_hex("C0 00 F8 00 4D 41 54 48 31 32 41 C0 00 0D");  // LBL "MATH12A" END
  // Puts MATH12A into memory, so that the second call below finds that name taken.
  ASSERT_TRUE(hp41_append_program(&m.calc, used.data(), used.size(), true, message, sizeof message)) << message;

  uint8_t program[CARD_LABEL_ROOM + 4] = {0};
  const uint8_t code[] = {0x84, 0x85};
  char name[8];
  memcpy(program + CARD_LABEL_ROOM, code, sizeof code);
  // The label takes 6 bytes here, C0 00 F3 00 and two letters, so the code moves down to follow it
  // without a gap. F3 is F0 plus the two letters and the 00 byte before them.
  size_t n = card_title_global_label(&m.calc, "SURVEY-1A", 0, program, sizeof code, name);
  EXPECT_STREQ(name, "1A");
  EXPECT_EQ(std::vector<uint8_t>(program, program + n), hp41_hex("C0 00 F3 00 31 41 84 85"));

  // The calls work in place in program, so the code is put back at its starting position before
  // the next one.
  memcpy(program + CARD_LABEL_ROOM, code, sizeof code);
  // The name becomes MATH12A, which is taken, so CRD and four letters from the seed replace it:
  // the hexadecimal digits 2, 3, 4, 5 count from A and give C, D, E, F.
  n = card_title_global_label(&m.calc, "MATH-12A", 0x12345, program, sizeof code, name);  // already in memory
  EXPECT_STREQ(name, "CRDCDEF");  // the seed's low 16 bits 0x2345 as letters A to P
  EXPECT_EQ(std::vector<uint8_t>(program, program + n),
            hp41_hex("C0 00 F8 00 43 52 44 43 44 45 46 84 85"));

  memcpy(program + CARD_LABEL_ROOM, code, sizeof code);
  n = card_title_global_label(&m.calc, "B", 0, program, sizeof code, name);  // a local label name
  EXPECT_STREQ(name, "CRDAAAA");
  // Seven letters fill the room exactly, so the code stays where it was.
  EXPECT_EQ(n, CARD_LABEL_ROOM + sizeof code);
}

// Errors are recognised with the blanks around them removed. A prompt needs both numbers, and
// leading zeros are accepted, so RDY 01 OF 04 is side 1 of 4.
TEST(Hp41ReaderDisplay, ErrorsAndSidePrompts) {
  struct row {
    const char* display;
    const char* error;
    int side, count;  // 0: no prompt
  };
  const row rows[] = {
      {"CARD ERR", "CARD ERR", 0, 0},
      {" CHKSUM ERR ", "CHKSUM ERR", 0, 0},
      {"MEMORY LOST", "MEMORY LOST", 0, 0},
      {"NO ROOM", "NO ROOM", 0, 0},
      {"PROTECTED", "PROTECTED", 0, 0},
      {"RDY 1 OF 2", nullptr, 1, 2},
      {"RDY 2 OF 2", nullptr, 2, 2},
      {"RDY 3 OF 2", nullptr, 0, 0},  // a side above the count is no prompt
      {"RDY 01 OF 04", nullptr, 1, 4},
      {"RDY", nullptr, 0, 0},
      {"0.0000", nullptr, 0, 0},
      {"", nullptr, 0, 0},
  };
  for (const row& r : rows) {
    const char* error = hp41_reader_display_error(r.display);
    if (r.error) EXPECT_STREQ(error, r.error) << r.display;
    else EXPECT_EQ(error, nullptr) << r.display;
    unsigned side = 0, count = 0;
    EXPECT_EQ(hp41_reader_display_ready(r.display, &side, &count), r.side != 0) << r.display;
    // The numbers are compared only for a real prompt; without one the return value alone counts.
    if (r.side) {
      EXPECT_EQ(side, (unsigned)r.side);
      EXPECT_EQ(count, (unsigned)r.count);
    }
  }
  EXPECT_EQ(hp41_reader_display_error(nullptr), nullptr);
}

namespace {

// Two different digests of 64 characters, so that taking one for the other would be noticed.
const std::string CARD(64, 'a');
const std::string READER(64, 'b');

}  // namespace

// A good text is the card digest, the reader digest and then the code digits, so the code starts
// at character 128. Both digests must match the current ones, or the preview is stale and blocked.
// A text starting with \r carries a blocking message and one starting with \n an incompatibility
// message; the message is returned without that mark.
TEST(Hp41PreviewText, ReadCodes) {
  struct row {
    std::string text;
    int code;
    const char* message;  // or the code digits for 82
  };
  const row rows[] = {
      {CARD + READER + "8485", CARD_READ_READY, "8485"},
      {CARD + READER, CARD_READ_BLOCKED, "Validate this card on the current calculator first."},  // 128: no code
      {std::string(64, 'c') + READER + "84", CARD_READ_BLOCKED, "Validate this card on the current calculator first."},
      {CARD + std::string(64, 'c') + "84", CARD_READ_BLOCKED, "Validate this card on the current calculator first."},
      {"\rThe card reader changed. Select the card again.", CARD_READ_BLOCKED,
       "The card reader changed. Select the card again."},
      {"\nThe HP-41 card reader could not translate this program. CARD ERR", CARD_READ_INCOMPATIBLE,
       "The HP-41 card reader could not translate this program. CARD ERR"},
      {"anything", CARD_READ_BLOCKED, "Validate this card on the current calculator first."},
  };
  for (const row& r : rows) {
    const char* hex = nullptr;
    char message[256] = "";
    EXPECT_EQ(hp41_preview_text_code(r.text.c_str(), CARD.c_str(), READER.c_str(), &hex, message, sizeof message),
              r.code)
        << r.text;
    // When ready, hex points to the code digits; in the other cases the message says what to show.
    if (r.code == CARD_READ_READY) EXPECT_STREQ(hex, r.message);
    else EXPECT_STREQ(message, r.message);
  }
  const char* hex = nullptr;
  char message[256];
  EXPECT_EQ(hp41_preview_text_code(nullptr, CARD.c_str(), READER.c_str(), &hex, message, sizeof message),
            CARD_READ_BLOCKED);
  EXPECT_STREQ(message, "Validate this card on the current calculator first.");
}

TEST(Hp41PreviewText, CodeDigits) {
  // Larger than the longest code accepted, so the refusal of 8182 bytes below comes from the
  // function's own limit and not from the buffer.
  std::vector<uint8_t> out(9000);
  EXPECT_EQ(hp41_preview_code_bytes("c0000d", out.data(), out.size()), 3u);
  EXPECT_EQ(out[0], 0xC0);
  EXPECT_EQ(out[2], 0x0D);
  EXPECT_EQ(hp41_preview_code_bytes("C0", out.data(), out.size()), 1u);
  // 0 is the result for an empty text and for a bad one alike.
  EXPECT_EQ(hp41_preview_code_bytes("", out.data(), out.size()), 0u);
  EXPECT_EQ(hp41_preview_code_bytes("c00", out.data(), out.size()), 0u);  // odd
  EXPECT_EQ(hp41_preview_code_bytes("c0g0", out.data(), out.size()), 0u);
  EXPECT_EQ(hp41_preview_code_bytes(std::string(16362, '1').c_str(), out.data(), out.size()), 8181u);
  EXPECT_EQ(hp41_preview_code_bytes(std::string(16364, '1').c_str(), out.data(), out.size()), 0u);  // 8182 bytes
  // Three bytes do not fit in two, and the result is 0 rather than a partial count.
  EXPECT_EQ(hp41_preview_code_bytes("c0000d", out.data(), 2), 0u);  // no room
}

TEST(Hp41PreviewText, FormatReadsBack) {
  const uint8_t code[] = {0xC0, 0x00, 0x0D};
  char text[CARD_PREVIEW_TEXT_MAX + 1];
  ASSERT_TRUE(hp41_preview_text_format(CARD.c_str(), READER.c_str(), code, sizeof code, text, sizeof text));
  EXPECT_EQ(std::string(text), CARD + READER + "c0000d");
  EXPECT_FALSE(hp41_preview_text_format("short", READER.c_str(), code, sizeof code, text, sizeof text));
  // The text is 128 digest characters and 6 code digits, and the NUL needs one byte more.
  EXPECT_FALSE(hp41_preview_text_format(CARD.c_str(), READER.c_str(), code, sizeof code, text, 128 + 6));
}

TEST(Hp41ReaderContext, KeyFormula) {
  // identity 1, digest "ab": (1*31 + 97) = 128, 128*31 + 98 = 4066, *31 = 126046; + 26, * 8192, + 100.
  EXPECT_EQ(hp41_reader_context_value(1, "ab", 26, 100), 1032781924u);
  // One input changes at a time, and each change must give another value, or a stale context would
  // pass for the current one.
  uint64_t base = hp41_reader_context_value(0x1000, READER.c_str(), 26, 500);
  EXPECT_NE(base, hp41_reader_context_value(0x2000, READER.c_str(), 26, 500));
  EXPECT_NE(base, hp41_reader_context_value(0x1000, CARD.c_str(), 26, 500));
  EXPECT_NE(base, hp41_reader_context_value(0x1000, READER.c_str(), 27, 500));
  EXPECT_NE(base, hp41_reader_context_value(0x1000, READER.c_str(), 26, 493));
  // Wraps without trapping.
  EXPECT_EQ(hp41_reader_context_value(~0ull, "", 0, 0), (~0ull * 31u) * 8192u);
}

TEST(Hp41AuditedTranslations, ShippedEmpty) {
  EXPECT_EQ(hp41_audited_find(CARD.c_str()), nullptr);
  // A null digest is looked up without harm and finds nothing.
  EXPECT_EQ(hp41_audited_find(nullptr), nullptr);
  EXPECT_STREQ(hp41_shipped_reader_digest(), "");
}
