// The Expansion Pod's registers at FF60-FF6F: four 24-bit pointers into
// its memory, their data ports, the status and control bytes with the block
// move, and the identity bytes.
#include <cstring>

#include "core/capricorn/hp75_machine.h"

namespace {

// Decodes the Pod's registers: offsets 0-7 are four pairs of a pointer and a data port, 0B holds
// status and control, and 0F the identity. A data port access turns its pointer into a position
// with reach, copies bytes and may then advance the pointer. A control write updates pod_memic,
// which decides whether reach finds memory at all, and can start a block move between pointers 0
// and 2.
uint32_t pointer(const hp75_machine_t* m, int k) {
  const uint8_t* p = &m->pod_registers[4 * k];
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
}

void set_pointer(hp75_machine_t* m, int k, uint32_t v) {
  uint8_t* p = &m->pod_registers[4 * k];
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
}

uint32_t pod_size(const hp75_machine_t* m) {
  uint32_t kb = m->pod_kb > 64 ? 64 : m->pod_kb;
  return kb * 1024;
}

// The position in Pod memory that a 24-bit pointer reaches, or -1.
int64_t reach(const hp75_machine_t* m, uint32_t p) {
  // Memory answers just while pod_memic is 2. With 32 KB, pointer 047FFF gives position 7FFF,
  // while 048000 is past the end and gives -1.
  uint32_t bank = p >> 16;
  if (m->pod_memic != 2 || bank < 4 || bank > 5) return -1;
  uint32_t at = (bank - 4) * 65536 + (p & 0xFFFF);
  return at < pod_size(m) ? (int64_t)at : -1;
}

void block_move(hp75_machine_t* m) {
  uint32_t src = pointer(m, 0), dst = pointer(m, 2), count = pointer(m, 3);
  if (src == dst || count == 0) return;
  uint32_t sb = src >> 16, db = dst >> 16;
  if (sb < 2 || sb > 5 || db < 2 || db > 5) return;
  int64_t s = reach(m, src), d = reach(m, dst);
  if (s < 0 || d < 0) return;
  uint32_t size = pod_size(m);
  // Bit 2 set copies upward from both pointers, clear copies downward. This matters for
  // overlapping ranges: moving data to a higher place needs the downward walk, or bytes are
  // overwritten before they are read.
  if (m->pod_status[0] & 4) {
    for (uint32_t i = 0; i < count && s + i < size && d + i < size; i++)
      m->pod_memory[d + i] = m->pod_memory[s + i];
  } else {
    for (int64_t i = 0; i <= (int64_t)count && s - i >= 0 && d - i >= 0; i++)
      m->pod_memory[d - i] = m->pod_memory[s - i];
  }
}

void advance(hp75_machine_t* m, int k, int n) {
  // Bits 3 to 6 of the first status byte switch on advancing for pointers 0 to 3. The pointer
  // wraps at 24 bits.
  if (m->pod_status[0] & (1 << (3 + k))) set_pointer(m, k, (pointer(m, k) + (uint32_t)n) & 0xFFFFFF);
}

}  // namespace

void hp75_pod_read(hp75_machine_t* m, uint16_t address, uint8_t* dst, int n) {
  int offset = address - 0xFF60;
  // Offset 3 is the data port of pointer 1: the upper bits give the pair, and an odd offset means
  // data.
  if (offset < 8) {
    int k = offset / 2;
    if (!(offset & 1)) {
      for (int i = 0; i < n && i < 4; i++) dst[i] = m->pod_registers[4 * k + i];
      return;
    }
    uint32_t p = pointer(m, k);
    int64_t at = reach(m, p);
    // Bytes outside Pod memory read as 0, yet the pointer still advances by the full n.
    for (int i = 0; i < n; i++)
      dst[i] = (at >= 0 && at + i < (int64_t)pod_size(m)) ? m->pod_memory[at + i] : 0;
    advance(m, k, n);
    return;
  }
  if (offset == 0x0B) {
    for (int i = 0; i < n && i < 4; i++) dst[i] = i == 1 ? 0xC5 : m->pod_status[i];
  } else if (offset == 0x0F) {
    static const uint8_t identity[8] = {0, 0, 0, 0, 0xE3, 0x1C, 0, 0};
    memcpy(dst, identity, (size_t)(n < 8 ? n : 8));
  }
}

void hp75_pod_write(hp75_machine_t* m, uint16_t address, const uint8_t* bytes, int n) {
  int offset = address - 0xFF60;
  if (offset < 8) {
    int k = offset / 2;
    if (!(offset & 1)) {
      // Just three bytes are taken, as a pointer has 24 bits; the fourth byte of the group keeps
      // its value.
      for (int i = 0; i < n && i < 3; i++) m->pod_registers[4 * k + i] = bytes[i];
      return;
    }
    int64_t at = reach(m, pointer(m, k));
    for (int i = 0; i < n && at >= 0 && at + i < (int64_t)pod_size(m); i++) m->pod_memory[at + i] = bytes[i];
    advance(m, k, n);
    return;
  }
  if (offset != 0x0B) return;
  for (int i = 0; i < n && i < 3; i++) m->pod_status[i] = bytes[i];
  // Takes bits 3 and 4 of the third byte, so 10 gives 2 and opens the memory. It must precede the
  // block move, whose calls to reach depend on it.
  m->pod_memic = (uint32_t)(m->pod_status[2] >> 3) & 3;
  if (m->pod_status[0] & 2) {
    block_move(m);
    // The move is finished by now, so the start bit never reads back as set.
    m->pod_status[0] &= (uint8_t)~2;
  }
}
