// The X-Memory directory walk is not built yet: it never lists a file.
#include "debugger/mem41_xmem.h"

mem41_status_t mem41_list_xmem(const debug_target_t*, mem41_xmem_file_t*, int, int* count) {
  if (count) *count = 0;
  return MEM41_NOT_SUPPORTED;
}
