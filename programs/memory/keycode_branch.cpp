// Branch targets of models whose GTO and GSB name a step number.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/step_text.h"
#include "programs/memory/keycode_program.h"

namespace {

// An operand split into sign, width and value, so that it can be written back in its old form
// after the value moves.
struct target_t {
  bool negative;
  int width;  // digits of the old operand, at least 1
  long value;
};

// The step's branch target: its address codes joined into a number.
bool branch_target(const char* model, const keycode_step_t* step, int* first, int* count, target_t* t) {
  // Returns false for steps without an address and for operands that are not plain digits; the
  // caller leaves those steps as they are. Codes "1" and "3" join to "13", giving width 2 and
  // value 13.
  const char* tokens[KEYCODE_STEP_CODES];
  for (int i = 0; i < step->code_count; i++) tokens[i] = step->codes[i];
  if (!keycode_step_address(model, tokens, step->code_count, first, count) || *count < 1) return false;
  char joined[16] = "";
  size_t n = 0;
  for (int i = *first; i < *first + *count; i++) {
    size_t len = strlen(step->codes[i]);
    if (n + len > 15) break;
    memcpy(joined + n, step->codes[i], len);
    n += len;
  }
  joined[n] = 0;
  const char* digits = joined;
  // A minus sign counts only in the step's first code, and it is left out of the width.
  t->negative = *first == 0 && joined[0] == '-';
  if (t->negative) digits++;
  if (!digits[0] || strspn(digits, "0123456789") != strlen(digits)) return false;
  t->width = (int)strlen(digits);
  t->value = atol(digits);
  return true;
}

}  // namespace

// Call this before the row is inserted or removed, with the 1-based step number of the edit. The
// work is done on a copy, so a refusal leaves the caller's steps unchanged.
bool keycode_branch_renumber(const char* model, keycode_step_t* steps, int32_t count, int32_t position,
                             int32_t delta, char* message, size_t size) {
  if (!keycode_has_addresses(model)) return true;
  if (!steps || count <= 0 || position < 1 || position > count + 1 || delta == 0) return true;
  std::unique_ptr<keycode_step_t[]> copy(new (std::nothrow) keycode_step_t[(size_t)count]);
  if (!copy) {
    if (message && size) snprintf(message, size, "Could not prepare the program edit.");
    return false;
  }
  memcpy(copy.get(), steps, sizeof(keycode_step_t) * (size_t)count);
  int32_t capacity = keycode_capacity(model);
  for (int32_t i = 0; i < count; i++) {
    keycode_step_t* s = &copy[(size_t)i];
    int first = 0, n = 0;
    target_t t{};
    if (!branch_target(model, s, &first, &n, &t)) continue;
    // Only a target equal to position is caught, which covers the removal of one step, so delta
    // must not go below -1.
    if (delta < 0 && t.value == position) {
      if (message && size)
        snprintf(message, size, "Step %d branches to step %d, which the edit removes.", s->number, (int)t.value);
      return false;
    }
    if (t.value < position || t.value <= 0) continue;
    long moved = t.value + delta;
    // With a capacity of 98, an insert that would push target 98 to 99 is refused. Capacity 0 sets
    // no upper bound.
    if (moved < 1 || (capacity != 0 && moved > capacity)) {
      if (message && size)
        snprintf(message, size, "Step %d's branch target becomes %ld, outside program memory (1..%d).", s->number,
                 moved, capacity);
      return false;
    }
    char code[32];
    // The old width pads with zeros: 09 moved by 1 becomes 10, 10 moved by -1 becomes 09, and 99
    // may grow to 100.
    int w = snprintf(code, sizeof code, "%s%0*ld", t.negative ? "-" : "", t.width, moved);
    if (w < 0 || w > KEYCODE_CODE_MAX - 1) {
      if (message && size) snprintf(message, size, "Step %d's branch operand does not fit.", s->number);
      return false;
    }
    memcpy(s->codes[first], code, (size_t)w + 1);
    // The whole operand now sits in one code, so the separate digit codes after it are dropped
    // from the count.
    s->code_count = first + 1;
    char text[KEYCODE_TEXT_MAX];
    if (listing_step_text(model, s, text, sizeof text)) snprintf(s->text, sizeof s->text, "%s", text);
  }
  memcpy(steps, copy.get(), sizeof(keycode_step_t) * (size_t)count);
  return true;
}
