// The main of every test program: GoogleTest's, with a watchdog. A test that
// waits for an event that never comes would run until CTest ends the whole
// program, and CTest's report does not say which test it was. With
// VL_TEST_LIMIT set (the entry's CTest limit in seconds; see
// cmake/test_limits.cmake) the watchdog stops the program a little before
// that limit and names the test that is running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex running_lock;
std::string running = "no test yet";

class running_test_t : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    std::lock_guard<std::mutex> hold(running_lock);
    running = std::string(info.test_suite_name()) + "." + info.name();
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    std::lock_guard<std::mutex> hold(running_lock);
    running = std::string("no test (the last one was ") + info.test_suite_name() + "." + info.name() + ")";
  }
};

[[noreturn]] void watch(double limit) {
  // A tenth of the limit is left for the report and for the program's end.
  const double seconds = limit * 0.9;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::lock_guard<std::mutex> hold(running_lock);
  std::fflush(stdout);
  std::fprintf(stderr, "test watchdog: %s has not ended after %.0f s (the program's limit is %.0f s); stopped\n",
               running.c_str(), seconds, limit);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new running_test_t);
  const char* limit = std::getenv("VL_TEST_LIMIT");
  const double seconds = limit ? std::strtod(limit, nullptr) : 0.0;
  if (seconds > 0) {
    // Death tests fork; with the watchdog's thread running, only the style
    // that starts the program afresh is safe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::thread(watch, seconds).detach();
  }
  return RUN_ALL_TESTS();
}
