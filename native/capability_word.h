// The capability word: what the current calculator offers, as bits that the
// menus, tool windows and the debugger test through one command table.
#pragma once
#include <cstdint>

enum capability_bit_t : uint32_t {
  CAP_HP41 = 0x1,
  CAP_CARD_READER = 0x2,
  CAP_PRINTER = 0x4,
  CAP_HPIL = 0x8,
  CAP_INFRARED = 0x10,
  CAP_PRINTER_MODE = 0x20,
  CAP_RAM_VIEW = 0x40,
  CAP_CARD_MODULE = 0x80,
  CAP_LISTINGS = 0x100,
  CAP_PROGRAM_LIBRARY = 0x200,
  CAP_PROGRAM_MEMORY = 0x400,
  CAP_PAPER = 0x800,
  CAP_PAPER_168 = 0x1000,
  CAP_NUT_RAM_EDITOR = 0x4000,
  CAP_HP75 = 0x8000,
  CAP_LARGE_SCREEN = 0x10000,
};

// The facts about a calculator that the word is made of; a record, so that
// the rule can be checked apart from a running calculator.
struct capability_facts_t {
  bool open;              // a calculator with a simulator is open
  int32_t platform;       // platform_t of its definition
  const char *model;      // model name, or none
  bool card_reader_chip;  // a CRC is bound
  bool printer_chip;      // ACT printer variant, PICK, Helios or LP board (HP-75:
                          // loop printer)
  bool hpil_chip;         // HP-IL controller or Capricorn processor
  bool infrared_chip;     // Blinky or LP board
  bool printer_mode;      // an 82143A whose mode can be read
  bool max_ram;           // the processor has RAM
  bool hp75;
  bool card_module;  // a plugged module of hardware type 2
  bool listings;     // the model has a key-programming descriptor
  bool program_library;
  bool program_memory;
  bool paper;           // printer kind 1 to 3
  bool paper_168;       // printer kind 3
  bool nut_ram_editor;  // platform coconut or voyager
  bool large_screen;
};

uint32_t capability_word(const capability_facts_t *facts);
