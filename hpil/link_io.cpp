// The table the links open with, and the names and addresses they accept.
#include "hpil/link_io.h"

#include <cstdio>
#include <cstring>

namespace {

const link_io_t* current = nullptr;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const link_io_t* link_io() { return current ? current : link_io_platform(); }

const link_io_t* link_io_use(const link_io_t* io) {
  // Read through link_io, so the caller gets the platform's table instead of null when none was
  // set.
  const link_io_t* previous = link_io();
  current = io;
  return previous;
}

bool link_serial_device(const char* name, char* device, int size) {
  if (!name) return false;
  // The prefix is dropped here and put back below, so both spellings give the same device.
  if (strncmp(name, "\\\\.\\", 4) == 0) name += 4;
  size_t n = strlen(name);
  if (n < 4 || n >= LINK_SERIAL_NAME_MAX) return false;
  // Setting bit 20h turns ASCII capitals into small letters.
  for (int i = 0; i < 3; i++)
    if ((name[i] | 0x20) != "com"[i]) return false;
  // Refuses COM0 and a leading zero.
  if (name[3] < '1' || name[3] > '9') return false;
  for (size_t i = 4; i < n; i++)
    if (!is_digit(name[i])) return false;
  int written = snprintf(device, (size_t)size, "\\\\.\\%s", name);
  // A device name cut short by the buffer counts as a failure.
  return written > 0 && written < size;
}

bool link_parse_ipv4(const char* text, uint32_t* address) {
  if (!text) return false;
  uint32_t value = 0;
  const char* p = text;
  for (int part = 0; part < 4; part++) {
    if (part > 0 && *p++ != '.') return false;
    if (!is_digit(*p)) return false;
    uint32_t byte = 0;
    int digits = 0;
    while (is_digit(*p)) {
      byte = byte * 10 + (uint32_t)(*p++ - '0');
      // Stops "256" by value and "0001" by length, so the sum cannot overflow.
      if (++digits > 3 || byte > 255) return false;
    }
    value = value << 8 | byte;
  }
  // Trailing text is refused, and the address is written only after the whole string has passed.
  if (*p) return false;
  *address = value;
  return true;
}

bool link_is_loopback(uint32_t address) { return address >> 24 == 127; }
