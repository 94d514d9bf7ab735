// The HP-41 clock's view of the computer's clock: local time in hundredths
// of a second since 1900, and the "HostClock" setting.
#include "core/nut/phineas_clock.h"

#include "core/util/clock.h"

namespace {

host_local_time_fn time_source;  // none: the platform's local time
bool host_clock_off;             // kept inverted: the zeroed default means on

// Days from 1900-01-01 to a date of the Gregorian calendar (0 on that day).
int64_t days_since_1900(int64_t y, int64_t m, int64_t d) {
  int64_t a = m <= 2 ? y - 1 : y;
  int64_t b = a >= 0 ? a / 400 : -((-a + 399) / 400);
  int64_t c = a - 400 * b;
  int64_t t = m <= 2 ? (153 * (m - 1) + 1532) / 5 : (153 * (m - 1) - 304) / 5;
  return 146097 * b + t + c / 4 + d - 1 + 365 * c - c / 100 - 693901;
}

}  // namespace

host_local_time_fn host_time_set_source(host_local_time_fn source) {
  host_local_time_fn old = time_source;
  time_source = source;
  return old;
}

bool host_time_hundredths_of(const local_time_t* t, uint64_t* out) {
  if (t->month < 1 || t->month > 12) return false;
  int64_t day = days_since_1900(t->year, t->month, t->day);
  if (day < 0) return false;
  int64_t seconds = day * 86400 + (int64_t)t->hour * 3600 + (int64_t)t->minute * 60 + t->second;
  if (seconds < 0) return false;
  *out = (uint64_t)seconds * 100 + (uint64_t)(t->microsecond / 10000);
  return true;
}

bool host_time_hundredths(uint64_t* out) {
  local_time_t now{};
  bool ok = time_source ? time_source(&now) : local_time_now(&now);
  return ok && host_time_hundredths_of(&now, out);
}

bool hp41_host_clock() { return !host_clock_off; }
void hp41_set_host_clock(bool on) { host_clock_off = !on; }
