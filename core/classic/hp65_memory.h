// How the Classic processor chip keeps HP-65 program memory in its
// "hp65_program" register: the top code at position 0, a pointer code, the
// 100 steps and, while a label search runs, a mark.
#pragma once

enum {
  HP65_PROGRAM_MAX = 103,
  HP65_LENGTH = 102,          // without a mark
  HP65_LENGTH_MARKED = 103,   // with a mark
  HP65_FLAGS = 8,
  HP65_CODE_TOP = 63,
  HP65_CODE_POINTER = 61,
  HP65_CODE_MARK = 57,
  HP65_CODE_LABEL = 43,
};
