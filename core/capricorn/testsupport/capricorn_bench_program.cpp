/*
 * Defines assembler source as one string; the JMP before sub closes the loop, so only JSB reaches
 * sub.
 */
#include "core/capricorn/testsupport/capricorn_bench_program.h"

const char* const capricorn_bench_program = R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
loop: LDM R40,=1,2,3,4,5,6,7,8
      ADM R40,R50
      ICB R20
      JNZ skip
      DCM R22
skip: STMD R40,=8200H
      LDMD R50,=8200H
      JSB =sub
      BCD
      ADM R26,=1,0
      BIN
      CMB R20,=10H
      JMP loop
sub:  ORB R30,R31
      RTN
)";
