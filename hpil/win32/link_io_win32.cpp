// The link layer on Windows: Winsock 2 sockets, COM ports without overlapped
// I/O (immediate reads, 1 ms write time-outs) and the system tick count.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>

#include "hpil/link_io.h"

// An open port together with the settings found on it, kept so that serial_close can put them
// back.
struct link_serial_t {
  HANDLE handle;
  DCB saved_state;
  COMMTIMEOUTS saved_timeouts;
};

namespace {

uint64_t now_ms() { return GetTickCount64(); }

// Opens the port for this process alone (share mode 0), saves its settings, then applies 8 data
// bits, no parity, one stop bit and no flow control. The caller owns the result and releases it
// with serial_close.
link_serial_t* serial_open(const char* device, uint32_t baud, bool dtr) {
  if (!device) return nullptr;
  HANDLE h = CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  link_serial_t* port = new link_serial_t{h, {}, {}};
  // GetCommState needs the structure size filled in beforehand.
  port->saved_state.DCBlength = sizeof(DCB);
  bool saved = GetCommState(h, &port->saved_state) && GetCommTimeouts(h, &port->saved_timeouts);
  bool ok = saved;
  if (ok) {
    // Starts from the current settings so that fields not set below keep the driver's values.
    DCB dcb = port->saved_state;
    dcb.BaudRate = baud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDtrControl = dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    COMMTIMEOUTS t = {};
    // This works only with both read totals left at zero, as the empty initializer does.
    t.ReadIntervalTimeout = MAXDWORD;  // reads return at once with what is there
    // Keeps a blocked port from holding up the caller: WriteFile gives up after about a
    // millisecond and reports what it has written so far.
    t.WriteTotalTimeoutConstant = 1;
    ok = SetCommState(h, &dcb) && SetCommTimeouts(h, &t) &&
         PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  }
  if (!ok) {
    // If reading the old settings failed, there is nothing valid to restore and nothing has been
    // changed.
    if (saved) {
      SetCommState(h, &port->saved_state);
      SetCommTimeouts(h, &port->saved_timeouts);
    }
    CloseHandle(h);
    delete port;
    return nullptr;
  }
  return port;
}

// A write that times out still succeeds in WriteFile, so the result may be less than size or even
// 0, and the caller has to keep the rest.
int serial_write(link_serial_t* port, const uint8_t* data, int size) {
  DWORD written = 0;
  if (!WriteFile(port->handle, data, (DWORD)size, &written, nullptr)) return LINK_FAILED;
  return (int)written;
}

int serial_read(link_serial_t* port, uint8_t* data, int size) {
  DWORD errors = 0;
  // Clears the port's error state and reports it: a framing error or an overrun makes the read
  // fail rather than deliver damaged data. With no error and no data waiting, the result is 0.
  if (!ClearCommError(port->handle, &errors, nullptr) || errors) return LINK_FAILED;
  DWORD n = 0;
  if (!ReadFile(port->handle, data, (DWORD)size, &n, nullptr)) return LINK_FAILED;
  return (int)n;
}

void serial_close(link_serial_t* port, bool restore) {
  if (!port) return;
  if (restore) {
    SetCommState(port->handle, &port->saved_state);
    SetCommTimeouts(port->handle, &port->saved_timeouts);
  }
  CloseHandle(port->handle);
  delete port;
}

bool net_start() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  // WSAStartup can succeed with an older version than requested. That success still counts as a
  // start, so it has to be balanced by WSACleanup before refusing.
  if (data.wVersion != MAKEWORD(2, 2)) {
    WSACleanup();
    return false;
  }
  return true;
}

void net_stop() { WSACleanup(); }

sockaddr_in address_of(uint32_t address, uint16_t port) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  return a;
}

bool set_nonblocking(SOCKET s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}

// Every socket made here is non-blocking or not returned at all, because the callers poll.
SOCKET new_socket(int type, int protocol) {
  SOCKET s = socket(AF_INET, type, protocol);
  if (s != INVALID_SOCKET && !set_nonblocking(s)) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// With port 0 the system chooses one, and getsockname writes it into the address, from which bound
// is filled. On failure bound is left alone.
link_socket_t tcp_listen(uint32_t address, uint16_t port, uint16_t* bound) {
  SOCKET s = new_socket(SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return LINK_NO_SOCKET;
  BOOL exclusive = TRUE;
  // Has to be set before bind; it stops another socket from binding the same address and port.
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, (const char*)&exclusive, sizeof exclusive);
  sockaddr_in a = address_of(address, port);
  int length = sizeof a;
  if (bind(s, (sockaddr*)&a, sizeof a) != 0 || listen(s, 1) != 0 || getsockname(s, (sockaddr*)&a, &length) != 0) {
    closesocket(s);
    return LINK_NO_SOCKET;
  }
  *bound = ntohs(a.sin_port);
  return (link_socket_t)s;
}

link_socket_t tcp_accept(link_socket_t listener, uint32_t* from) {
  sockaddr_in a = {};
  int length = sizeof a;
  SOCKET s = accept((SOCKET)listener, (sockaddr*)&a, &length);
  // The listener is non-blocking, so having no caller waiting gives the same answer as a failed
  // accept.
  if (s == INVALID_SOCKET) return LINK_NO_SOCKET;
  if (a.sin_family != AF_INET || !set_nonblocking(s)) {
    closesocket(s);
    return LINK_NO_SOCKET;
  }
  *from = ntohl(a.sin_addr.s_addr);
  return (link_socket_t)s;
}

// The caller receives a socket to close both when connected and when pending; out is not written
// on failure. A pending one is followed up with tcp_connect_check.
link_connect_t tcp_connect(uint32_t address, uint16_t port, link_socket_t* out) {
  SOCKET s = new_socket(SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return LINK_CONNECT_FAILED;
  BOOL on = TRUE;
  // Small writes go out at once instead of being held back to be joined with later ones.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof on);
  sockaddr_in a = address_of(address, port);
  if (connect(s, (sockaddr*)&a, sizeof a) == 0) {
    *out = (link_socket_t)s;
    return LINK_CONNECTED;
  }
  // Read before closesocket, which could replace the error code.
  int e = WSAGetLastError();
  if (e == WSAEWOULDBLOCK || e == WSAEINPROGRESS || e == WSAEALREADY) {
    *out = (link_socket_t)s;
    return LINK_CONNECT_PENDING;
  }
  closesocket(s);
  return LINK_CONNECT_FAILED;
}

// Windows reports a finished connection as writable and a refused one in the exception set, so
// both are watched. The zero time-out makes this a poll that returns at once.
link_connect_t tcp_connect_check(link_socket_t socket) {
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET((SOCKET)socket, &writable);
  FD_SET((SOCKET)socket, &failed);
  timeval zero = {0, 0};
  if (select(0, nullptr, &writable, &failed, &zero) <= 0) return LINK_CONNECT_PENDING;
  int error = 0;
  int length = sizeof error;
  if (getsockopt((SOCKET)socket, SOL_SOCKET, SO_ERROR, (char*)&error, &length) != 0 || error != 0 ||
      FD_ISSET((SOCKET)socket, &failed))
    return LINK_CONNECT_FAILED;
  return LINK_CONNECTED;
}

// May take fewer bytes than offered; the count tells the caller where to go on.
int tcp_send(link_socket_t socket, const uint8_t* data, int size) {
  int n = send((SOCKET)socket, (const char*)data, size, 0);
  if (n != SOCKET_ERROR) return n;
  return WSAGetLastError() == WSAEWOULDBLOCK ? LINK_WOULD_BLOCK : LINK_FAILED;
}

// A result of 0 means the peer has closed its side, which is different from LINK_WOULD_BLOCK,
// where data may still come.
int tcp_receive(link_socket_t socket, uint8_t* data, int size) {
  int n = recv((SOCKET)socket, (char*)data, size, 0);
  if (n != SOCKET_ERROR) return n;
  return WSAGetLastError() == WSAEWOULDBLOCK ? LINK_WOULD_BLOCK : LINK_FAILED;
}

void wait_readable(link_socket_t socket, uint32_t microseconds) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET((SOCKET)socket, &readable);
  // Splits the wait into whole seconds and a remainder: 2500000 becomes 2 seconds and 500000
  // microseconds.
  timeval t = {(long)(microseconds / 1000000u), (long)(microseconds % 1000000u)};
  select(0, &readable, nullptr, nullptr, &t);
}

link_socket_t udp_open() {
  SOCKET s = new_socket(SOCK_DGRAM, IPPROTO_UDP);
  return s == INVALID_SOCKET ? (link_socket_t)LINK_NO_SOCKET : (link_socket_t)s;
}

int udp_send(link_socket_t socket, uint32_t address, uint16_t port, const uint8_t* data, int size) {
  sockaddr_in a = address_of(address, port);
  int n = sendto((SOCKET)socket, (const char*)data, size, 0, (sockaddr*)&a, sizeof a);
  return n == SOCKET_ERROR ? LINK_FAILED : n;
}

// Accepts LINK_NO_SOCKET, so a caller whose open failed can share the same cleanup path.
void close_socket(link_socket_t socket) {
  if (socket != LINK_NO_SOCKET) closesocket((SOCKET)socket);
}

const link_io_t win32_io = {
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

const link_io_t* link_io_platform() { return &win32_io; }
