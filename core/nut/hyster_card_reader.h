// The Hyster chip: the HP-41's 82104A magnetic card reader (descriptor
// "Hyster card reader") on peripheral address 0xFC, moving one card track of
// 34 words of 28 bits past the program and driving external flag 1.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct chip_t;
struct plugged_module_t;

enum { HYSTER_PF_ADDR = 0xFC, HYSTER_TRACK_WORDS = 34, HYSTER_MOTORLESS_WORDS = 3 };

#define HYSTER_WORD_MAX 0x0FFFFFFFu

struct hyster_t {
  uint32_t word[HYSTER_TRACK_WORDS];
  uint32_t position;  // next word to read or write, 0..34
  uint8_t inserted;
  uint8_t motor;
  uint8_t reading;
  uint8_t writable;
  uint8_t writing;
  uint8_t write_pulse;  // a word was written since the flag last reported it
  uint8_t flag;         // the value last given to external flag 1
};

// Chip-type create function of "nut_hyster" (one per Nut simulator).
chip_t* hyster_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
// The reader state of a Nut simulator, or none.
const hyster_t* reader_chip_state(sim_t* sim);
// Puts a track into the reader (none: a blank track) and wakes a sleeping
// processor. Refused (false, with the reason in `message` when given) without
// a reader, while a card is in it or its motor runs, for a track of another
// length than 34 words, or a word above 28 bits.
bool insert_card_track(sim_t* sim, const uint32_t* words, size_t count, bool writable, char* message = nullptr,
                       size_t message_size = 0);
