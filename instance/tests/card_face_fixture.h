// Skins of card calculators for the tests of the card in the face: an
// HP-67 KML skin with keys A to E, an HP-97 face with a card clip polygon,
// and a card put into the slot as the reader holds it.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>

#include "instance/calc.h"
#include "peripherals/cards/card_slot.h"

// Keys A to E 36 x 30 at (100 + 50k, 200) in a 600 x 400 picture, a display
// at the top, and the given card line.
inline std::string hp67_kml(const std::string& card) {
  std::string kml = "global model \"67\" end\ndisplay size 200 40 offset 10 10\nend\n";
  for (int k = 0; k < 5; k++)
    kml += "button " + std::to_string(11 + k) + " size 36 30 offset " + std::to_string(100 + 50 * k) + " 200 end\n";
  return kml + card;
}

// A 600 x 400 face with the same keys, a card slot rectangle (85, 145, 280,
// 50) and a clip polygon whose left edge is the vertical x = 90.5.
inline std::string hp97_clip_face() {
  std::string face = "face 1\nsize 600 400\nfont regular \"f.ttf\"\n"
                     "color card_clip #40404000\npath card_clip M 90.5 150 L 360 150 L 350 190 L 90.5 190\n"
                     "color card_slot #101010\nrect 85 145 280 50 fill card_slot\n"
                     "display 10 10 200 50 #000000 #ffffff\ndigits 2 20 20 20 30\n";
  for (int k = 0; k < 5; k++) face += "key " + std::to_string(11 + k) + " " + std::to_string(100 + 50 * k) + " 200 36 30\n";
  return face;
}

// A card in the slot as the reader holds it, with its description and the
// labels "SIN\nf: COS" on A and "R/S" on E.
inline void insert_card(calc_t* calc, const char* name, const char* title) {
  card_slot_take(&calc->card_slot, card_image_new());
  card_info_t& info = calc->card_slot.inserted;
  memset(&info, 0, sizeof info);
  info.side = 1;
  snprintf(info.name, sizeof info.name, "%s", name);
  snprintf(info.title, sizeof info.title, "%s", title);
  snprintf(info.labels[0], sizeof info.labels[0], "SIN\nf: COS");
  snprintf(info.labels[4], sizeof info.labels[4], "R/S");
}
