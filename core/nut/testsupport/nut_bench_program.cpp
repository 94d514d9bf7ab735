/*
 * Keeps two endless Nut loops as source text and assembles them at address 0. Both functions share
 * a helper that aborts on an assembly error, so a caller gets a complete program, made anew on
 * each call.
 */
#include "core/nut/testsupport/nut_bench_program.h"

#include <cstdlib>
#include <string>

// When the last test sets the carry, the golong is not taken and the goto at address 21 closes the
// loop, with offset 2 - 21 = -19.
const char* const nut_bench_program = R"(
        nop
        set dec
  loop: a=a+1 w
        c=a+c m
        ? a<c x
        ?c goto skip
        c=c-1 wp
  skip: pt= 5
        lc 3
        gosub sub
        ldi 0x005
        sel ram
        reg=c 3
        c=reg 3
        b=a w
        a sr m
        ? b<>0 w
        golong loop
        goto loop
  sub:  c=c+c x
        rtn
)";

static nut_program_t assemble_or_abort(const char* source) {
  nut_program_t program;
  std::string error;
  if (!nut_assemble(source, 0, &program, &error)) abort();
  return program;
}

nut_program_t nut_bench_program_assemble() { return assemble_or_abort(nut_bench_program); }

const char* const nut_busy_display_program = R"(
        nop
        set dec
        b=0 w
        ldi 0x0FF       // a register without RAM, so that the LCD alone takes the writes
        sel ram
        ldi 0x0FD
        sel pfad
        disp toggle
  loop: a=a+1 w
        ac ex w
        reg=c 13        // one character in at the right, as the firmware writes them
        ac ex w
        goto loop
)";

nut_program_t nut_busy_display_program_assemble() { return assemble_or_abort(nut_busy_display_program); }
