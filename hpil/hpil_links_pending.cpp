// Placeholder until the HP-IL links are built: no window has a link, so
// there is nothing to poll or close.
#include "hpil/hpil_links.h"

bool pilbox_busy(pilbox_link_t* link) { return false; }
void pilbox_poll(pilbox_link_t* link) {}
void hpil_tcp_poll(hpil_tcp_link_t* link) {}
void printer_link_poll(printer_link_t* link) {}
void pilbox_close(pilbox_link_t* link) {}
void hpil_tcp_close(hpil_tcp_link_t* link) {}
void udp_link_close(udp_link_t* link) {}
void printer_link_close(printer_link_t* link) {}
