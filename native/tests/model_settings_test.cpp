// The per-model speed and skin variant values through the settings store.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "instance/testsupport/fake_settings_store.h"
#include "native/model_settings.h"
#include "native/tests/native_test_files.h"
#include "skins/catalog/skin_catalog.h"

namespace {

namespace fs = std::filesystem;

// A stored text counts only if it reads completely as one of the seven factors; otherwise the
// speed falls back to 1. The number is compared, not the spelling, so "2.0" loads as 2 and "0.250"
// as 0.25. A leading space, a trailing letter, hexadecimal or an unlisted number such as 3 gives
// 1.
TEST(ModelSpeed, StoredTexts) {
  fake_store_t store;
  // Declared after the store whose table it takes, so it is destroyed first; keep this order.
  store_scope_t scope(&store.table);
  struct row_t {
    const char* text;
    double factor;
  } rows[] = {
      {"0.25", 0.25}, {"0.5", 0.5}, {"1", 1},    {"2", 2},     {"4", 4},   {"8", 8},    {"0", 0},
      {"2.0", 2},     {"fast", 1},  {"3", 1},    {"2x", 1},    {"", 1},    {"0.3", 1},  {" 2", 1}, {"0x4", 1},
      {"16", 1},      {"-1", 1},    {"0.250", 0.25},
      // 30 characters fit the value (31 bytes with the terminator); 31 do not.
      {"000000000000000000000000000004", 4}, {"0000000000000000000000000000004", 1},
  };
  for (const row_t& r : rows) {
    // Writing straight into the store bypasses speed_save, which would refuse to produce most of
    // these texts.
    store.at(model_speed_key, "25") = r.text;
    EXPECT_EQ(speed_load("25"), r.factor) << '"' << r.text << '"';
  }
  EXPECT_EQ(speed_load("29c"), 1) << "no value";
  EXPECT_EQ(speed_load(""), 1);
}

// A refused save must leave the previous value alone: after 0.25 is stored, trying 3 and then 16
// still leaves "0.25".
TEST(ModelSpeed, SavesOnlyTheSevenFactors) {
  fake_store_t store;
  store_scope_t scope(&store.table);
  ASSERT_TRUE(speed_save("41cx", 4));
  EXPECT_EQ(store.at(model_speed_key, "41cx"), "4");
  EXPECT_EQ(speed_load("41cx"), 4) << "the next start runs at 4x";
  ASSERT_TRUE(speed_save("41cx", 0));
  EXPECT_EQ(store.at(model_speed_key, "41cx"), "0");
  ASSERT_TRUE(speed_save("41cx", 0.25));
  EXPECT_EQ(store.at(model_speed_key, "41cx"), "0.25");
  EXPECT_FALSE(speed_save("41cx", 3));
  EXPECT_FALSE(speed_save("41cx", 16));
  EXPECT_EQ(store.at(model_speed_key, "41cx"), "0.25");
  // Factor 1 is valid, so it is the empty model name that makes this save fail.
  EXPECT_FALSE(speed_save("", 1));
  EXPECT_EQ(speed_index(0.25), 0);
  EXPECT_EQ(speed_index(0), 6);
  // The match is exact, without rounding to the nearest factor, and -1 means not found.
  EXPECT_EQ(speed_index(0.2500001), -1);
}

// The zero fill makes the fields not set here predictable. The copies have no length check, so
// each argument must fit its array with the terminator.
skin_catalog_entry_t entry_at(const char* model, const char* kml, const char* pac = "", const char* variant = "") {
  skin_catalog_entry_t e;
  memset(&e, 0, sizeof e);
  strcpy(e.model, model);
  strcpy(e.kml_path, kml);
  strcpy(e.pac, pac);
  strcpy(e.variant, variant);
  return e;
}

// Without a pac, the name is the folder that holds the KML file, found with either separator, even
// mixed; a bare file name has no folder and gives "". With a pac, the folder is ignored and the
// name is built from the parts: "15c" + "-pac-" + "classic", then "-gold" if there is a variant.
TEST(ModelVariant, NameOfAnEntry) {
  struct row_t {
    skin_catalog_entry_t entry;
    const char* name;
  } rows[] = {
      {entry_at("41cx", "/p/faceplates/41cx-halfnut/41cx.kml"), "41cx-halfnut"},
      {entry_at("41cx", "C:\\p\\faceplates\\41cx-halfnut\\41cx.kml"), "41cx-halfnut"},
      {entry_at("41cx", "C:\\p/faceplates\\41cx-blue/41cx.kml"), "41cx-blue"},
      {entry_at("41cx", "41cx.kml"), ""},
      {entry_at("15c", "/p/pacs/classic/15c.kml", "classic"), "15c-pac-classic"},
      {entry_at("15c", "/p/pacs/classic/15c.kml", "classic", "gold"), "15c-pac-classic-gold"},
  };
  for (const row_t& r : rows) {
    char name[MODEL_VARIANT_NAME_MAX];
    model_variant_name_of(&r.entry, name, sizeof name);
    EXPECT_STREQ(name, r.name) << r.entry.kml_path;
  }
  std::string folder(120, 'f');
  skin_catalog_entry_t longer = entry_at("41cx", ("/p/" + folder + "/41cx.kml").c_str());
  char name[MODEL_VARIANT_NAME_MAX];
  model_variant_name_of(&longer, name, sizeof name);
  EXPECT_EQ(std::string(name), folder.substr(0, MODEL_VARIANT_NAME_MAX - 1)) << "cut to 95 characters";
}

// A catalog of the sample in its own folder and in a variant folder.
struct sample_variants_t {
  test_folder_t root{"vl-model-variant"};
  // Returns false if the build folder is unknown or a copy fails, and the test is then skipped
  // rather than failed.
  bool make() {
    std::string build = test_build_dir();
    if (build.empty()) return false;
    std::error_code ec;
    // Both folders get identical files, so only the folder name tells the two entries apart.
    for (const char* folder : {"sample", "sample-blue"}) {
      fs::path to = fs::path(root.path(folder));
      fs::copy(fs::path(test_path(build, "vantrel/faceplates/sample")), to, fs::copy_options::recursive, ec);
      if (ec) return false;
      fs::copy_file(fs::path(test_path(build, "vantrel/calculators/sample/sample.vcd")), to / "sample.vcd", ec);
      if (ec) return false;
    }
    skin_catalog_clear();
    skin_catalog_set_root(root.root.c_str());
    return skin_catalog_add_model("sample", "sample") && skin_catalog_add_model("sample-blue", "sample");
  }
  // This body runs before the member root is destroyed, so the catalog lets go of the folder
  // before it is deleted.
  ~sample_variants_t() {
    skin_catalog_clear();
    skin_catalog_set_root("");
  }
};

// A stored name gives an entry only if it is in the catalog, belongs to the model asked for and is
// not that model's own folder. Anything else gives null.
TEST(ModelVariant, LoadsOnlyAnotherFolderOfTheSameModel) {
  sample_variants_t sample;
  if (!sample.make()) GTEST_SKIP() << "the sample is not built";
  fake_store_t store;
  store_scope_t scope(&store.table);
  EXPECT_EQ(model_variant_load("sample"), nullptr) << "no value";
  ASSERT_TRUE(model_variant_save("sample", "sample-blue"));
  const skin_catalog_entry_t* e = model_variant_load("sample");
  ASSERT_NE(e, nullptr);
  EXPECT_NE(std::string(e->kml_path).find("sample-blue"), std::string::npos);
  // Set directly in the store, to test what loading does with the name whatever saving would
  // accept.
  store.at(model_variant_key, "sample") = "sample";
  EXPECT_EQ(model_variant_load("sample"), nullptr) << "the model's own folder";
  store.at(model_variant_key, "sample") = "gone";
  EXPECT_EQ(model_variant_load("sample"), nullptr) << "a vanished entry";
  store.at(model_variant_key, "other") = "sample-blue";
  EXPECT_EQ(model_variant_load("other"), nullptr) << "an entry of another model";
  // Saving an empty name removes the key instead of storing an empty text.
  ASSERT_TRUE(model_variant_save("sample", ""));
  EXPECT_FALSE(store.has(model_variant_key, "sample"));
}

}  // namespace
