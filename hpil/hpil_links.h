// The links of a calculator window to HP-IL peers and printers, as the
// calculator instance and its run loop use them (instance/calc_links.h).
// Every operation accepts none for an absent link.
#pragma once
#include <cstdint>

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
