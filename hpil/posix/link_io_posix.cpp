// The link layer on POSIX: sockets, terminals (a pseudo-terminal in the
// native tests) and the monotonic clock.
#include "hpil/posix/link_io_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "hpil/link_io.h"

// An open port with the terminal settings found at opening, which serial_close can put back.
struct link_serial_t {
  int fd;
  termios saved;
};

namespace {

// MAP_TEXT includes the terminating zero, so a name or path has at most 127 characters.
enum { MAPS = 8, MAP_TEXT = 128 };
struct serial_map_t {
  char device[MAP_TEXT];
  char path[MAP_TEXT];
};
// A slot whose device text is empty is free.
serial_map_t maps[MAPS];

// The monotonic clock does not jump when the wall clock is set, so deadlines built on it hold. For
// example, 2 s and 345678901 ns give 2345.
uint64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u;
}

// A mapping wins over the numbered default and is found regardless of letter case; without one,
// COM3 gives /dev/ttyS2. The caller must have checked that the name has at least 8 characters, or
// the digits would be read past its end. False when the path does not fit.
bool serial_path(const char* device, char* path, size_t size) {
  for (const serial_map_t& m : maps)
    if (m.device[0] && strcasecmp(m.device, device) == 0) return snprintf(path, size, "%s", m.path) < (int)size;
  const char* digits = device + 7;  // after "\\.\COM"
  return snprintf(path, size, "/dev/ttyS%d", atoi(digits) - 1) < (int)size;
}

// B0 marks an unsupported rate, and serial_open refuses it; as a real setting it would mean
// hanging up the line.
speed_t speed_of(uint32_t baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
  }
}

link_serial_t* serial_open(const char* device, uint32_t baud, bool dtr) {
  char path[MAP_TEXT];
  speed_t speed = speed_of(baud);
  if (!device || strlen(device) < 8 || speed == B0 || !serial_path(device, path, sizeof path)) return nullptr;
  // O_NOCTTY keeps the port from becoming the controlling terminal. O_NONBLOCK keeps the open from
  // waiting for a carrier and later reads and writes from stalling the caller.
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  link_serial_t* port = new link_serial_t{fd, {}};
  termios t;
  bool ok = tcgetattr(fd, &port->saved) == 0;
  if (ok) {
    t = port->saved;
    cfmakeraw(&t);
    // CLOCAL ignores the modem status lines and CREAD enables the receiver. With one stop bit, no
    // parity and no hardware flow control, and the 8 data bits from cfmakeraw, the line runs 8N1.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ok = cfsetispeed(&t, speed) == 0 && cfsetospeed(&t, speed) == 0 && tcsetattr(fd, TCSANOW, &t) == 0;
  }
  (void)dtr;  // a pseudo-terminal has no modem lines
  // Drops bytes left over from before the open, which could otherwise be taken for an answer to
  // the first write.
  if (ok) ok = tcflush(fd, TCIOFLUSH) == 0;
  if (!ok) {
    tcsetattr(fd, TCSANOW, &port->saved);
    close(fd);
    delete port;
    return nullptr;
  }
  return port;
}

// May take fewer bytes than given, and returns 0 when the output buffer is full; the caller keeps
// the rest and tries again.
int serial_write(link_serial_t* port, const uint8_t* data, int size) {
  ssize_t n = write(port->fd, data, (size_t)size);
  if (n >= 0) return (int)n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : LINK_FAILED;
}

// Here 0 means that nothing is waiting, whether read returned 0 or EAGAIN.
int serial_read(link_serial_t* port, uint8_t* data, int size) {
  ssize_t n = read(port->fd, data, (size_t)size);
  if (n >= 0) return (int)n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : LINK_FAILED;
}

void serial_close(link_serial_t* port, bool restore) {
  if (!port) return;
  if (restore) tcsetattr(port->fd, TCSANOW, &port->saved);
  close(port->fd);
  delete port;
}

bool net_start() { return true; }
void net_stop() {}

// Address and port come in host byte order and are turned to network order here.
sockaddr_in address_of(uint32_t address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  return a;
}

// The present flags are read first so that the others stay set.
bool set_nonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int new_socket(int type) {
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd >= 0 && !set_nonblocking(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Port 0 lets the system choose one; getsockname then reads back the real number for `bound`.
link_socket_t tcp_listen(uint32_t address, uint16_t port, uint16_t* bound) {
  int fd = new_socket(SOCK_STREAM);
  if (fd < 0) return LINK_NO_SOCKET;
  int on = 1;
  // Allows listening again on the same port while old connections still linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a = address_of(address, port);
  socklen_t length = sizeof a;
  if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, 1) != 0 || getsockname(fd, (sockaddr*)&a, &length) != 0) {
    close(fd);
    return LINK_NO_SOCKET;
  }
  *bound = ntohs(a.sin_port);
  return fd;
}

// LINK_NO_SOCKET covers both no caller waiting and a failure. The accepted socket is made
// non-blocking itself, because it need not inherit that from the listener.
link_socket_t tcp_accept(link_socket_t listener, uint32_t* from) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  int fd = accept((int)listener, (sockaddr*)&a, &length);
  if (fd < 0) return LINK_NO_SOCKET;
  if (a.sin_family != AF_INET || !set_nonblocking(fd)) {
    close(fd);
    return LINK_NO_SOCKET;
  }
  *from = ntohl(a.sin_addr.s_addr);
  return fd;
}

link_connect_t tcp_connect(uint32_t address, uint16_t port, link_socket_t* out) {
  int fd = new_socket(SOCK_STREAM);
  if (fd < 0) return LINK_CONNECT_FAILED;
  int on = 1;
  // Sends small writes at once instead of holding them back to be merged.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in a = address_of(address, port);
  if (connect(fd, (sockaddr*)&a, sizeof a) == 0) {
    *out = fd;
    return LINK_CONNECTED;
  }
  // The connection is still being made: the caller already owns the socket and follows it with
  // tcp_connect_check.
  if (errno == EINPROGRESS || errno == EAGAIN || errno == EALREADY) {
    *out = fd;
    return LINK_CONNECT_PENDING;
  }
  close(fd);
  return LINK_CONNECT_FAILED;
}

// Asks without waiting. A socket also turns writable when the attempt fails, so SO_ERROR decides
// between the two. On failure the socket stays open and the caller must close it.
link_connect_t tcp_connect_check(link_socket_t socket) {
  pollfd p{(int)socket, POLLOUT, 0};
  if (poll(&p, 1, 0) <= 0) return LINK_CONNECT_PENDING;
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt((int)socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return LINK_CONNECT_FAILED;
  return LINK_CONNECTED;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error return; the default SIGPIPE
// would end the process.
int tcp_send(link_socket_t socket, const uint8_t* data, int size) {
  ssize_t n = send((int)socket, data, (size_t)size, MSG_NOSIGNAL);
  if (n >= 0) return (int)n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? LINK_WOULD_BLOCK : LINK_FAILED;
}

// A result of 0 means that the peer closed the connection, while an empty buffer gives
// LINK_WOULD_BLOCK.
int tcp_receive(link_socket_t socket, uint8_t* data, int size) {
  ssize_t n = recv((int)socket, data, (size_t)size, 0);
  if (n >= 0) return (int)n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? LINK_WOULD_BLOCK : LINK_FAILED;
}

void wait_readable(link_socket_t socket, uint32_t microseconds) {
  pollfd p{(int)socket, POLLIN, 0};
  // Rounds up to whole milliseconds: 1 gives 1 ms and 1500 gives 2 ms. Rounding down would turn a
  // short wait into none.
  poll(&p, 1, (int)((microseconds + 999) / 1000));
}

link_socket_t udp_open() {
  int fd = new_socket(SOCK_DGRAM);
  return fd < 0 ? (link_socket_t)LINK_NO_SOCKET : (link_socket_t)fd;
}

// Unlike tcp_send, a full buffer counts as LINK_FAILED too.
int udp_send(link_socket_t socket, uint32_t address, uint16_t port, const uint8_t* data, int size) {
  sockaddr_in a = address_of(address, port);
  ssize_t n = sendto((int)socket, data, (size_t)size, MSG_NOSIGNAL, (sockaddr*)&a, sizeof a);
  return n >= 0 ? (int)n : LINK_FAILED;
}

void close_socket(link_socket_t socket) {
  if (socket != LINK_NO_SOCKET) close((int)socket);
}

const link_io_t posix_io = {
    .now_ms = now_ms,
    .serial_open = serial_open,
    .serial_write = serial_write,
    .serial_read = serial_read,
    .serial_close = serial_close,
    .net_start = net_start,
    .net_stop = net_stop,
    .tcp_listen = tcp_listen,
    .tcp_accept = tcp_accept,
    .tcp_connect = tcp_connect,
    .tcp_connect_check = tcp_connect_check,
    .tcp_send = tcp_send,
    .tcp_receive = tcp_receive,
    .wait_readable = wait_readable,
    .udp_open = udp_open,
    .udp_send = udp_send,
    .close_socket = close_socket,
};

}  // namespace

const link_io_t* link_io_platform() { return &posix_io; }

// Goes through the slots for the same name before using a free one, so a name is not entered
// twice. Removing an unknown name succeeds; a ninth name or a text over 127 characters is refused.
bool link_posix_map_serial(const char* device, const char* path) {
  serial_map_t* free_slot = nullptr;
  for (serial_map_t& m : maps) {
    if (m.device[0] && strcmp(m.device, device) == 0) {
      if (!path) m.device[0] = 0;
      else snprintf(m.path, sizeof m.path, "%s", path);
      return true;
    }
    if (!m.device[0] && !free_slot) free_slot = &m;
  }
  if (!path) return true;
  if (!free_slot || strlen(device) >= MAP_TEXT || strlen(path) >= MAP_TEXT) return false;
  snprintf(free_slot->device, sizeof free_slot->device, "%s", device);
  snprintf(free_slot->path, sizeof free_slot->path, "%s", path);
  return true;
}
