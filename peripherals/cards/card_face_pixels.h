// The pixel passes of a card drawn into a calculator face: premultiplying
// a band picture by the coverage of its clip polygon, and splitting a
// picture into the AND mask and OR image of a one-bit transparent copy.
#pragma once
#include <cstddef>
#include <cstdint>

// Each pixel's alpha becomes coverage x alpha / 255 (a picture) or the
// coverage alone (text drawn opaque), and each colour channel alpha x
// channel / 255; every quotient rounds by adding 127 first.
void card_face_premultiply(uint32_t* pixels, const uint8_t* coverage, size_t count, bool text);

// A pixel of alpha 0 is transparent: its mask is white and its image black;
// any other pixel has a black mask and is copied opaque.
void card_face_mask_split(const uint32_t* pixels, size_t count, uint32_t* and_mask, uint32_t* or_image);
