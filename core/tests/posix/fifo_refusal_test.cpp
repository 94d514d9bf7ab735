// The core's readers given a FIFO, a folder or a device: each refuses it at
// once, as it refuses a file it cannot open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/calcdef/calcdef.h"
#include "core/calcdef/rom_listing.h"
#include "core/calcdef/variant.h"
#include "core/capricorn/hp75_roms.h"
#include "core/state/state_reader.h"
#include "core/testsupport/posix/fifo_fixture.h"
#include "core/util/file_read.h"
#include "core/util/platform_file.h"

namespace {

// Opening a FIFO for reading normally blocks until a writer appears, so every case runs under a
// time limit: a helper that waits fails the test. The plain file is the control, showing that the
// helpers do not simply refuse everything.
TEST(FifoRefusal, FileHelpersRefuseWhatIsNotAPlainFile) {
  fifo_fixture_t fx;
  std::string fifo = fx.fifo();
  ASSERT_TRUE(fx.made());
  std::string plain = fx.folder() + "/plain.bin";
  std::ofstream(plain, std::ios::binary) << "abc";
  struct {
    const char* what;
    std::string path;
    bool plain;
  } cases[] = {{"FIFO", fifo, false},
               {"folder", fx.folder(), false},
               {"character device", "/dev/null", false},
               {"plain file", plain, true},
               {"plain file, '\\' separators", fx.folder() + "\\plain.bin", true}};
  for (const auto& c : cases) {
    bool in_time = fx.returns_within_a_second([&] {
      char* data = nullptr;
      size_t size = 0;
      // The limit of 16 is well above the file's 3 bytes, so a refusal comes from the kind of file
      // and not from its size.
      file_read_status_t st = file_read_all(c.path.c_str(), 16, &data, &size);
      EXPECT_EQ(st, c.plain ? FILE_READ_OK : FILE_READ_CANNOT_OPEN) << c.what;
      EXPECT_EQ(size, c.plain ? 3u : 0u) << c.what;
      // Refused cases may leave data null, which free accepts.
      std::free(data);
      EXPECT_EQ(file_readable(c.path.c_str()), c.plain) << c.what;
      FILE* f = platform_file_open_read(c.path.c_str());
      EXPECT_EQ(f != nullptr, c.plain) << c.what;
      if (f) {
        EXPECT_EQ(std::fgetc(f), 'a') << c.what;  // the stream blocks again as usual
        std::fclose(f);
      }
    });
    EXPECT_TRUE(in_time) << c.what;
  }
  EXPECT_FALSE(file_readable(nullptr));
}

// The definition loader must report a FIFO with its ordinary message for a file it cannot open,
// path included.
TEST(FifoRefusal, DefinitionGivesTheCannotOpenMessage) {
  fifo_fixture_t fx;
  std::string fifo = fx.fifo("41c.vcd");
  ASSERT_TRUE(fx.made());
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    calcdef_t* def = calcdef_load(nullptr, fifo.c_str());
    EXPECT_EQ(def, nullptr);
    EXPECT_EQ(std::string(calcdef_last_error()), "cannot open VCD file: " + fifo);
    calcdef_free(def);
  }));
}

TEST(FifoRefusal, StateFileCannotBeRead) {
  fifo_fixture_t fx;
  std::string fifo = fx.fifo("saved.vst");
  ASSERT_TRUE(fx.made());
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    state_read_result_t result;
    EXPECT_FALSE(state_read(nullptr, fifo.c_str(), "41c", nullptr, &result));
    EXPECT_STREQ(result.message, "The state file cannot be read.");
    // The result is released after a failed read as well, once its message has been compared.
    state_read_result_free(&result);
  }));
}

// A variant's definition, the state file a variant is read from, a listing
// and the HP-75 system ROM: a FIFO in their place counts as absent.
TEST(FifoRefusal, VariantsListingsAndHp75RomsTreatAFifoAsAbsent) {
  fifo_fixture_t fx;
  // A real file, so the variant scan has one definition to find next to the FIFO named 15c-ce.vcd.
  std::string definition = fx.folder() + "/15c.vcd";
  std::ofstream(definition) << "<calcdef/>";
  fx.fifo("15c-ce.vcd");
  std::string state = fx.fifo("saved.vst");
  std::string listing = fx.fifo("15c.lst");
  std::string rom = fx.fifo("SYSROM_D.BIN");
  ASSERT_TRUE(fx.made());
  // No such file is written; the path only places the search in the folder where SYSROM_D.BIN is a
  // FIFO.
  std::string hp75_definition = fx.folder() + "/75c.vcd";
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    int indices[8] = {};
    // The count covers the real file alone, and the index stored for it is 0.
    EXPECT_EQ(variant_available_of_path(definition.c_str(), indices), 1);  // 15c itself, not 15c-ce
    EXPECT_EQ(indices[0], 0);
    char buffer[4096];
    EXPECT_FALSE(variant_of_state_file_of_path(definition.c_str(), state.c_str(), buffer, sizeof buffer));
    EXPECT_FALSE(sim_check_listing(nullptr, listing.c_str()));
    char folder[4096];
    // A value inherited from the environment could point the search at another folder and change
    // the outcome.
    unsetenv("VL_HP75_ROMS");
    EXPECT_FALSE(hp75_find_rom_folder(hp75_definition.c_str(), folder, sizeof folder));
  }));
}

}  // namespace
