/*
 * Looks up HP-95C instructions in a fixed table, by row index or by comparing key codes, and
 * decodes packed-BCD bytes.
 */
#include "programs/keycode/hp95c_program.h"

#include <cstdio>
#include <cstring>

#include "programs/keycode/listing_text.h"

namespace {
struct hp95c_row_t {
  const char* codes;
  const char* name;
};
#include "programs/keycode/hp95c_instruction_data.inc"
}  // namespace

bool hp95c_instruction(int index, listing_step_t* step) {
  if (!step || index < 0 || index >= HP95C_INSTRUCTIONS) return false;
  memset(step, 0, sizeof *step);
  step->number = -1;
  // Codes gather in a copy, so a row that does not fit leaves the caller's step zeroed with number
  // -1.
  listing_step_t s = *step;
  for (const char* p = hp95c_rows[index].codes; *p;) {
    while (*p == ' ') p++;
    size_t len = strcspn(p, " ");
    if (!len) break;
    if (len > 3 || s.code_count == LISTING_MAX_CODES) return true;  // leaves the step empty
    memcpy(s.codes[s.code_count++], p, len);
    p += len;
  }
  *step = s;
  return true;
}

bool hp95c_step_name(const listing_step_t* step, char out[HP95C_NAME_MAX]) {
  if (!out) return false;
  out[0] = 0;
  if (!step || step->code_count < 1 || step->code_count > LISTING_MAX_CODES) return false;
  for (int i = 0; i < HP95C_INSTRUCTIONS; i++) {
    listing_step_t row;
    // Rows that did not fit have no codes and cannot match, since the step has at least one.
    if (!hp95c_instruction(i, &row) || row.code_count != step->code_count) continue;
    bool same = true;
    for (int k = 0; k < row.code_count && same; k++) same = strncmp(row.codes[k], step->codes[k], sizeof row.codes[k]) == 0;
    if (same) {
      snprintf(out, HP95C_NAME_MAX, "%s", hp95c_rows[i].name);
      return true;
    }
  }
  return false;
}

int bcd_byte_value(uint32_t byte) {
  // 160 is 0xA0, the first byte whose high digit exceeds 9; 0x42 gives 4 * 10 + 2 = 42.
  if (byte >= 160 || (byte & 15) > 9) return 0;
  return (int)(byte >> 4) * 10 + (int)(byte & 15);
}
