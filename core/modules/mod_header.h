// The 729-byte header of an HP-41 module file (MOD1 and MOD2), as read.
#pragma once
#include <cstdint>

enum {
  MOD_HEADER_SIZE = 729,
  MOD1_PAGE_SIZE = 5188,
  MOD2_PAGE_SIZE = 8260,
  MOD_CUSTOM_SIZE = 32
};

// Text fields are fixed-width byte arrays, not necessarily terminated.
struct mod_header_t {
  char magic[5];       // "MOD1" or "MOD2" and a NUL
  char title[50];
  char text1[10];
  char name[20];       // short name or part number, for example "82106A"
  char text2[50];
  char text3[100];
  char text4[200];
  char text5[255];
  uint8_t category;    // 0..7
  uint8_t hardware;    // 0..10
  uint8_t mem_modules;   // 0..4
  uint8_t xmem_modules;  // 0..3
  uint8_t original;      // 0..1
  uint8_t app_auto_update;  // 0..1
  uint8_t page_count;
  uint8_t custom[MOD_CUSTOM_SIZE];  // byte 0: bank setting of a hardware-type-8 module
};
static_assert(sizeof(mod_header_t) == MOD_HEADER_SIZE, "the header is read field by field into this record");

// Hardware types of the header.
enum mod_hardware_t : int {
  MOD_HW_NONE = 0,
  MOD_HW_PRINTER = 1,
  MOD_HW_CARD_READER = 2,
  MOD_HW_TIMER = 3,
  MOD_HW_WAND = 4,
  MOD_HW_HPIL = 5,
  MOD_HW_INFRARED = 6,
  MOD_HW_HEPAX = 7,
  MOD_HW_RAMBOX = 8,
  MOD_HW_MLDL2000 = 9,
  MOD_HW_CLONIX = 10
};
