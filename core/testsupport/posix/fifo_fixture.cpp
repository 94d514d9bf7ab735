/*
 * Keeps a temporary folder and the paths of the FIFOs created in it. The list of paths lets a
 * repeated name return its existing FIFO, and lets the timing check free a reader that hangs.
 */
#include "core/testsupport/posix/fifo_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

fifo_fixture_t::fifo_fixture_t() {
  char pattern[] = "/tmp/vl-fifo-XXXXXX";
  if (mkdtemp(pattern)) {
    folder_ = pattern;
    made_ = true;
  }
}

fifo_fixture_t::~fifo_fixture_t() {
  if (!made_) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::string fifo_fixture_t::fifo(const std::string& name) {
  std::string path = folder_ + "/" + name;
  for (int i = 0; i < count_; i++)
    if (names_[i] == path) return path;
  if (count_ == 8 || mkfifo(path.c_str(), 0600) != 0) {
    made_ = false;
    return path;
  }
  names_[count_++] = path;
  return path;
}

bool fifo_fixture_t::returns_within_a_second(const std::function<void()>& read) {
  std::packaged_task<void()> task(read);
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  bool in_time = done.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  // A reader blocked in open() wakes when a writer comes and goes; one
  // blocked in a read sees the end of the data then.
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    // O_NONBLOCK makes the open fail at once when nobody is reading, so this loop cannot block
    // itself. The passes repeat because the reader may not have reached its open or read yet.
    for (int i = 0; i < count_; i++) {
      int fd = open(names_[i].c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
    }
  }
  worker.join();
  return in_time;
}
