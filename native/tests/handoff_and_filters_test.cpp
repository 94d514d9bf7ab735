// The single-instance hand-off's checks and decisions, and the file
// dialogs' filters with their default extensions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "native/file_filter.h"
#include "native/single_instance.h"

namespace {

// Checks the decisions behind two separate features as plain functions, with no second process and
// no dialog. For the hand-off, these are whether received bytes form a usable text, whether a path
// names a document that opens, and what a starting program does about one already running. For the
// file dialogs, they are the default extension taken from a filter's description and the string
// list built from the same filter ids.
TEST(Handoff, ReceivedTextChecks) {
  // The limit of 4096 bytes includes the NUL, so the longest text has 4095 characters. The
  // 4097-byte text below also ends properly and fails on its length alone.
  std::string big(4096, 'a');
  big[4095] = 0;
  struct row_t {
    const char* what;
    const char* data;
    size_t count;
    bool valid;
  } rows[] = {
      {"model", "41cx", 5, true},        {"one byte", "", 1, false},
      {"two bytes", "a", 2, true},       {"no NUL at the end", "41cx", 4, false},
      {"inner NUL", "41\0cx", 6, false}, {"4096 bytes", big.c_str(), 4096, true},
      {"none", nullptr, 5, false},
  };
  for (const row_t& r : rows) EXPECT_EQ(handoff_text_valid(r.data, r.count), r.valid) << r.what;
  std::string over(4097, 'a');
  over[4096] = 0;
  EXPECT_FALSE(handoff_text_valid(over.c_str(), 4097));
  EXPECT_EQ(HANDOFF_TAG_QUERY_MODEL, 0x564C4D51u);  // 'V' 'L' 'M' 'Q'
  EXPECT_EQ(HANDOFF_TAG_OPEN, 0x564C4F50u);
}

TEST(Handoff, DocumentKinds) {
  struct row_t {
    // Only the ending of the last path component counts, in upper or lower case: a folder named
    // a.kml does not make x a document, and "kml" without a dot has no extension.
    const char* path;
    bool opens;
  } rows[] = {{"C:\\a\\41cx.kml", true},
              {"C:\\a\\x.LOD", true},
              {"C:\\a\\x.Kml", true},
              {"C:\\a\\x.txt", false},
              {"C:\\a.kml\\x", false},
              {"kml", false},
              {"", false},
              {"x.kmlx", false}};
  for (const row_t& r : rows) EXPECT_EQ(handoff_document_kind(r.path), r.opens) << r.path;
  EXPECT_FALSE(handoff_document_kind(nullptr));
}

TEST(Handoff, WhatASecondStartDoes) {
  struct row_t {
    const char* what;
    // In order: the mutex could not be made, it already existed, single instance is on, the
    // running window is a peer, a document was given, and the running calculator matches. A
    // missing mutex matters only with single instance on. With it off, a second start gives way
    // only to a matching calculator.
    handoff_situation_t s;
    handoff_action_t action;
  } rows[] = {
      {"first start", {false, false, true, false, true, false}, HANDOFF_GO_ON},
      {"no mutex, single instance on", {true, false, true, true, true, false}, HANDOFF_CANNOT_ENFORCE},
      {"no mutex, single instance off", {true, false, false, false, false, true}, HANDOFF_GO_ON},
      {"second start without document", {false, true, true, true, false, false}, HANDOFF_FORWARD_AND_END},
      {"second start with document", {false, true, true, true, true, false}, HANDOFF_SEND_DOCUMENT},
      {"running window of another program", {false, true, true, false, true, false}, HANDOFF_NOT_A_PEER},
      {"per calculator match", {false, true, false, true, true, true}, HANDOFF_FORWARD_AND_END},
      {"per calculator, other model", {false, true, false, true, true, false}, HANDOFF_GO_ON},
  };
  for (const row_t& r : rows) EXPECT_EQ(handoff_decide(&r.s), r.action) << r.what;
  EXPECT_NE(strstr(handoff_text_no_acknowledgement, "File > Open Calculator"), nullptr);
}

TEST(FileFilter, DefaultExtensionIsTheLastListedMatch) {
  // The extension is read from the description text. FILTER_CARD_OPEN lists *.xml and then *.*,
  // yet gives "xml", so the catch-all pattern does not count as a match.
  struct row_t {
    file_filter_id_t id;
    const char* ext;
  } rows[] = {{FILTER_STATE, "vst"},
              {FILTER_CARD_OPEN, "xml"},
              {FILTER_HP65_CARD_OPEN, "dat"},
              {FILTER_CALCULATOR_OR_CONFIG, ""},
              {FILTER_MODULE, ""},
              {FILTER_HP75_FILES, "dat"},
              {FILTER_PAPER_IMAGE, "png"},
              {FILTER_TEXT, "txt"},
              {FILTER_DM41_OPEN, "d41"},
              {FILTER_V41, "lod"},
              {FILTER_HP65_CARD_SAVE, "prog"},
              {FILTER_SKIN, ""}};
  for (const row_t& r : rows) EXPECT_STREQ(file_filter_default_extension(file_filter_description(r.id)), r.ext) << r.id;
}

TEST(FileFilter, PairsEndWithAnEmptyString) {
  char buf[256];
  size_t n = file_filter_build(FILTER_CARD_OPEN, buf, sizeof buf);
  // The written \0 ends the last pattern and the literal's own NUL ends the list, the double NUL
  // that Windows file dialogs need. sizeof counts both.
  const char want[] = "Magnetic card (*.xml)\0*.xml\0All files\0*.*\0";
  ASSERT_EQ(n, sizeof want);
  EXPECT_EQ(memcmp(buf, want, n), 0);
  EXPECT_EQ(file_filter_build(FILTER_CARD_OPEN, buf, sizeof want), sizeof want);
  // One byte short gives 0 rather than a list cut off before its final NUL. FILTER_COUNT is no
  // filter and gives 0 as well.
  EXPECT_EQ(file_filter_build(FILTER_CARD_OPEN, buf, sizeof want - 1), 0u);
  EXPECT_EQ(file_filter_build(FILTER_COUNT, buf, sizeof buf), 0u);
}

}  // namespace
