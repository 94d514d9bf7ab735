#include "core/nut/testsupport/nut_bench_program.h"

#include <cstdlib>
#include <string>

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
)";;

nut_program_t nut_bench_program_assemble() {
  nut_program_t program;
  std::string error;
  if (!nut_assemble(nut_bench_program, 0, &program, &error)) abort();
  return program;
}
