// The board's 512 KiB SPI serial flash: read, status, write enable, page
// program (AND into the cells), sector erase, busy times, block protection.
#include <cstring>

#include "core/lp_board/panamatik_board.h"

namespace {

// Emulates the serial flash one exchanged byte at a time. The first byte after selection is the
// command, the next three the address where one is needed, and the rest data. Reads answer during
// the exchange, while status writes, programs and erases are only collected and take effect at
// deselect, if writing is enabled and the chip is idle. Busy periods are end times on the
// microcontroller's cycle counter.
enum : uint8_t {
  FLASH_WRITE_STATUS = 0x01,
  FLASH_PAGE_PROGRAM = 0x02,
  FLASH_READ = 0x03,
  FLASH_WRITE_DISABLE = 0x04,
  FLASH_READ_STATUS = 0x05,
  FLASH_WRITE_ENABLE = 0x06,
  FLASH_SECTOR_ERASE = 0x20,
  STATUS_BUSY = 0x01,
  STATUS_WEL = 0x02,
};

enum : uint32_t {
  STATUS_BUSY_CYCLES = 20000,
  PROGRAM_BUSY_CYCLES = 6000,
  ERASE_BUSY_CYCLES = 180000,
  FAST_WINDOW_CYCLES = 80000,
};

// The two tables pair up by index as start and end (exclusive) of the protected range; a start at
// or above its end protects nothing.
const uint32_t protect_low[16] = {524288, 458752, 393216, 262144, 0, 0, 0, 0,
                                  458752, 393216, 262144, 0, 0, 524288, 524288, 524288};
const uint32_t protect_high[16] = {0, 524288, 524288, 524288, 65536, 131072, 262144, 524288,
                                   524288, 524288, 524288, 131072, 65536, 0, 0, 0};

bool busy(const panamatik_t* b) { return b->pic.cycle < b->sst_busy_until; }

// A block of the settings range that was cleared to zeros reads as erased.
bool zero_block(const panamatik_t* b, uint32_t address) {
  if (address < 0x6D000 || address > 0x6D9FF) return false;
  // Blocks are 128 bytes and aligned: address 0x6D085 tests 0x6D080 to 0x6D0FF. One nonzero byte
  // makes the whole block read as stored.
  const uint8_t* block = b->flash + (address & ~0x7Fu);
  for (int i = 0; i < 128; i++)
    if (block[i]) return false;
  return true;
}

}  // namespace

bool panamatik_flash_protected(uint8_t status, uint32_t address) {
  // Status bits 2 to 5 pick the range: status 0x04 gives index 1, protecting 458752 (0x70000) up
  // to the end of the flash.
  uint32_t index = (status >> 2) & 0x0F;
  return protect_low[index] < protect_high[index] && address >= protect_low[index] && address < protect_high[index];
}

uint8_t panamatik_flash_exchange(panamatik_t* b, uint8_t out) {
  uint16_t pos = b->sst_pos;
  if (b->sst_pos < 260) b->sst_pos++;  // past the address and a page of data only "more" counts
  if (pos == 0) {
    b->sst_command = out;
    b->sst_count = 0;
    b->sst_address = 0;
    // The enable bit changes at once, without waiting for deselect.
    if (out == FLASH_WRITE_ENABLE) b->sst_status |= STATUS_WEL;
    if (out == FLASH_WRITE_DISABLE) b->sst_status &= static_cast<uint8_t>(~STATUS_WEL);
    return 0xFF;
  }
  switch (b->sst_command) {
    case FLASH_READ:
      if (pos <= 3) {
        b->sst_address = ((b->sst_address << 8) | out) & (PANAMATIK_FLASH_BYTES - 1);
        return 0xFF;
      } else {
        // While busy the address stays put, so these reads skip no cells.
        if (busy(b)) return 0xFF;
        uint32_t a = b->sst_address;
        // Sequential reads wrap from 0x7FFFF to 0.
        b->sst_address = (a + 1) & (PANAMATIK_FLASH_BYTES - 1);
        return zero_block(b, a) ? 0xFF : b->flash[a];
      }
    case FLASH_READ_STATUS:
      // The busy bit is worked out from the cycle counter on each read, so firmware can poll it
      // within one selection.
      return static_cast<uint8_t>((b->sst_status & ~STATUS_BUSY) | (busy(b) ? STATUS_BUSY : 0));
    case FLASH_WRITE_STATUS:
      if (pos == 1) b->sst_data[0] = out, b->sst_count = 1;
      return 0xFF;
    case FLASH_PAGE_PROGRAM:
    case FLASH_SECTOR_ERASE:
      if (pos <= 3) {
        b->sst_address = ((b->sst_address << 8) | out) & (PANAMATIK_FLASH_BYTES - 1);
      } else if (b->sst_command == FLASH_PAGE_PROGRAM && b->sst_count < 256) {
        b->sst_data[b->sst_count++] = out;
      }
      return 0xFF;
    default:
      return 0xFF;
  }
}

void panamatik_flash_deselect(panamatik_t* b) {
  uint8_t command = b->sst_command;
  bool enabled = (b->sst_status & STATUS_WEL) && !busy(b);
  uint64_t now = b->pic.cycle;
  // The position is zeroed below, so a repeated deselect cannot run the remembered command twice.
  if (b->sst_pos > 0 && enabled) {
    if (command == FLASH_WRITE_STATUS && b->sst_count > 0) {
      b->sst_status = static_cast<uint8_t>((b->sst_status & 0x03) | (b->sst_data[0] & 0xFC));
      // Checking the start address alone is enough: protected ranges begin and end on 64 KiB
      // multiples, which no page or sector crosses.
      b->sst_busy_until = now + STATUS_BUSY_CYCLES;
    } else if (command == FLASH_PAGE_PROGRAM && b->sst_pos >= 4 && b->sst_count > 0 &&
               !panamatik_flash_protected(b->sst_status, b->sst_address)) {
      uint32_t page = b->sst_address & ~0xFFu;
      for (uint32_t i = 0; i < b->sst_count; i++) {
        // Data wraps inside its 256-byte page: four bytes from offset 0xFE land at 0xFE, 0xFF,
        // 0x00 and 0x01.
        uint32_t a = page | ((b->sst_address + i) & 0xFF);
        // Programming can only clear bits: 0xF0 programmed with 0x3C becomes 0x30. Setting bits
        // again takes a sector erase.
        b->flash[a] &= b->sst_data[i];
        if (a == PANAMATIK_MODEL_BYTE) {
          uint8_t v = b->flash[a];
          // The board type follows the programmed byte only when the family accepts it; otherwise
          // the earlier type stays.
          bool valid = b->family == 1 ? (v >= 5 && v <= 10) : v < 17;
          if (valid) b->type = v;
        }
      }
      b->writes++;
      b->sst_busy_until = now + PROGRAM_BUSY_CYCLES;
      b->fast_until = now + FAST_WINDOW_CYCLES;
      b->sst_status &= static_cast<uint8_t>(~STATUS_WEL);
    } else if (command == FLASH_SECTOR_ERASE && b->sst_pos >= 4 &&
               !panamatik_flash_protected(b->sst_status, b->sst_address)) {
      // The address is rounded down to 4 KiB: 0x12345 erases 0x12000 to 0x12FFF.
      std::memset(b->flash + (b->sst_address & ~0xFFFu), 0xFF, 4096);
      b->sst_busy_until = now + ERASE_BUSY_CYCLES;
      b->fast_until = now + FAST_WINDOW_CYCLES;
      b->sst_status &= static_cast<uint8_t>(~STATUS_WEL);
    }
  }
  b->sst_pos = 0;
  b->sst_count = 0;
}
