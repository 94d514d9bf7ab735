// Reading HP-65 "PROG" listings into step codes.
#pragma once
#include <cstdint>

// The step count, or -1: strict (a PROG line with the count first, exactly that many steps).
int hp65_parse_prog_listing(const char* text, uint8_t codes[100]);
// The step count, or -1: lenient (PROG optional; steps up to CARD, HELP, DATA or the end).
int hp65_parse_prog_listing_lenient(const char* text, uint8_t codes[100]);
