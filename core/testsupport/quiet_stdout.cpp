/*
 * Points descriptor 1 at the null device and later back, flushing stdout before each switch so
 * that buffered text still goes to the destination it was written for.
 */
#include "core/testsupport/quiet_stdout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#ifdef _WIN32
static const char* const null_device = "NUL";
#else
static const char* const null_device = "/dev/null";
#endif

quiet_stdout_t::quiet_stdout_t() {
  fflush(stdout);
  int null_fd = open(null_device, O_WRONLY);
  if (null_fd < 0) return;
  saved_ = dup(1);
  if (saved_ >= 0) dup2(null_fd, 1);
  close(null_fd);
}

quiet_stdout_t::~quiet_stdout_t() {
  if (saved_ < 0) return;
  fflush(stdout);
  dup2(saved_, 1);
  close(saved_);
}
