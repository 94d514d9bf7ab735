// Under Wine, a FIFO of the host's file system (made by the script that runs
// this case, scripts/tests/wine_fifo_test.sh, which names it in
// VL_WINE_FIFO) is refused at once by the file helpers and by the
// definition reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include "core/calcdef/calcdef.h"
#include "core/util/file_read.h"

namespace {

TEST(WineFifoRefusal, AHostFifoIsRefusedAtOnce) {
  const char* fifo = std::getenv("VL_WINE_FIFO");
  if (!fifo || !*fifo) GTEST_SKIP() << "run by scripts/tests/wine_fifo_test.sh";
  std::string path = fifo;
  auto done = std::async(std::launch::async, [&] {
    char* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(file_read_all(path.c_str(), 16, &data, &size), FILE_READ_CANNOT_OPEN);
    EXPECT_FALSE(file_readable(path.c_str()));
    calcdef_t* def = calcdef_load(nullptr, path.c_str());
    EXPECT_EQ(def, nullptr);
    EXPECT_EQ(std::string(calcdef_last_error()), "cannot open VCD file: " + path);
    calcdef_free(def);
  });
  EXPECT_EQ(done.wait_for(std::chrono::seconds(1)), std::future_status::ready);
}

}  // namespace
