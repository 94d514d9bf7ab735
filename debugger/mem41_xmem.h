// The X-Memory file directory of an HP-41: its files in directory order.
#pragma once
#include <cstdint>

#include "debugger/debug_target.h"
#include "debugger/mem41_reads.h"

enum { MEM41_XMEM_NAME = 8 };

struct mem41_xmem_file_t {
  char name[MEM41_XMEM_NAME];  // up to 7 characters
  uint32_t header;             // the file's first header register
  uint32_t regions;            // memory regions its registers touch (bit n: region n)
};

// Lists the files into `files` (at most `capacity`); without a list only
// counts. MEM41_TOO_MANY when the list was too small.
mem41_status_t mem41_list_xmem(const debug_target_t* target, mem41_xmem_file_t* files, int capacity, int* count);
