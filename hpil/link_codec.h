// The bytes of HP-IL frames on the two links: the PIL-Box's serial
// encoding (a high byte 20-3F hex, then a byte that completes the frame in
// eight-bit or seven-bit mode) and the TCP link's big-endian byte pairs.
#pragma once
#include <cstdint>

#include "core/hpil/hpil_frame.h"

// The two bytes of a frame for the PIL-Box: eight-bit mode 20 | (f >> 6 &
// 1E), 80 | (f & 7F); seven-bit mode 20 | (f >> 6 & 1F), 40 | (f & 3F).
void pilbox_encode(hpil_frame_t frame, bool eight_bit, uint8_t out[2]);

// What one received PIL-Box byte did.
enum pilbox_byte_t : int {
  PILBOX_BYTE_FRAME = 0,    // completed a frame
  PILBOX_BYTE_HIGH = 1,     // 20-3F: the new high byte
  PILBOX_BYTE_IGNORED = 2,  // CR
  PILBOX_BYTE_INVALID = 3   // another byte below 20 hex
};

struct pilbox_decoder_t {
  uint8_t high;       // the high byte in use
  uint8_t eight_bit;  // the mode the last completed frame came in
};

// Takes one byte; a completed frame goes to *frame and sets the mode.
pilbox_byte_t pilbox_decode(pilbox_decoder_t* decoder, uint8_t byte, hpil_frame_t* frame);

// The TCP link's pair of a frame: bits 10-8, then the data byte.
inline void tcp_frame_encode(hpil_frame_t frame, uint8_t out[2]) {
  out[0] = (uint8_t)(frame >> 8);
  out[1] = (uint8_t)frame;
}

// Pairs the bytes of a stream across receives.
struct tcp_frame_decoder_t {
  uint8_t pending;  // a first byte waits for its second
  uint8_t high;
};

// Takes one byte; true with *value when it completed a pair (a value of
// HPIL_FRAME_LIMIT or above is no frame).
bool tcp_frame_decode(tcp_frame_decoder_t* decoder, uint8_t byte, uint32_t* value);
