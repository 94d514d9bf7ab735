// The description of a card in the slot or shown above the keys A to E, and
// reading its common attributes from a card-slot element.
#pragma once
#include <cstdint>

struct _xmlNode;

enum { CARD_LABELS = 5 };

struct card_info_t {
  char pac[32];
  char id[24];
  char file[256];
  char name[32];
  char title[80];
  char labels[CARD_LABELS][40];
  int32_t side;     // 1 or 2; 0 not yet known
  int32_t clipped;  // bit 0 side 1, bit 1 side 2 write-protected
  uint8_t labelled;
  uint8_t from_hp65;
};

// pac, id, file, name, title and A to E (present, valid text of their
// widths), side "1" or "2", clipped "0" to "3" and labelled "0" or "1"; the
// old ids of the games pac are renamed. False leaves info cleared.
bool card_state_read_info(const _xmlNode* element, card_info_t* info);
