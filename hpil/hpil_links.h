// The links of a calculator window to HP-IL peers and printers, as the
// calculator instance and its run loop use them (instance/calc_links.h):
// the PIL-Box, HP-IL over TCP, the serial thermal printer and the UDP
// printer links. Every operation accepts none for an absent link.
#pragma once
#include "hpil/hpil_tcp_link.h"
#include "hpil/pilbox_link.h"
#include "hpil/printer_link.h"
#include "hpil/udp_link.h"
