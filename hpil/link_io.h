// The sockets, serial ports and clock under the HP-IL and printer links: a
// table of small functions that the platform folders fill (Winsock and COM
// ports on Windows, POSIX sockets and terminals elsewhere), so that the links
// themselves stay portable. Every call returns at once: sockets are
// non-blocking, serial reads take what is there and writes time out after
// 1 ms. Tests put a table of their own in place (link_io_use).
#pragma once
#include <cstdint>

struct link_serial_t;  // an open serial port with its saved settings

typedef intptr_t link_socket_t;
enum : intptr_t { LINK_NO_SOCKET = -1 };

// Results of the socket calls besides a count.
enum : int { LINK_FAILED = -1, LINK_WOULD_BLOCK = -2 };
// Results of a connect and of its check.
enum link_connect_t : int { LINK_CONNECT_FAILED = -1, LINK_CONNECT_PENDING = 0, LINK_CONNECTED = 1 };

struct link_io_t {
  // Milliseconds of a monotonic tick count.
  uint64_t (*now_ms)();

  // The serial device "\\.\COMn" opened for reading and writing, not shared,
  // its settings and time-outs saved and set to `baud`, 8 data bits, no
  // parity, 1 stop bit, no flow control, DTR as given, and both directions
  // purged; none on any failure (the port is then closed and restored).
  link_serial_t* (*serial_open)(const char* device, uint32_t baud, bool dtr);
  // Bytes written from `data` (0 when the 1 ms time-out passed), or
  // LINK_FAILED.
  int (*serial_write)(link_serial_t* port, const uint8_t* data, int size);
  // Clears the port's error state, then reads what is there: the count, or
  // LINK_FAILED for a port error or a failed read.
  int (*serial_read)(link_serial_t* port, uint8_t* data, int size);
  // Closes the port, putting its saved settings back when `restore` is set.
  void (*serial_close)(link_serial_t* port, bool restore);

  // The network use (Winsock 2.2), counted: each successful start has its stop.
  bool (*net_start)();
  void (*net_stop)();
  // Addresses are IPv4 in host order (a.b.c.d is a << 24 | b << 16 | c << 8 | d).
  // A non-blocking listening socket on the address and
  // port (0: the system chooses) with a backlog of 1; *bound gets the port.
  link_socket_t (*tcp_listen)(uint32_t address, uint16_t port, uint16_t* bound);
  // A waiting connection made non-blocking, and the IPv4 address it comes
  // from; LINK_NO_SOCKET when none waits or it fails.
  link_socket_t (*tcp_accept)(link_socket_t listener, uint32_t* from);
  // A non-blocking socket connecting to the address and port.
  link_connect_t (*tcp_connect)(uint32_t address, uint16_t port, link_socket_t* out);
  // Tests a connection in progress without waiting.
  link_connect_t (*tcp_connect_check)(link_socket_t socket);
  // Counts, 0 for the end of the stream (receive), LINK_WOULD_BLOCK or
  // LINK_FAILED.
  int (*tcp_send)(link_socket_t socket, const uint8_t* data, int size);
  int (*tcp_receive)(link_socket_t socket, uint8_t* data, int size);
  // Waits until the socket is readable or `microseconds` have passed.
  void (*wait_readable)(link_socket_t socket, uint32_t microseconds);
  link_socket_t (*udp_open)();
  // One datagram: the bytes sent, or LINK_FAILED.
  int (*udp_send)(link_socket_t socket, uint32_t address, uint16_t port, const uint8_t* data, int size);
  void (*close_socket)(link_socket_t socket);
};

// The platform's table (link_io_posix.cpp, link_io_win32.cpp).
const link_io_t* link_io_platform();
// The table the links open with: the platform's unless a test put another.
const link_io_t* link_io();
// Puts a table in place (none: the platform's again); returns the previous.
const link_io_t* link_io_use(const link_io_t* io);

enum { LINK_SERIAL_NAME_MAX = 60, LINK_DEVICE_MAX = 72 };
// A serial port name as the user gives it: an optional "\\.\" prefix, then
// "COM" in any case, a digit 1-9 and further digits only, shorter than 60
// characters. Writes the device "\\.\" + name into `device`.
bool link_serial_device(const char* name, char* device, int size);
// A dotted IPv4 address ("a.b.c.d", each 0-255) as a << 24 | b << 16 | c << 8 | d.
bool link_parse_ipv4(const char* text, uint32_t* address);
// True for 127.0.0.0/8.
bool link_is_loopback(uint32_t address);
