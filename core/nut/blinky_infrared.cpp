// The Blinky infrared chip: peripheral-9 words, the register hooks on data
// registers 32 to 47, the replaced data-write instruction, the timer and the
// transmitter.
#include "core/nut/blinky_infrared.h"

#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

enum { OP_DATA_WRITE = 0x2F0 };

// Goes straight to the RAM array, past the read and write hooks, so the chip can use its own
// registers while they are disabled for the program. The index must be 0 to 15.
uint8_t* reg_digits(nut_cpu_t* cpu, int i) { return cpu->ram[BLINKY_FIRST_REG + i]; }

uint8_t reg_byte(nut_cpu_t* cpu, int i) { return (uint8_t)(reg_digits(cpu, i)[1] * 16 + reg_digits(cpu, i)[0]); }

// Registers 8 to 15 hold one byte: the digits above it are zero.
void set_reg_byte(nut_cpu_t* cpu, int i, unsigned value) {
  uint8_t* d = reg_digits(cpu, i);
  memset(d, 0, NUT_WSIZE);
  d[0] = (uint8_t)(value & 15);
  d[1] = (uint8_t)((value >> 4) & 15);
}

unsigned control(nut_cpu_t* cpu) { return reg_byte(cpu, BLINKY_REG_CONTROL); }
void set_control(nut_cpu_t* cpu, unsigned value) { set_reg_byte(cpu, BLINKY_REG_CONTROL, value); }

blinky_t* blinky_of_cpu(nut_cpu_t* cpu) { return cpu && cpu->infrared_chip ? (blinky_t*)cpu->infrared_chip->data : nullptr; }

void update_flags(nut_cpu_t* cpu, blinky_t* bl) {
  // CPU flags 11 and 12 carry this chip's state only while it is selected. Otherwise they are left
  // alone, as here and in deselect.
  if (!bl->selected) return;
  cpu->ext_flag[12] = (bl->flags & BLINKY_FLAG_TIMER) != 0;
  cpu->ext_flag[11] = (bl->flags & BLINKY_FLAG_SEND) != 0;
}

void deselect(nut_cpu_t* cpu, blinky_t* bl) {
  if (!bl->selected) return;
  cpu->ext_flag[11] = 0;
  cpu->ext_flag[12] = 0;
  bl->selected = 0;
}

uint32_t timer_period(nut_cpu_t* cpu) {
  return (reg_byte(cpu, BLINKY_REG_MODE) & BLINKY_MODE_LONG_TIMER) ? BLINKY_TIMER_LONG : BLINKY_TIMER_SHORT;
}

void read_hook(sim_t* sim, nut_cpu_t* cpu, int reg, uint8_t* digits) {
  // A disabled chip reads as zeros, but the stored digits stay and reappear once it is enabled.
  if (control(cpu) & BLINKY_CONTROL_ENABLED)
    memcpy(digits, cpu->ram[reg], NUT_WSIZE);
  else
    memset(digits, 0, NUT_WSIZE);
}

void write_hook(sim_t* sim, nut_cpu_t* cpu, int reg, const uint8_t* digits) {
  if (!(control(cpu) & BLINKY_CONTROL_ENABLED)) return;
  memcpy(cpu->ram[reg], digits, NUT_WSIZE);
  // Data registers 40 to 47 are the byte registers, so just their two low digits survive a write.
  if (reg >= BLINKY_FIRST_REG + 8) memset(cpu->ram[reg] + 2, 0, NUT_WSIZE - 2);
}

void op_data_write(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  blinky_t* bl = blinky_of_cpu(cpu);
  // With data register 32 addressed, the instruction loads the control byte from C's two low
  // digits instead of storing data. This works while the chip is disabled, which lets a program
  // enable it: digits 4 and 0 give 0x40, the enabled bit. Any other address goes to the
  // instruction found at installation.
  if (cpu->ram_addr == BLINKY_FIRST_REG) {
    set_control(cpu, (unsigned)(cpu->c[1] * 16 + cpu->c[0]));
  } else if (bl && bl->replaced_data_write) {
    bl->replaced_data_write(sim, cpu, opcode);
  }
}

void command(nut_cpu_t* cpu, blinky_t* bl, int b) {
  switch (b) {
    // 0x30 contains the timer bit but not the enabled bit, so the registers become unreadable to
    // the program.
    case 1: set_control(cpu, 0x30); break;
    case 2:
      set_control(cpu, control(cpu) | BLINKY_CONTROL_TIMER);
      set_reg_byte(cpu, BLINKY_REG_COPY, control(cpu));
      break;
    case 3: set_control(cpu, control(cpu) & ~(unsigned)BLINKY_CONTROL_TIMER); break;
    case 4: set_control(cpu, control(cpu) | BLINKY_CONTROL_ENABLED); break;
    case 5:
      set_control(cpu, control(cpu) & ~(unsigned)BLINKY_CONTROL_ENABLED);
      deselect(cpu, bl);
      break;
    case 8: deselect(cpu, bl); break;
    // The step counters are left alone, so a byte already in transmission is still delivered.
    case 7:
      set_control(cpu, 0);
      bl->flags = 0;
      break;
    default: break;
  }
}

void after_register_write(nut_cpu_t* cpu, blinky_t* bl, int b) {
  if (b == BLINKY_REG_MODE) {
    unsigned mode = reg_byte(cpu, BLINKY_REG_MODE);
    // Mode bit 0x80 can set the same control bit but does not clear it when absent.
    if (mode & 0x80) set_control(cpu, control(cpu) | 0x80);
    set_reg_byte(cpu, BLINKY_REG_COPY, mode);
  } else if (b == BLINKY_REG_TIMER) {
    unsigned count = reg_byte(cpu, BLINKY_REG_TIMER);
    // One count is taken off at once because expiry needs a further period after the count reaches
    // zero. With the timer on, writing 5 stores 4; four periods bring it to 0 and the fifth
    // expires, 5 x 75 = 375 steps with the short period.
    if (count && (control(cpu) & BLINKY_CONTROL_TIMER)) set_reg_byte(cpu, BLINKY_REG_TIMER, count - 1);
    bl->flags &= (uint16_t)~BLINKY_FLAG_TIMER;
    bl->alarm_cycles = timer_period(cpu);
  } else if (b == BLINKY_REG_SEND) {
    if (control(cpu) & BLINKY_CONTROL_TIMER) bl->flags |= BLINKY_FLAG_SEND;
  }
}

bool blinky_peripheral(sim_t* sim, int word) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  blinky_t* bl = blinky_of_cpu(cpu);
  if (!bl) return false;
  cpu->carry = 0;
  // Bits 6 to 9 give the register or command number and bits 1 to 2 the kind of access. For
  // example, 0x282 has number 10 and kind 1, so C receives Blinky register 10.
  int b = (word >> 6) & 15;
  switch ((word >> 1) & 3) {
    case 1: memcpy(cpu->c, reg_digits(cpu, b), NUT_WSIZE); break;
    case 2: command(cpu, bl, b); break;
    case 3: break;
    default:
      if (b >= 8) {
        memset(reg_digits(cpu, b) + 2, 0, NUT_WSIZE - 2);
        // A write to the control register this way keeps its byte and merely clears the digits
        // above it; the break leaves the whole switch, so no follow-up runs.
        if (b == BLINKY_REG_CONTROL) break;
        set_reg_byte(cpu, b, (unsigned)(cpu->c[1] * 16 + cpu->c[0]));
      } else {
        memcpy(reg_digits(cpu, b), cpu->c, NUT_WSIZE);
      }
      after_register_write(cpu, bl, b);
      break;
  }
  update_flags(cpu, bl);
  return false;
}

void step(sim_t* sim, nut_cpu_t* cpu, blinky_t* bl) {
  // The alarm counts down only while the timer bit is set, so stopping the timer pauses the
  // current period and restarting resumes it.
  if (bl->alarm_cycles && (control(cpu) & BLINKY_CONTROL_TIMER) && --bl->alarm_cycles == 0) {
    unsigned count = reg_byte(cpu, BLINKY_REG_TIMER);
    if (count) {
      set_reg_byte(cpu, BLINKY_REG_TIMER, count - 1);
      bl->alarm_cycles = timer_period(cpu);
    } else if (control(cpu) & BLINKY_CONTROL_ENABLED) {
      bl->flags |= BLINKY_FLAG_TIMER;
      cpu->awake = 1;
    }
  }
  // Delivery comes before loading, so a waiting byte starts in the very step that finishes the
  // previous one, and consecutive bytes arrive 78 steps apart. Without a sink the byte is dropped
  // with the same timing.
  if (bl->busy_cycles && --bl->busy_cycles == 0 && bl->sink) bl->sink(bl->sink_context, bl->transmitter);
  if ((bl->flags & BLINKY_FLAG_SEND) && bl->busy_cycles == 0) {
    bl->transmitter = reg_byte(cpu, BLINKY_REG_SEND);
    bl->flags &= (uint16_t)~BLINKY_FLAG_SEND;
    bl->busy_cycles = BLINKY_SEND_STEPS;
  }
  update_flags(cpu, bl);
}

void unhook(nut_cpu_t* cpu, chip_t* chip, blinky_t* bl) {
  // Guards the CPU's hooks against removal by a chip that does not own them.
  if (cpu->infrared_chip != chip) return;
  deselect(cpu, bl);
  cpu->infrared_chip = nullptr;
  // Puts back the instruction saved at creation, which must happen before the record holding it is
  // freed.
  nut_install_op(cpu, OP_DATA_WRITE, bl->replaced_data_write);
  nut_pf_instr_attach(cpu, BLINKY_PERIPHERAL, nullptr);
  for (int i = 0; i < BLINKY_REGS; i++) nut_ram_hook(cpu, BLINKY_FIRST_REG + i, nullptr, nullptr);
}

int blinky_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  blinky_t* bl = (blinky_t*)chip->data;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!bl || !cpu) return 0;
  switch (event) {
    case EVENT_CYCLE: step(sim, cpu, bl); break;
    case EVENT_RESET:
      bl->flags = 0;
      bl->alarm_cycles = 0;
      bl->busy_cycles = 0;
      deselect(cpu, bl);
      break;
    case EVENT_SELECT_PERIPHERAL:
      if (arg1 == BLINKY_PERIPHERAL) {
        bl->selected = 1;
        update_flags(cpu, bl);
      } else {
        deselect(cpu, bl);
      }
      break;
    case EVENT_PERIPH_SELECT:
    case EVENT_RAM_SELECT: deselect(cpu, bl); break;
    case EVENT_RESTORE_COMPLETED: update_flags(cpu, bl); break;
    case EVENT_REMOVING:
      unhook(cpu, chip, bl);
      free(bl);
      // With the data pointer null, later events return at the check above instead of using freed
      // memory.
      chip->data = nullptr;
      break;
    default: break;
  }
  return 0;
}

const register_descriptor_t blinky_registers[] = {
    {"flags", 13, 1, 16, offsetof(blinky_t, flags), 2, nullptr, nullptr, 0},
    {"alarm_cycles", 32, 1, 16, offsetof(blinky_t, alarm_cycles), 4, nullptr, nullptr, 0},
    {"busy_cycles", 32, 1, 16, offsetof(blinky_t, busy_cycles), 4, nullptr, nullptr, 0},
    {"transmitter", 8, 1, 16, offsetof(blinky_t, transmitter), 1, nullptr, nullptr, 0},
    {"selected", 1, 1, 16, offsetof(blinky_t, selected), 1, nullptr, nullptr, 0},
};

const chip_descriptor_t blinky_descriptor = {
    "Blinky infrared", CHIP_KIND_BLINKY, (int32_t)(sizeof blinky_registers / sizeof blinky_registers[0]),
    blinky_registers, blinky_event};

}  // namespace

chip_t* blinky_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // The CPU has a single slot for an infrared chip, so a second one is refused before anything is
  // allocated or hooked.
  if (!cpu || sim->arch != ARCH_NUT || cpu->infrared_chip) return nullptr;
  if (cpu->printer_chip) {
    diag_error("Blinky infrared not added: the printer module holds peripheral 9\n");
    return nullptr;
  }
  blinky_t* bl = (blinky_t*)alloc_zeroed(sizeof(blinky_t));
  chip_t* chip = install_chip_record(sim, module, &blinky_descriptor, bl);
  cpu->infrared_chip = chip;
  sim->ops->create_ram(sim, BLINKY_FIRST_REG, BLINKY_REGS);
  for (int i = 0; i < BLINKY_REGS; i++) nut_ram_hook(cpu, BLINKY_FIRST_REG + i, read_hook, write_hook);
  // The previous handler is kept both for forwarding other addresses and for restoring on removal.
  bl->replaced_data_write = nut_install_op(cpu, OP_DATA_WRITE, op_data_write);
  nut_pf_instr_attach(cpu, BLINKY_PERIPHERAL, blinky_peripheral);
  // Reset clears the flags, counters and selection, but not the registers in RAM.
  chip_event(sim, chip, EVENT_RESET, 0, 0, nullptr);
  return chip;
}

bool blinky_set_sink(chip_t* chip, blinky_sink_fn sink, void* context) {
  // Comparing the descriptor's address proves the chip's data is a blinky_t before the cast.
  if (!chip || chip->descriptor != &blinky_descriptor || !chip->data) return false;
  blinky_t* bl = (blinky_t*)chip->data;
  bl->sink = sink;
  bl->sink_context = sink ? context : nullptr;
  return true;
}
