/*
 * Both programs loop without end, so the caller has to bound the run; the display toggle stands
 * before the loop label and runs once.
 */
#include "core/classic/testsupport/classic_bench_program.h"

const char* const classic_bench_program =
    "       display toggle\n"
    "       c -> data address\n"
    "loop:  a + 1 -> a[w]\n"
    "       c + 1 -> c[x]\n"
    "       if a >= c[m]\n"
    "       if no carry go to skip\n"
    "       shift left a[ms]\n"
    "skip:  5 -> p\n"
    "       load constant 3\n"
    "       a exchange b[wp]\n"
    "       1 -> s4\n"
    "       if s4 = 0\n"
    "       c -> data\n"
    "       jsb sub\n"
    "       go to loop\n"
    "sub:   b -> c[x]\n"
    "       return\n";

// The second exchange undoes the first: B holds the count for one instruction, then zero again.
const char* const classic_busy_display_program =
    "       display toggle\n"
    "loop:  a + 1 -> a[w]\n"
    "       0 -> b[w]\n"
    "       c + 1 -> c[x]\n"
    "       b exchange c[x]\n"
    "       b exchange c[x]\n"
    "       go to loop\n";
