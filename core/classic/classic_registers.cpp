// Register table of the CTC/ARC chip. Registers that the processor uses as
// indexes or as parts of a ROM address refuse values wider than the
// register, so that a state file or a debugger cannot send the processor
// outside its arrays.
#include <cstddef>

#include "core/chips/chip.h"
#include "core/classic/classic_state.h"

namespace {

// Stores the value when it fits in `count` bits.
bool classic_set_bounded(sim_t*, chip_t*, void* element, size_t size, uint64_t value, int count) {
  if (count < 64 && (value >> count) != 0) return false;
  register_default_set(element, size, value);
  return true;
}

// The program memory has 102 positions, or 103 while a mark is present.
bool hp65_set_length(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int) {
  if (value != HP65_LENGTH && value != HP65_LENGTH_MARKED) return false;
  return classic_set_bounded(sim, chip, element, size, value, 7);
}

#define CL_OFF(field) offsetof(classic_state_t, field)
#define CL_DIGITS(name) {#name, 56, 1, 16, CL_OFF(name), sizeof(digit_reg_t), digits_get, digits_set, DIGIT_REG_DIGITS}
#define CL_FIELD(name, width, count, radix) \
  {#name, width, count, radix, CL_OFF(name), sizeof(((classic_state_t*)nullptr)->name[0]), nullptr, classic_set_bounded, width}
#define CL_SCALAR(name, width, radix) \
  {#name, width, 1, radix, CL_OFF(name), sizeof(((classic_state_t*)nullptr)->name), nullptr, classic_set_bounded, width}

const register_descriptor_t classic_registers[] = {
    CL_DIGITS(a),
    CL_DIGITS(b),
    CL_DIGITS(c),
    CL_DIGITS(d),
    CL_DIGITS(e),
    CL_DIGITS(f),
    CL_DIGITS(m),
    CL_SCALAR(p, 4, 16),
    CL_SCALAR(carry, 1, 2),
    CL_FIELD(s, 1, CLASSIC_STATUS_BITS, 2),
    CL_FIELD(ext_flag, 1, CLASSIC_EXT_FLAGS, 2),
    CL_SCALAR(group, 1, 2),
    CL_SCALAR(rom, 3, 8),
    CL_SCALAR(pc, 8, 8),
    CL_SCALAR(ret_pc, 8, 8),
    CL_SCALAR(del_group_flag, 1, 2),
    CL_SCALAR(del_group, 1, 2),
    CL_SCALAR(del_rom_flag, 1, 2),
    CL_SCALAR(del_rom, 3, 8),
    CL_SCALAR(display_enable, 1, 2),
    CL_SCALAR(ram_addr, 8, 16),
    CL_SCALAR(key_buf, 9, 16),
    // HP-65 program memory
    CL_FIELD(hp65_flags, 1, HP65_FLAGS, 2),
    {"hp65_length", 7, 1, 10, CL_OFF(hp65_length), 1, nullptr, hp65_set_length, 7},
    CL_SCALAR(hp65_buffer, 6, 8),
    CL_SCALAR(hp65_offset, 6, 8),
    CL_SCALAR(hp65_busy, 4, 10),
    CL_SCALAR(hp65_end, 2, 2),
    CL_FIELD(hp65_program, 6, HP65_PROGRAM_MAX, 8),
};

#undef CL_OFF
#undef CL_DIGITS
#undef CL_FIELD
#undef CL_SCALAR

enum {
  CLASSIC_REGISTER_COUNT = 22,
  HP65_REGISTER_COUNT = (int)(sizeof classic_registers / sizeof classic_registers[0]),
};
static_assert(HP65_REGISTER_COUNT == 29, "the HP-65 table adds seven registers");

const chip_descriptor_t classic_chip = {.name = "CTC/ARC",
                                        .kind = CHIP_KIND_CLASSIC_CPU,
                                        .register_count = CLASSIC_REGISTER_COUNT,
                                        .registers = classic_registers,
                                        .event = classic_event};
const chip_descriptor_t hp65_chip = {.name = "CTC/ARC",
                                     .kind = CHIP_KIND_CLASSIC_CPU,
                                     .register_count = HP65_REGISTER_COUNT,
                                     .registers = classic_registers,
                                     .event = classic_event};

}  // namespace

const chip_descriptor_t* classic_descriptor(bool hp65) { return hp65 ? &hp65_chip : &classic_chip; }
