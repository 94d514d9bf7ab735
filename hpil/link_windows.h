// What the three link windows show and decide, apart from their controls:
// the Virtual HP-IL window (TCP loop link), the Serial connection window
// (PIL-Box or thermal printer) and the Printer connection window (UDP
// printer or infrared link). The links live in the calculator; a window
// reaches them through a view of the current calculator that the shell
// installs.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct chip_t;
struct hpil_tcp_link_t;
struct pilbox_link_t;
struct printer_link_t;
struct udp_link_t;

enum link_window_kind_t : int { LINK_WINDOW_TCP = 0, LINK_WINDOW_SERIAL = 1, LINK_WINDOW_UDP = 2 };
// The variant of the Serial and Printer connection windows (creation parameter).
enum : int { LINK_VARIANT_LINK = 0, LINK_VARIANT_PRINTER = 1 };

// The current calculator's chips and link slots.
struct link_window_calc_t {
  sim_t* sim;
  chip_t* port_chip;     // HP-IL port (the HP-41 chip or the HP-75 processor), or none
  chip_t* printer_chip;  // 82143A printer chip, or none
  chip_t* ir_chip;       // Blinky or LP board, or none
  bool is_hp75;
  hpil_tcp_link_t** tcp;
  pilbox_link_t** pilbox;
  printer_link_t** serial_printer;
  udp_link_t** udp_printer;
  udp_link_t** udp_ir;
};
// Fills the view; false without a calculator.
typedef bool (*link_window_calc_fn)(link_window_calc_t* out);
void link_windows_set_calc_source(link_window_calc_fn source);
bool link_windows_calc(link_window_calc_t* out);

enum link_control_kind_t : int { LINK_LABEL, LINK_EDIT, LINK_DIGITS, LINK_BUTTON, LINK_CHECK };
struct link_control_t {
  int id;  // 0 for a label without an id
  link_control_kind_t kind;
  const char* text;
  int x, y, width, height;
};
enum { LINK_STATUS_TIMER = 1, LINK_STATUS_MS = 250, LINK_TEXT_MAX = 256, LINK_STATUS_TEXT_MAX = 320 };

// The controls of a window in creation order, and their count.
int link_window_controls(int kind, int variant, const link_control_t** controls);
// The id of the status label.
int link_window_status_id(int kind);

// A message box a command asks for.
struct link_message_t {
  const char* text;     // none: no box
  const char* caption;
  bool error;           // error, else information
};

// The status line of the window now.
void link_window_status(int kind, int variant, char* out, size_t size);
// The Automatic IDY frames box: enabled (an HP-IL port chip that is no
// HP-75), and checked.
bool link_window_auto_idy_enabled(bool* checked);
void link_window_set_auto_idy(bool on);
// Connect with the texts of edits 1 to 3 (the third only in the TCP window).
link_message_t link_window_connect(int kind, int variant, const char* const texts[3]);
void link_window_disconnect(int kind, int variant);
// A non-empty decimal number up to `limit`.
bool link_window_number(const char* text, uint32_t limit, uint32_t* value);
