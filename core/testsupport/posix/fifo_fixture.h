// A FIFO with no writer, in a folder of its own, for the tests that make sure
// a reader given one refuses it at once instead of waiting for data.
#pragma once
#include <functional>
#include <string>

class fifo_fixture_t {
 public:
  fifo_fixture_t();
  ~fifo_fixture_t();
  fifo_fixture_t(const fifo_fixture_t&) = delete;
  fifo_fixture_t& operator=(const fifo_fixture_t&) = delete;

  bool made() const { return made_; }
  const std::string& folder() const { return folder_; }
  // A FIFO named `name` in the folder (made on first use); its path.
  std::string fifo(const std::string& name = "fifo");
  // Runs `read` on a thread of its own; true when it returned within a
  // second. A reader still waiting then is released (each FIFO's writing end
  // is opened and shut), so that a failing test still ends.
  bool returns_within_a_second(const std::function<void()>& read);

 private:
  std::string folder_;
  std::string names_[8];
  int count_ = 0;
  bool made_ = false;
};
