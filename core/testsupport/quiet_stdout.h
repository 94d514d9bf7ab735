// Standard output sent to the null device while a scope lasts, for tests
// that run long random programs whose diagnostics nobody reads.
#pragma once

class quiet_stdout_t {
 public:
  quiet_stdout_t();
  ~quiet_stdout_t();
  quiet_stdout_t(const quiet_stdout_t&) = delete;
  quiet_stdout_t& operator=(const quiet_stdout_t&) = delete;

 private:
  int saved_ = -1;
};
