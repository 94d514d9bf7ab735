// Card collections: the manifest's rules, the models.json reader, the names
// and order of cards, their pairs and programs, and the discovery of the
// cards folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/magcard_file.h"
#include "peripherals/cards/models_json.h"

namespace fs = std::filesystem;

namespace {

// Builds manifest texts in memory, hands them to the collection loader and checks what is refused,
// which fields come out, and how cards are labelled, ordered and paired. The helpers nest:
// card_xml makes one card, manifest wraps cards in a library, load parses the text, and loads
// reduces the result to yes or no. Two tests write files under the temp folder, with the process
// id in the folder name so that parallel runs don't meet. The discovery test relies on a
// process-wide library that is filled once, so an earlier discovery in the same process would
// break it.
std::string card_xml(const std::string& pac, const std::string& id, const std::string& extra = "",
                     const std::string& attrs = "") {
  // attrs is pasted right behind the tag name, so it must begin with a blank, as in "
  // kind=\"hp67-xml\"". extra lands after the five usual elements, which lets a row add a second
  // title or a child the reader doesn't know.
  return "<card" + attrs + "><pac>" + pac + "</pac><id>" + id + "</id><title>T</title><file>" + id +
         ".xml</file><provenance>P</provenance>" + extra + "</card>";
}

// head goes before the root element, the one place for a DOCTYPE. Only pacs p and q are declared,
// and q has no name, so a card in pac r is refused while one in q loads.
std::string manifest(const std::string& cards, const std::string& head = "") {
  return head + "<library version=\"1\"><pac id=\"p\" name=\"HP-67/97 Standard Pac\"/><pac id=\"q\"/>" +
         "<source>anything</source>" + cards + "</library>";
}

// The path is not opened, since the text comes from memory; its folder part becomes the prefix of
// the collection. The result is null for a refused manifest, otherwise the caller has to free it
// with card_collection_free.
card_collection_t* load(const std::string& text) {
  return card_collection_load_memory(text.data(), text.size(), "/lib/coll/manifest.xml");
}

// A card whose title element holds the given content.
std::string titled(const std::string& content) {
  // The search finds the start of "<title>T" and the 7 steps over the tag, so just the one letter
  // T is replaced. The content goes in raw, which is how rows put a comment or CDATA inside the
  // title.
  std::string card = card_xml("p", "a");
  return card.replace(card.find("<title>T") + 7, 1, content);
}

bool loads(const std::string& text) {
  // The free runs before the result is looked at, so it gets null for each refused manifest and
  // has to accept it. Afterwards c is only compared with null and not followed.
  card_collection_t* c = load(text);
  card_collection_free(c);
  return c != nullptr;
}

}  // namespace

// One broken rule refuses the whole manifest, not just the card that breaks it. Limits come as
// pairs, the last good value and the first bad one: 100 and 101 steps for an HP-65 card, 224 and
// 225 for an HP-67 card, 79 and 80 bytes for a title.
TEST(CardManifest, RulesRefuseTheWholeFile) {
  struct row_t {
    const char* name;
    std::string text;
    bool accepted;
  } rows[] = {
      {"a plain card", manifest(card_xml("p", "a")), true},
      {"a DOCTYPE", manifest(card_xml("p", "a"), "<!DOCTYPE library>"), false},
      {"version 2", "<library version=\"2\"><pac id=\"p\"/></library>", false},
      {"another root", "<cards version=\"1\"><pac id=\"p\"/></cards>", false},
      {"a second title", manifest(card_xml("p", "a", "<title>U</title>")), false},
      {"label key F", manifest(card_xml("p", "a", "<label key=\"F\">x</label>")), false},
      {"label key E", manifest(card_xml("p", "a", "<label key=\"E\">x</label>")), true},
      {"two labels of one key", manifest(card_xml("p", "a", "<label key=\"A\">x</label><label key=\"A\">y</label>")), false},
      {"steps 100 on an HP-65 card", manifest(card_xml("p", "a", "<steps>100</steps>")), true},
      {"steps 101 on an HP-65 card", manifest(card_xml("p", "a", "<steps>101</steps>")), false},
      {"steps 224 on an HP-67 card", manifest(card_xml("p", "a", "<steps>224</steps>", " kind=\"hp67-xml\"")), true},
      {"steps 225 on an HP-67 card", manifest(card_xml("p", "a", "<steps>225</steps>", " kind=\"hp67-xml\"")), false},
      {"steps with a sign", manifest(card_xml("p", "a", "<steps>+1</steps>")), false},
      {"file a/b", manifest("<card><pac>p</pac><id>a</id><title>T</title><file>a/b</file><provenance>P</provenance></card>"),
       false},
      {"file ..", manifest("<card><pac>p</pac><id>a</id><title>T</title><file>..</file><provenance>P</provenance></card>"),
       false},
      {"an undeclared pac", manifest(card_xml("r", "a")), false},
      {"same id in two pacs", manifest(card_xml("p", "a") + card_xml("q", "a")), true},
      {"same pac and id twice", manifest(card_xml("p", "a") + card_xml("p", "a")), false},
      {"an unknown card child", manifest(card_xml("p", "a", "<note>x</note>")), false},
      {"an unknown root child", manifest(card_xml("p", "a") + "<paper/>"), false},
      {"an unknown kind", manifest(card_xml("p", "a", "", " kind=\"hp41\"")), false},
      {"angle rad on an HP-65 card", manifest(card_xml("p", "a", "", " angle=\"rad\" start=\"resume\"")), true},
      {"angle rad on an HP-67 card", manifest(card_xml("p", "a", "", " kind=\"hp67-xml\" angle=\"rad\"")), false},
      {"angle deg", manifest(card_xml("p", "a", "", " angle=\"deg\"")), false},
      {"a title of 79 bytes", manifest(titled(std::string(79, 't'))), true},
      {"a title of 80 bytes", manifest(titled(std::string(80, 't'))), false},
      {"a comment in a title", manifest(titled("T<!-- c -->")), false},
      {"CDATA in a title", manifest(titled("<![CDATA[T]]>")), true},
      {"no cards, a pac", "<library version=\"1\"><pac id=\"p\"/></library>", true},
      {"no cards, no pac", "<library version=\"1\"/>", false},
      {"no cards, an empty pac id", "<library version=\"1\"><pac id=\"\"/></library>", false},
  };
  for (const row_t& r : rows) EXPECT_EQ(loads(r.text), r.accepted) << r.name;

  // The ids c0, c1 and so on all differ, so the rule against the same pac and id twice can't be
  // what refuses the text. A full collection loads, and one more card makes the load fail instead
  // of being cut off.
  std::string many;
  for (int i = 0; i < CARD_COLLECTION_CARDS_MAX; i++) many += card_xml("p", std::string("c").append(std::to_string(i)));
  EXPECT_TRUE(loads(manifest(many)));
  EXPECT_FALSE(loads(manifest(many + card_xml("p", "last"))));
}

TEST(CardManifest, EntriesCarryTheirFieldsAndPath) {
  // The card names only pac p; the loader copies the pac's full name from its declaration into the
  // entry.
  card_collection_t* c = load(manifest(
      card_xml("p", "a-1", "<name>Alpha</name><label key=\"B\">x\ny</label><steps>12</steps>", " kind=\"hp67-xml\"")));
  ASSERT_NE(c, nullptr);
  const card_library_entry_t* e = card_collection_entry(c, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, CARD_KIND_HP67);
  EXPECT_STREQ(e->pac_name, "HP-67/97 Standard Pac");
  // The name element is shown in preference to the id a-1 and the title T, which are both present
  // here.
  EXPECT_STREQ(card_display_name(e), "Alpha");
  // Keys A to E index the labels from 0, so key B is labels[1]. The line break inside the label is
  // kept.
  EXPECT_STREQ(e->labels[1], "x\ny");
  EXPECT_EQ(e->steps, 12u);
  // The prefix is the manifest path up to and including its last slash, so a file name can be
  // appended to it directly.
  EXPECT_STREQ(c->prefix, "/lib/coll/");
  EXPECT_EQ(card_collection_entry(c, 1), nullptr);
  char path[CARD_PATH_MAX];
  EXPECT_FALSE(card_entry_path(c, 0, path, sizeof path));  // the file does not exist
  card_collection_free(c);
}

// The count is the number of ids stored: 0 when the list is absent, -1 when the text is malformed
// before the list ends. Reading stops at the closing bracket of collections, so faults after it
// don't matter. An id with an escape reads as empty and is skipped, which is why that row has two
// elements but a count of 1.
TEST(ModelsJson, ListsTheIdsOfTheCollections) {
  struct row_t {
    const char* name;
    const char* text;
    int count;
    const char* first;
  } rows[] = {
      {"a bracket inside a string", R"({"card_pacs": {"skip": [{"x": "]"}], "collections": [{"id": "games67"}]}})", 1,
       "games67"},
      {"a missing comma", R"({"card_pacs": {"collections": [{"id": "a"} {"id": "b"}]}})", -1, nullptr},
      {"other members skipped", R"({"v": 1, "o": {"a": [1, {"b": "}"}]}, "card_pacs": {"n": true, "collections": [{"x": 2, "id": "a"}, {"id": "b"}]}})",
       2, "a"},
      {"an escaped id reads as empty", R"({"card_pacs": {"collections": [{"id": "a\\b"}, {"id": "c"}]}})", 1, "c"},
      {"an element that is not an object", R"({"card_pacs": {"collections": ["a"]}})", -1, nullptr},
      {"no collections", R"({"card_pacs": {"other": []}})", 0, nullptr},
      {"no card_pacs", R"({"x": 1})", 0, nullptr},
      {"the end inside the array", R"({"card_pacs": {"collections": [{"id": "a"})", -1, nullptr},
      {"the text after the array is not read", R"({"card_pacs": {"collections": [{"id": "a"}]} garbage)", 1, "a"},
      {"not an object", R"([1])", -1, nullptr},
      {"an empty object", R"({})", 0, nullptr},
  };
  for (const row_t& r : rows) {
    char names[4][JSON_NAME_MAX];
    int n = card_pacs_read_ids(r.text, strlen(r.text), names, 4);
    EXPECT_EQ(n, r.count) << r.name;
    if (r.first && n > 0) {
      EXPECT_STREQ(names[0], r.first) << r.name;
    }
  }
  // An id of 64 bytes is left out, not shortened, because a cut name could match the wrong folder.
  // The 63-byte id behind it therefore comes back as the first and only name.
  std::string id63(63, 'i'), id64(64, 'i');
  std::string text = "{\"card_pacs\": {\"collections\": [{\"id\": \"" + id64 + "\"}, {\"id\": \"" + id63 + "\"}]}}";
  char names[4][JSON_NAME_MAX];
  ASSERT_EQ(card_pacs_read_ids(text.data(), text.size(), names, 4), 1);
  EXPECT_EQ(names[0], id63);
}

TEST(CardNames, NaturalOrderAndThePacColumn) {
  // Runs of digits compare as numbers, so 9 comes before 10 although the character 9 is greater
  // than 1.
  EXPECT_LT(natural_compare("card9", "card10"), 0);
  // Leading zeros don't count, so a result of 0 doesn't mean that the two texts are identical.
  EXPECT_EQ(natural_compare("a007", "a7"), 0);
  // Letters compare by their character codes without folding case: B is 0x42 and a is 0x61.
  EXPECT_LT(natural_compare("B", "a"), 0);
  EXPECT_LT(natural_compare("ab", "abc"), 0);
  EXPECT_GT(natural_compare("a10", "a9"), 0);
  EXPECT_EQ(natural_compare("x00", "x0"), 0);

  card_library_entry_t e{};
  e.kind = CARD_KIND_HP67;
  strcpy(e.pac, "std");
  strcpy(e.pac_name, "HP-67/97 Standard Pac");
  char text[CARD_PAC_LABEL_MAX];
  // The machine part of a pac name is dropped where it tells the user nothing. For an HP-67 card
  // that is on model 67 or with no model given; on a 65 the full name stays.
  struct row_t {
    const char* model;
    const char* label;
  } rows[] = {{"67", "Standard Pac"}, {"65", "HP-67/97 Standard Pac"}, {nullptr, "Standard Pac"}};
  for (const row_t& r : rows) {
    ASSERT_TRUE(card_entry_pac_label(&e, r.model, text, sizeof text));
    EXPECT_STREQ(text, r.label) << (r.model ? r.model : "no model");
  }
  // The long series name shrinks to "UL: ". This pac name carries no machine, so on a 65 the label
  // gets "HP-67/97 " put in front, taken from the kind of the card.
  strcpy(e.pac_name, "Users' Library Solutions: Finance");
  ASSERT_TRUE(card_entry_pac_label(&e, "97", text, sizeof text));
  EXPECT_STREQ(text, "UL: Finance");
  ASSERT_TRUE(card_entry_pac_label(&e, "65", text, sizeof text));
  EXPECT_STREQ(text, "HP-67/97 UL: Finance");
  // Without a model only the "HP-67/97 " prefix was dropped above; a name that begins with "HP-97
  // " stays whole.
  strcpy(e.pac_name, "HP-97 Games");
  ASSERT_TRUE(card_entry_pac_label(&e, nullptr, text, sizeof text));
  EXPECT_STREQ(text, "HP-97 Games");
  // With an empty pac name the label falls back to the pac id, here std.
  e.pac_name[0] = 0;
  ASSERT_TRUE(card_entry_pac_label(&e, "67", text, sizeof text));
  EXPECT_STREQ(text, "std");
  // The pac name is still empty and the kind unchanged, so the new id alone makes the difference:
  // no label at all on a 67, and "HP-97 " before the id on a 65. Callers must check the result
  // before they use the text.
  strcpy(e.pac, "standard-hp97-revc");
  EXPECT_FALSE(card_entry_pac_label(&e, "67", text, sizeof text));
  ASSERT_TRUE(card_entry_pac_label(&e, "65", text, sizeof text));
  EXPECT_STREQ(text, "HP-97 standard-hp97-revc");
}

TEST(CardNames, PairsAndProgramsOfACollection) {
  // The checks below use positions in this list: prog 0, prog-2 1, x 2, x-0 3, duo-3 4, duo-4 5,
  // duo-1 6 and solo-3 7. The function returns the partner's index, while side receives the side
  // of the card asked about.
  card_collection_t* c = load(manifest(card_xml("p", "prog") + card_xml("p", "prog-2") + card_xml("p", "x") +
                                       card_xml("p", "x-0") + card_xml("p", "duo-3") + card_xml("p", "duo-4") + card_xml("p", "duo-1") +
                                       card_xml("p", "solo-3")));
  ASSERT_NE(c, nullptr);
  int side = 0;
  EXPECT_EQ(card_side_partner(c, 1, &side), 0);  // prog-2 pairs with prog
  EXPECT_EQ(side, 2);
  EXPECT_EQ(card_side_partner(c, 0, &side), 1);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(card_side_partner(c, 3, &side), -1);  // x-0
  // Since duo-1 exists, the numbers count as sides: odd ones are first sides and even ones second
  // sides. So duo-3 pairs with duo-4 and not with duo-1.
  EXPECT_EQ(card_side_partner(c, 4, &side), 5);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(card_side_partner(c, 5, &side), 4);
  EXPECT_EQ(side, 2);
  EXPECT_EQ(card_side_partner(c, 7, &side), -1);  // solo-3: no solo or solo-1, so it is a name of its own
  card_collection_free(c);

  // The stem drops a dash or underscore and the number behind it. The name "-1" has nothing before
  // the dash, so its whole length of 2 is kept.
  EXPECT_EQ(card_name_stem_length("ab-2"), 2u);
  EXPECT_EQ(card_name_stem_length("a_1"), 1u);
  EXPECT_EQ(card_name_stem_length("-1"), 2u);
  // For an HP-67 card "MA12A1-2" loses the side "-2" and then "A1", which leaves MA12. An HP-65
  // card loses only the last digit, which leaves MA12A.
  EXPECT_EQ(card_program_stem("std", "MA12A1-2", CARD_KIND_HP67), 4u);
  EXPECT_EQ(card_program_stem("std", "MA12A1", CARD_KIND_HP65), 5u);
  // The pac matters too: the b of loan3b is dropped in pac ul-fin but belongs to the name in std.
  EXPECT_EQ(card_program_stem("ul-fin", "loan3b", CARD_KIND_HP67), 5u);
  EXPECT_EQ(card_program_stem("std", "loan3b", CARD_KIND_HP67), 6u);
  card_info_t slot{};
  card_library_entry_t e{};
  strcpy(slot.pac, "std");
  strcpy(e.pac, "std");
  e.kind = CARD_KIND_HP67;
  strcpy(slot.name, "MA12A1");
  strcpy(e.id, "MA12B2");
  EXPECT_FALSE(card_same_program(&slot, &e));  // no id in the slot
  // MA12A1 and MA12B2 share the stem MA12, so they are one program. MA13A2 below has the stem MA13
  // and is another.
  strcpy(slot.id, "MA12A1");
  EXPECT_TRUE(card_same_program(&slot, &e));
  strcpy(e.id, "MA13A2");
  EXPECT_FALSE(card_same_program(&slot, &e));
}

TEST(CardNames, TheOtherSideOfAProgramIsReadFromItsFile) {
  std::string dir = (fs::temp_directory_path() / ("vl-card-sides-" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  card_image_t side1{}, side2{};
  side1.words[0] = 0x3000000;
  side2.words[0] = 0x4000000;
  // Only the second image has 0x22 in this word, so finding it later proves that the track was
  // read from m-2.xml.
  side2.words[1] = 0x22;
  ASSERT_TRUE(magcard_write_image((dir + "/m-1.xml").c_str(), &side1));
  ASSERT_TRUE(magcard_write_image((dir + "/m-2.xml").c_str(), &side2));
  std::string text = manifest(card_xml("p", "m-1", "", " kind=\"hp67-xml\"") + card_xml("p", "m-2", "", " kind=\"hp67-xml\""));
  // The manifest itself is never written. Its path lies in the folder of the two images, so the
  // prefix leads the lookup to the real files.
  card_collection_t* c = card_collection_load_memory(text.data(), text.size(), (dir + "/manifest.xml").c_str());
  ASSERT_NE(c, nullptr);
  card_image_t track{};
  ASSERT_TRUE(card_find_program_side(c, 0, 2, &track));
  EXPECT_EQ(track.words[1], 0x22u);
  EXPECT_FALSE(card_find_program_side(c, 1, 2, &track));  // only itself holds side 2
  ASSERT_TRUE(card_find_program_side(c, 1, 1, &track));
  EXPECT_EQ(track.words[0], 0x3000000u);
  card_collection_free(c);
  fs::remove_all(dir);
}

TEST(CardLibrary, DiscoveryListsListedFoldersFirstAndNamesWhatItLeftOut) {
  std::string root = (fs::temp_directory_path() / ("vl-card-library-" + std::to_string(getpid()))).string();
  // Process ids get reused, and a folder left by an earlier run would change both the count and
  // the message.
  fs::remove_all(root);
  auto folder = [&](const std::string& name, const std::string& text) {
    fs::create_directories(root + "/cards/" + name);
    // The stream is a temporary that closes at the end of the statement, so the manifest is
    // complete on disk before discovery reads it.
    std::ofstream(root + "/cards/" + name + "/manifest.xml") << text;
  };
  // These folders alone fill the limit of 128, from c000 to c127. Three digits keep their order
  // the same by character and by number.
  for (int i = 0; i < CARD_LIBRARY_COLLECTIONS_MAX; i++) {
    char name[16];
    snprintf(name, sizeof name, "c%03d", i);
    folder(name, manifest(card_xml("p", "a")));
  }
  folder("Listed", manifest(card_xml("p", "b")));
  // A library without any pac is refused, so this folder is reported and takes no place in the
  // count.
  folder("broken", "<library version=\"1\"/>");
  fs::create_directories(root + "/cards/empty");  // no manifest: not a collection
  // The id is in lower case and the folder is called Listed, so the match must ignore case.
  std::ofstream(root + "/models.json") << R"({"card_pacs": {"collections": [{"id": "listed"}]}})";

  // Listed comes first and takes one of the 128 places, so c000 to c126 fill the rest and c127 is
  // left over.
  card_library_discover(root.c_str());
  ASSERT_EQ(card_library_count(), CARD_LIBRARY_COLLECTIONS_MAX);
  EXPECT_TRUE(card_library_listed(0));
  EXPECT_NE(std::string(card_library_path(0)).find("/cards/Listed/manifest.xml"), std::string::npos);
  EXPECT_FALSE(card_library_listed(1));
  EXPECT_NE(std::string(card_library_path(1)).find("/c000/"), std::string::npos);
  EXPECT_STREQ(card_library_message(),
               "Not loaded from the cards folder: broken (manifest.xml can't be read); c127 (over the limit of 128 "
               "collections or 8192 cards)");
  // Filled once: a second discovery changes nothing.
  folder("later", manifest(card_xml("p", "c")));
  card_library_discover(root.c_str());
  EXPECT_EQ(card_library_count(), CARD_LIBRARY_COLLECTIONS_MAX);
  fs::remove_all(root);
}
