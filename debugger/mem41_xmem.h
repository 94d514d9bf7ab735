// The X-Memory file directory of an HP-41: its files in directory order,
// with their types, sizes, program checksums and the memory regions their
// registers touch.
#pragma once
#include <cstdint>

#include "debugger/debug_target.h"
#include "debugger/mem41_reads.h"

enum { MEM41_XMEM_NAME = 8 };

struct mem41_xmem_file_t {
  uint32_t header;             // the file's first header register
  char name[MEM41_XMEM_NAME];  // up to 7 characters
  uint32_t type;               // 1 program, 2 data, 3 ASCII
  uint32_t size;               // registers, from the second header register
  uint32_t has_checksum;       // program files
  uint32_t bytes;              // program files: the bytes with the checksum
  uint8_t computed, stored, checksum_ok;
  uint32_t checksum_register;
  uint32_t checksum_byte;      // 6 (leftmost) to 0
  uint32_t regions;            // memory regions its registers touch (bit n: region n)
};

// Lists the files into `files` (at most `capacity`) and counts them all;
// without a list only counts. MEM41_TOO_MANY when the list was too small, MEM41_CORRUPT when the
// walk fails.
mem41_status_t mem41_list_xmem(const debug_target_t* target, mem41_xmem_file_t* files, int capacity, int* count);
