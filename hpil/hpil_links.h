// The links of a calculator window to HP-IL peers and printers, as the
// calculator instance and its run loop use them. Every operation accepts
// none for an absent link.
#pragma once
#include <cstdint>

struct calc_t;
struct pilbox_link_t;
struct hpil_tcp_link_t;
struct udp_link_t;
struct printer_link_t;

// The PIL-Box has frames queued or in flight, or was active in the last 500 ms.
bool pilbox_busy(pilbox_link_t* link);
// One step of a link: send, receive, time-outs.
void pilbox_poll(pilbox_link_t* link);
void hpil_tcp_poll(hpil_tcp_link_t* link);
void printer_link_poll(printer_link_t* link);
// Detach a link from its chip and release it.
void pilbox_close(pilbox_link_t* link);
void hpil_tcp_close(hpil_tcp_link_t* link);
void udp_link_close(udp_link_t* link);
void printer_link_close(printer_link_t* link);

// Runs n instructions; with both an HP-IL TCP link and an HP-IL chip, in
// slices of at most 4 while polling the link, giving up after 12 ms.
void hpil_run_paced(calc_t* calc, int64_t n);
// Shuts down every link of the calculator (serial printer, both UDP links,
// PIL-Box, TCP) and forgets them.
void calc_close_links(calc_t* calc);
