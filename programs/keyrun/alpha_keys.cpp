#include "programs/keyrun/alpha_keys.h"

namespace {

const int32_t letter_keys[26] = {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 32, 33, 34,
                                 41, 42, 43, 51, 52, 53, 54, 61, 62, 63, 64, 71, 72};
const int32_t digit_keys[10] = {82, 72, 73, 74, 62, 63, 64, 52, 53, 54};

struct symbol_t {
  char c;
  bool shifted;
  int32_t key;
};
const symbol_t symbols[] = {
    {' ', false, 82}, {',', false, 83}, {'.', true, 83}, {'=', false, 73}, {'?', false, 74}, {':', false, 81},
    {'/', true, 81},  {'*', true, 71},  {'+', true, 61}, {'-', true, 51},
};

}  // namespace

int hp41_alpha_keys(char c, int32_t keys[2]) {
  if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') {
    keys[0] = letter_keys[c - 'a'];
    return 1;
  }
  if (c >= '0' && c <= '9') {
    keys[0] = HP41_SHIFT_KEY;
    keys[1] = digit_keys[c - '0'];
    return 2;
  }
  for (const symbol_t& s : symbols) {
    if (s.c != c) continue;
    if (!s.shifted) {
      keys[0] = s.key;
      return 1;
    }
    keys[0] = HP41_SHIFT_KEY;
    keys[1] = s.key;
    return 2;
  }
  return 0;
}
