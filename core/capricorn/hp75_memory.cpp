// The HP-75 memory map: system ROM, the ROM window, RAM and the I/O page.
#include <cstring>

#include "core/capricorn/hp75_machine.h"

namespace {

// Routes processor reads and writes by their start address: 8000-DFFF goes straight to the RAM
// array, FF00 and up to the I/O registers, and the rest through a table of 8 KB banks that is only
// read. hp75_map_banks derives that table from the system ROM, the window pointer and the RAM
// module flag, so it must run again after one of them changes. A write to certain I/O addresses
// selects a ROM page, which moves the window and remaps the banks. The int that hp75_write returns
// comes from the I/O registers and is 0 for RAM and ROM.
enum { RAM_BASE = 0x8000, RAM_TOP = 0xE000, IO_BASE = 0xFF00 };

// What a fetch from a bank without memory reads.
const uint8_t zero_bank[HP75_BANK_SIZE] = {};

// Stores value low byte first, cutting it off at the end of an n-byte operand. With n = 4 and from
// = 2 just the two low bytes land, in dst[2] and dst[3].
void put_word32(uint8_t* dst, int n, int from, uint32_t value) {
  for (int i = 0; i < 4 && from + i < n; i++) dst[from + i] = (uint8_t)(value >> (8 * i));
}

// Needs four readable bytes, so callers check the operand length first. The casts come before the
// shifts because a byte of 80 or more shifted by 24 would overflow a signed int.
uint32_t get_word32(const uint8_t* src) {
  return (uint32_t)src[0] | (uint32_t)src[1] << 8 | (uint32_t)src[2] << 16 | (uint32_t)src[3] << 24;
}

// n bytes, with the operand sizes the processor moves most as one copy each.
inline void copy_bytes(uint8_t* dst, const uint8_t* src, int n) {
  switch (n) {
    case 1: dst[0] = src[0]; return;
    case 2: memcpy(dst, src, 2); return;
    case 8: memcpy(dst, src, 8); return;
    default:
      for (int i = 0; i < n; i++) dst[i] = src[i];
  }
}

// The register reads its stored byte and zeros after it.
void first_byte_only(hp75_machine_t* m, int offset, uint8_t* dst, int n) {
  dst[0] = hp75_io(m, offset);
  if (n > 1) memset(dst + 1, 0, (size_t)(n - 1));
}

// Registers that deliver fewer than n bytes leave the rest of dst as the caller had it; just the
// default case at the end fills with zeros.
void io_read(hp75_machine_t* m, uint16_t address, uint8_t* dst, int n) {
  int offset = address - IO_BASE;
  uint8_t stored = hp75_io(m, offset);
  switch (offset) {
    case 0x00:
    case 0x01:
    case 0x82: dst[0] = stored; return;
    case 0x02:
      dst[0] = stored;
      if (n >= 2) dst[1] = (uint8_t)m->key;
      // Reading FF02 uses up bit 5: a stored A1 is delivered as A1 and stays behind as 81.
      hp75_io(m, 2) = (uint8_t)(stored & ~0x20);
      return;
    case 0x08: return;  // no card reader: the read delivers nothing
    case 0x80:
      dst[0] = (uint8_t)(stored & 0xA3);
      if (n >= 2) dst[1] = (uint8_t)m->comparator_low;
      put_word32(dst, n, 2, m->comparator);
      return;
    case 0x81:
      dst[0] = stored;
      if (n < 2) return;
      // The hook runs before the timer is copied out, so a change it makes to the timer shows in
      // this same read. A one-byte read returns earlier and doesn't call it.
      if (m->io_hook) m->io_hook(m->io_hook_data, address, stored, n);
      dst[1] = (uint8_t)m->timer_low;
      put_word32(dst, n, 2, m->timer);
      return;
    case 0xFC: dst[0] = (uint8_t)(stored & ~1); return;
    default: break;
  }
  if (offset >= 0x10 && offset <= 0x17) {
    // A long operand stops at FF17: eight bytes from FF16 deliver two, from HP-IL registers 6 and
    // 7.
    for (int i = 0; i < n && offset + i <= 0x17; i++) {
      uint8_t v = hp75_hpil_read(m, (offset + i) & 7);
      hp75_io(m, offset + i) = v;
      dst[i] = v;
    }
    return;
  }
  if (offset >= 0x60 && offset <= 0x6F && m->pod_kb) {
    hp75_pod_read(m, address, dst, n);
    return;
  }
  first_byte_only(m, offset, dst, n);
}

// Returns 0 except for FF82, where the written byte can ask the caller for action 1 or 2.
int io_write(hp75_machine_t* m, uint16_t address, const uint8_t* b, int n) {
  int offset = address - IO_BASE;
  switch (offset) {
    // FF00 and FF01 act by address alone; the written data is ignored and not stored.
    case 0x00: m->interrupts = 1; return 0;
    case 0x01: m->interrupts = 0; return 0;
    case 0x02:
    case 0x08: hp75_io(m, offset) = b[0]; return 0;
    case 0x80:
      // The hook runs first and so still sees the old comparator.
      if (m->io_hook) m->io_hook(m->io_hook_data, address, b[0], n);
      hp75_io(m, offset) = b[0];
      m->comparator_status = b[0];
      // The comparator loads just from an operand holding the status byte, the low byte and the
      // 32-bit word; a shorter write changes the status alone.
      if (n >= 6) {
        m->comparator_low = b[1];
        m->comparator = get_word32(b + 2);
      }
      return 0;
    case 0x81:
      hp75_io(m, offset) = b[0];
      // Clearing comes before loading, so a six-byte write with bit 4 set ends with the written
      // timer, not zero.
      if (b[0] & 0x10) m->timer = m->timer_low = 0;
      if (n >= 6) {
        m->timer_low = b[1];
        m->timer = get_word32(b + 2);
      }
      return 0;
    case 0x82:
      hp75_io(m, offset) = b[0];
      // Bit 6 makes the request and bit 5 picks which: 60 returns 1, 40 returns 2, 20 returns 0.
      if (!(b[0] & 0x40)) return 0;
      return (b[0] & 0x20) ? 1 : 2;
    case 0xFC:
      if (n < 2) return 0;
      // The first byte is a position and the second the pattern. Position 0 fills the whole
      // display; 80 is lcd[0] and 47 is lcd[33], and other positions are ignored.
      if (b[0] == 0)
        memset(m->lcd, b[1], sizeof m->lcd);
      else if (b[0] >= 47 && b[0] <= 80)
        m->lcd[80 - b[0]] = b[1];
      return 0;
    default: break;
  }
  if (offset >= 0x10 && offset <= 0x17) {
    for (int i = 0; i < n && offset + i <= 0x17; i++) {
      hp75_io(m, offset + i) = b[i];
      hp75_hpil_write(m, (offset + i) & 7, b[i]);
    }
  } else if (offset >= 0x30 && offset <= 0x5F) {
    // An even address is itself the page id, so a write to FF40 selects page 40 whatever the data.
    // rom_slot records the id even if no page answers to it. Odd addresses deselect in 41-4F and
    // do nothing elsewhere in this range.
    if (!(offset & 1)) {
      hp75_select_page(m, (uint8_t)offset);
      m->rom_slot = (uint8_t)offset;
    } else if (offset >= 0x41 && offset <= 0x4F) {
      hp75_select_page(m, 0);
      m->rom_slot = 0;
    }
  } else if (offset >= 0x60 && offset <= 0x6F && m->pod_kb) {
    hp75_pod_write(m, address, b, n);
  }
  return 0;
}

// Records just the first watched byte: while watch_hit is set nothing more is checked. It runs
// before the store, so RAM still holds the old byte at that point. Bytes at or past ram_end can't
// hit.
void watch_check(hp75_machine_t* m, uint32_t address, const uint8_t* b, int n) {
  if (!m->watch_count || m->watch_hit) return;
  int count = m->watch_count > HP75_WATCHES ? HP75_WATCHES : m->watch_count;
  for (int i = 0; i < n; i++) {
    uint32_t a = address + (uint32_t)i;
    if (a >= m->ram_end) return;
    for (int w = 0; w < count; w++) {
      if (a >= m->watch_first[w] && a <= m->watch_last[w]) {
        m->watch_hit = true;
        m->watch_hit_address = (uint16_t)a;
        m->watch_hit_byte = b[i];
        return;
      }
    }
  }
}

}  // namespace

void hp75_read(hp75_machine_t* m, uint16_t address, uint8_t* dst, int n) {
  if (n <= 0) return;
  if (address >= RAM_BASE && address < RAM_TOP) {
    const uint32_t end = m->ram_end;
    const uint8_t* ram = m->ram;
    // The sum is taken in 32 bits and compared with the end of fitted RAM. An operand that crosses
    // it goes byte by byte: with ram_end at C000, two bytes from BFFF give ram[3FFF] and then FF.
    if ((uint32_t)address + (uint32_t)n <= end) {
      copy_bytes(dst, ram + (address - RAM_BASE), n);
      return;
    }
    for (int i = 0; i < n; i++) {
      uint32_t a = (uint32_t)address + (uint32_t)i;
      dst[i] = a < end ? ram[a - RAM_BASE] : 0xFF;
    }
  } else if (address >= IO_BASE) {
    io_read(m, address, dst, n);
  } else {
    // The start address alone picks this path. Later bytes follow the banks and wrap after FFFF,
    // so a read that starts at FEFF gets bank 7's byte for FF00, not the register.
    for (int i = 0; i < n; i++) dst[i] = hp75_byte(m, (uint16_t)(address + i));
  }
}

int hp75_write(hp75_machine_t* m, uint16_t address, const uint8_t* bytes, int n) {
  if (n <= 0) return 0;
  if (address >= RAM_BASE && address < RAM_TOP) {
    watch_check(m, address, bytes, n);
    const uint32_t end = m->ram_end;
    uint8_t* ram = m->ram;
    if ((uint32_t)address + (uint32_t)n <= end) {
      copy_bytes(ram + (address - RAM_BASE), bytes, n);
      return 0;
    }
    for (int i = 0; i < n; i++) {
      uint32_t a = (uint32_t)address + (uint32_t)i;
      if (a < end) ram[a - RAM_BASE] = bytes[i];
    }
    return 0;
  }
  // Writes below 8000 and in E000-FEFF fall through and are dropped.
  if (address >= IO_BASE) return io_write(m, address, bytes, n);
  return 0;
}

// A look without side effects: FF00 and up gives the byte of bank 7 and triggers no register. An
// unmapped bank reads FF.
uint8_t hp75_byte(const hp75_machine_t* m, uint16_t address) {
  const uint8_t* bank = m->banks[address >> 13];
  return bank ? bank[address & (HP75_BANK_SIZE - 1)] : 0xFF;
}

uint16_t hp75_word(const hp75_machine_t* m, uint16_t address) {
  return (uint16_t)(hp75_byte(m, address) | hp75_byte(m, (uint16_t)(address + 1)) << 8);
}

// Bypasses the watches and ignores addresses outside fitted RAM; the bank test drops C000-DFFF
// when the memory module is out.
void hp75_debug_write(hp75_machine_t* m, uint16_t address, uint8_t value) {
  if (address >= RAM_BASE && address < RAM_TOP && m->banks[address >> 13]) m->ram[address - RAM_BASE] = value;
}

void hp75_map_banks(hp75_machine_t* m) {
  m->ram_end = m->ram_module ? 0xE000 : 0xC000;
  if (m->system_rom) {
    // The 32 KB image isn't contiguous in the map: its first 24 KB sit at 0000-5FFF and its last 8
    // KB at E000-FFFF, leaving bank 3 for the window.
    for (int i = 0; i < 3; i++) m->banks[i] = m->rom + i * HP75_BANK_SIZE;
    m->banks[7] = m->rom + 3 * HP75_BANK_SIZE;
  } else {
    for (int i = 0; i < 3; i++) m->banks[i] = nullptr;
    m->banks[7] = nullptr;
  }
  m->banks[3] = m->window;
  m->banks[4] = m->ram;
  m->banks[5] = m->ram + HP75_BANK_SIZE;
  m->banks[6] = m->ram_module ? m->ram + 2 * HP75_BANK_SIZE : nullptr;
  // fetch_banks has no null entries, so fetching needs no test; an unmapped bank gives 0 there but
  // FF through hp75_byte.
  for (int i = 0; i < HP75_BANKS; i++) m->fetch_banks[i] = m->banks[i] ? m->banks[i] : zero_bank;
}

// Id 0 or an id without a page empties the window, which then reads FF. rom_slot isn't touched, so
// callers that need it keep it themselves.
void hp75_select_page(hp75_machine_t* m, uint8_t id) {
  m->window = nullptr;
  if (id) {
    for (int i = 0; i < m->page_count && i < HP75_PAGES_MAX; i++) {
      if (m->pages[i].id == id) {
        m->window = m->pages[i].data;
        break;
      }
    }
  }
  hp75_map_banks(m);
}

void hp75_default_window(hp75_machine_t* m) { hp75_select_page(m, HP75_PAGE_ALT); }
