// The link windows' rows, status lines and commands.
#include "hpil/link_windows.h"

#include <cstdio>
#include <cstring>

#include "core/hpil/hpil_port.h"
#include "hpil/hpil_links.h"

namespace {

// Until a source is set, link_windows_calc returns false and the windows behave as if no
// calculator were there.
link_window_calc_fn calc_source = nullptr;

// The edits have ids 1 to 3 in the order in which tcp_connect reads its texts: address, outgoing
// port, incoming port. Id 6 must stay the status label, because link_window_status_id returns it.
const link_control_t tcp_controls[] = {
    {0, LINK_LABEL, "Peer IPv4 address", 12, 14, 150, 20},
    {1, LINK_EDIT, "127.0.0.1", 170, 12, 280, 22},
    {0, LINK_LABEL, "Outgoing TCP port", 12, 44, 150, 20},
    {2, LINK_EDIT, "60001", 170, 42, 100, 22},
    {0, LINK_LABEL, "Incoming TCP port", 12, 74, 150, 20},
    {3, LINK_EDIT, "60000", 170, 72, 100, 22},
    {7, LINK_CHECK, "Automatic IDY frames", 12, 104, 250, 22},
    {4, LINK_BUTTON, "Connect", 12, 136, 110, 28},
    {5, LINK_BUTTON, "Disconnect", 132, 136, 110, 28},
    {6, LINK_LABEL, "Load the HP-IL module before connecting.", 12, 176, 440, 70},
};

// The status label is 5 here. Both serial tables must agree on that id, since
// link_window_status_id looks only at the kind of window.
const link_control_t serial_printer_controls[] = {
    {0, LINK_LABEL, "Printer serial device", 12, 14, 150, 20},
    {1, LINK_EDIT, "COM3", 170, 12, 280, 22},
    {0, LINK_LABEL, "Baud (default 9600)", 12, 44, 150, 20},
    {2, LINK_DIGITS, "9600", 170, 42, 100, 22},
    {3, LINK_BUTTON, "Connect", 12, 76, 110, 28},
    {4, LINK_BUTTON, "Disconnect", 132, 76, 110, 28},
    {5, LINK_LABEL, "Load the matching module first.", 12, 116, 440, 70},
};

// Differs from the printer's table in its captions and preset rate; 115200 and 230400 are the two
// rates serial_connect accepts for this variant.
const link_control_t serial_pilbox_controls[] = {
    {0, LINK_LABEL, "PIL-Box serial device", 12, 14, 150, 20},
    {1, LINK_EDIT, "COM3", 170, 12, 280, 22},
    {0, LINK_LABEL, "Baud (115200 or 230400)", 12, 44, 150, 20},
    {2, LINK_DIGITS, "115200", 170, 42, 100, 22},
    {3, LINK_BUTTON, "Connect", 12, 76, 110, 28},
    {4, LINK_BUTTON, "Disconnect", 132, 76, 110, 28},
    {5, LINK_LABEL, "Load the matching module first.", 12, 116, 440, 70},
};

// Id 3 is left out, so that the buttons and the status label have the same ids, 4 to 6, as in the
// TCP window.
const link_control_t udp_printer_controls[] = {
    {0, LINK_LABEL, "Printer IPv4 address", 12, 14, 150, 20},
    {1, LINK_EDIT, "127.0.0.1", 170, 12, 280, 22},
    {0, LINK_LABEL, "UDP port", 12, 44, 150, 20},
    {2, LINK_EDIT, "5025", 170, 42, 100, 22},
    {4, LINK_BUTTON, "Connect", 12, 76, 110, 28},
    {5, LINK_BUTTON, "Disconnect", 132, 76, 110, 28},
    {6, LINK_LABEL, "Load the 82143A printer module first.", 12, 116, 440, 70},
};

const link_control_t udp_ir_controls[] = {
    {0, LINK_LABEL, "Printer IPv4 address", 12, 14, 150, 20},
    {1, LINK_EDIT, "127.0.0.1", 170, 12, 280, 22},
    {0, LINK_LABEL, "UDP port", 12, 44, 150, 20},
    {2, LINK_EDIT, "5025", 170, 42, 100, 22},
    {4, LINK_BUTTON, "Connect", 12, 76, 110, 28},
    {5, LINK_BUTTON, "Disconnect", 132, 76, 110, 28},
    {6, LINK_LABEL, "Load the infrared printer module first.", 12, 116, 440, 70},
};

// The array's length is deduced from the table, so the count follows when a row is added or
// removed.
template <size_t N>
int rows(const link_control_t (&table)[N], const link_control_t** out) {
  *out = table;
  return (int)N;
}

// Copies at most `limit` characters of the text.
void clip(const char* text, char* out, size_t limit) { snprintf(out, limit + 1, "%s", text ? text : ""); }

// Checks the module and both ports before it closes anything, so a mistyped number leaves a
// running link alone. If the open itself fails, the old links are already gone and the slot stays
// null.
link_message_t tcp_connect(const link_window_calc_t& c, const char* const texts[3]) {
  uint32_t outgoing = 0, incoming = 0;
  if (!c.port_chip) return {"Load an HP-41 and its HP-IL module first.", "HP-IL", false};
  // An outgoing port of 0 is refused, but an incoming 0 passes and asks for a free port.
  if (!link_window_number(texts[1], 65535, &outgoing) || outgoing < 1 || !link_window_number(texts[2], 65535, &incoming))
    return {"Enter valid TCP ports from 1 to 65535 (incoming 0 chooses a free port).", "HP-IL", true};
  // The TCP link and the PIL-Box both work on the port chip, so whichever is open has to go before
  // the new one starts. Each slot is cleared after its close, so that nothing uses the closed link
  // again.
  hpil_tcp_close(*c.tcp);
  *c.tcp = nullptr;
  pilbox_close(*c.pilbox);
  *c.pilbox = nullptr;
  char address[64];
  // 63 characters and the terminator fill the buffer; a null text becomes an empty string.
  clip(texts[0], address, 63);
  *c.tcp = hpil_tcp_open(c.sim, c.port_chip, address, outgoing, incoming);
  if (!*c.tcp) return {"Cannot connect. Check the IPv4 address, peer, and incoming port availability.", "HP-IL", true};
  return {nullptr, nullptr, false};
}

// Opens the printer or the PIL-Box on a serial device. As with TCP, the texts and the module are
// checked first, then the links that share the chip are closed, then the new one is opened.
link_message_t serial_connect(const link_window_calc_t& c, int variant, const char* const texts[3]) {
  const bool printer = variant == LINK_VARIANT_PRINTER;
  uint32_t baud = 0;
  // The conversion comes first and && stops if it fails, so the rate test sees only a number that
  // was really read. The limit here is just the 32-bit range.
  bool baud_ok = link_window_number(texts[1], 0xFFFFFFFFu, &baud) &&
                 (printer ? printer_link_baud_valid(baud) : baud == 115200 || baud == 230400);
  chip_t* chip = printer ? c.printer_chip : c.port_chip;
  if (!texts[0] || !*texts[0] || strlen(texts[0]) > 255 || !baud_ok || !chip)
    return {"Load the matching module and enter a serial device and supported baud rate.", "Serial connection", true};
  bool opened;
  if (printer) {
    // The serial and UDP printer links share the printer chip, so both are closed.
    printer_link_close(*c.serial_printer);
    *c.serial_printer = nullptr;
    udp_link_close(*c.udp_printer);
    *c.udp_printer = nullptr;
    *c.serial_printer = printer_link_open(chip, texts[0], baud);
    opened = *c.serial_printer != nullptr;
  } else {
    // The PIL-Box shares the port chip with the TCP link, so opening one ends the other.
    pilbox_close(*c.pilbox);
    *c.pilbox = nullptr;
    hpil_tcp_close(*c.tcp);
    *c.tcp = nullptr;
    *c.pilbox = pilbox_open(c.sim, chip, texts[0], baud);
    opened = *c.pilbox != nullptr;
  }
  if (!opened) return {"Cannot open serial device. Check its name, baud rate and availability.", "Serial connection", true};
  return {nullptr, nullptr, false};
}

// Opens the UDP link of the printer or infrared module. The address is not examined here; a bad
// one shows up as a failed open.
link_message_t udp_connect(const link_window_calc_t& c, int variant, const char* const texts[3]) {
  const bool printer = variant == LINK_VARIANT_PRINTER;
  chip_t* chip = printer ? c.printer_chip : c.ir_chip;
  uint32_t port = 0;
  if (!chip || !link_window_number(texts[1], 65535, &port) || port < 1)
    return {"Load the matching printer module and enter a valid UDP port (1-65535).", "Printer connection", true};
  // Points at the calculator's own slot, so the assignments below change the calculator and not a
  // local copy.
  udp_link_t** slot = printer ? c.udp_printer : c.udp_ir;
  udp_link_close(*slot);
  *slot = nullptr;
  // Only the printer variant has a serial link on the same chip; the infrared chip is used by no
  // other link here.
  if (printer) {
    printer_link_close(*c.serial_printer);
    *c.serial_printer = nullptr;
  }
  char address[64];
  clip(texts[0], address, 63);
  *slot = printer ? udp_printer_link_open(chip, address, port) : udp_ir_link_open(chip, address, port);
  if (!*slot) return {"Cannot connect. Check the IPv4 address and port.", "Printer connection", true};
  return {nullptr, nullptr, false};
}

}  // namespace

void link_windows_set_calc_source(link_window_calc_fn source) { calc_source = source; }

// The result is cleared before the source is asked, so without a source the caller finds empty
// fields and not leftovers.
bool link_windows_calc(link_window_calc_t* out) {
  *out = {};
  return calc_source && calc_source(out);
}

int link_window_controls(int kind, int variant, const link_control_t** controls) {
  const bool printer = variant == LINK_VARIANT_PRINTER;
  switch (kind) {
    case LINK_WINDOW_TCP: return rows(tcp_controls, controls);
    case LINK_WINDOW_SERIAL: return printer ? rows(serial_printer_controls, controls) : rows(serial_pilbox_controls, controls);
    case LINK_WINDOW_UDP: return printer ? rows(udp_printer_controls, controls) : rows(udp_ir_controls, controls);
    // An unknown kind gives no table and a count of 0, so a loop over the rows does nothing.
    default: *controls = nullptr; return 0;
  }
}

// These are the ids of the last label in the tables above; a change there must be made here too.
int link_window_status_id(int kind) { return kind == LINK_WINDOW_SERIAL ? 5 : 6; }

// Accepts decimal digits only, with no sign or space, and refuses an empty text. *value is written
// only on success.
bool link_window_number(const char* text, uint32_t limit, uint32_t* value) {
  if (!text || !*text) return false;
  uint64_t v = 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (uint64_t)(*p - '0');
    // Tested after each digit, so v never exceeds a 32-bit limit before the next step and the
    // 64-bit sum cannot overflow. With limit 65535, "65536" passes as 6553 and fails at its last
    // digit.
    if (v > limit) return false;
  }
  *value = (uint32_t)v;
  return true;
}

void link_window_status(int kind, int variant, char* out, size_t size) {
  link_window_calc_t c;
  if (!link_windows_calc(&c)) {
    snprintf(out, size, "%s", "No calculator");
    return;
  }
  const bool printer = variant == LINK_VARIANT_PRINTER;
  switch (kind) {
    case LINK_WINDOW_TCP:
      snprintf(out, size, "Incoming port %u. %s", hpil_tcp_incoming_port(*c.tcp), hpil_tcp_status_text(*c.tcp));
      break;
    case LINK_WINDOW_SERIAL:
      snprintf(out, size, "%s", printer ? printer_link_status(*c.serial_printer) : pilbox_status_text(*c.pilbox));
      break;
    // Any other kind is treated as UDP, as in link_window_connect and link_window_disconnect.
    default:
      snprintf(out, size, "%s", udp_link_status(printer ? *c.udp_printer : *c.udp_ir));
      break;
  }
}

bool link_window_auto_idy_enabled(bool* checked) {
  link_window_calc_t c;
  // The order matters: the chip is looked at only once a calculator has been found. When this is
  // false, *checked becomes false as well without asking the chip.
  bool enabled = link_windows_calc(&c) && c.port_chip && !c.is_hp75;
  *checked = enabled && hpil_port_auto_idy(c.port_chip);
  return enabled;
}

void link_window_set_auto_idy(bool on) {
  link_window_calc_t c;
  if (link_windows_calc(&c) && c.port_chip) hpil_port_set_auto_idy(c.port_chip, on);
}

// Gets the calculator afresh for each call, so the chips and slots are the current ones, and
// passes the texts on to the function for the kind of window.
link_message_t link_window_connect(int kind, int variant, const char* const texts[3]) {
  link_window_calc_t c;
  bool have = link_windows_calc(&c);
  if (kind == LINK_WINDOW_TCP) {
    if (!have) return {"Load an HP-41 and its HP-IL module first.", "HP-IL", false};
    return tcp_connect(c, texts);
  }
  if (kind == LINK_WINDOW_SERIAL && !have)
    return {"Load the matching module and enter a serial device and supported baud rate.", "Serial connection", true};
  if (!have) return {nullptr, nullptr, false};
  return kind == LINK_WINDOW_SERIAL ? serial_connect(c, variant, texts) : udp_connect(c, variant, texts);
}

// Closes only the link that belongs to this window and variant, whereas connecting also closes
// other links on the same chip. The slot is cleared after the close, so a later status or connect
// does not meet the closed link.
void link_window_disconnect(int kind, int variant) {
  link_window_calc_t c;
  if (!link_windows_calc(&c)) return;
  const bool printer = variant == LINK_VARIANT_PRINTER;
  if (kind == LINK_WINDOW_TCP) {
    hpil_tcp_close(*c.tcp);
    *c.tcp = nullptr;
  } else if (kind == LINK_WINDOW_SERIAL && printer) {
    printer_link_close(*c.serial_printer);
    *c.serial_printer = nullptr;
  } else if (kind == LINK_WINDOW_SERIAL) {
    pilbox_close(*c.pilbox);
    *c.pilbox = nullptr;
  } else {
    udp_link_t** slot = printer ? c.udp_printer : c.udp_ir;
    udp_link_close(*slot);
    *slot = nullptr;
  }
}
