// A settings file that is a FIFO reads as a bad one, at once: the defaults
// are used and the file is left alone.
#include <gtest/gtest.h>

#include <string>

#include "core/testsupport/posix/fifo_fixture.h"
#include "native/settings.h"

namespace {

TEST(SettingsFifoRefusal, AFifoIsABadSettingsFile) {
  fifo_fixture_t fx;
  std::string fifo = fx.fifo("settings.bin");
  ASSERT_TRUE(fx.made());
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    settings_t read = settings_defaults();
    EXPECT_EQ(settings_read_file(fifo.c_str(), &read), SETTINGS_FILE_BAD);
  }));
}

}  // namespace
