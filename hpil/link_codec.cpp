/*
 * Splits 11-bit frames into two serial bytes and joins received bytes into values, one byte per
 * call, with the first half kept in the caller's decoder so that a pair may be split between
 * reads.
 */
#include "hpil/link_codec.h"

void pilbox_encode(hpil_frame_t frame, bool eight_bit, uint8_t out[2]) {
  if (eight_bit) {
    // Bit 6 is masked out because the second byte carries it: 541h becomes 34 C1.
    out[0] = (uint8_t)(0x20 | ((frame >> 6) & 0x1E));
    out[1] = (uint8_t)(0x80 | (frame & 0x7F));
  } else {
    out[0] = (uint8_t)(0x20 | ((frame >> 6) & 0x1F));
    out[1] = (uint8_t)(0x40 | (frame & 0x3F));
  }
}

pilbox_byte_t pilbox_decode(pilbox_decoder_t* decoder, uint8_t byte, hpil_frame_t* frame) {
  if (byte >= 0x80) {
    *frame = (hpil_frame_t)((byte & 0x7F) | ((decoder->high & 0x1E) << 6));
    decoder->eight_bit = 1;
    return PILBOX_BYTE_FRAME;
  }
  if (byte >= 0x40) {
    *frame = (hpil_frame_t)((byte & 0x3F) | ((decoder->high & 0x1F) << 6));
    decoder->eight_bit = 0;
    return PILBOX_BYTE_FRAME;
  }
  if (byte >= 0x20) {
    // Kept after a frame completes, so later frames with the same high bits need only their second
    // byte.
    decoder->high = byte;
    return PILBOX_BYTE_HIGH;
  }
  return byte == 0x0D ? PILBOX_BYTE_IGNORED : PILBOX_BYTE_INVALID;
}

bool tcp_frame_decode(tcp_frame_decoder_t* decoder, uint8_t byte, uint32_t* value) {
  if (!decoder->pending) {
    decoder->pending = 1;
    decoder->high = byte;
    return false;
  }
  decoder->pending = 0;
  *value = (uint32_t)decoder->high * 256u + byte;
  return true;
}
