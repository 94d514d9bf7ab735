// The HP-41's HP-IL controller chip: registers, sending and receiving,
// status lines, wake-up and the IDY poll.
#include "core/nut/hpil_controller.h"

#include <cstddef>
#include <cstdlib>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/hpil/hpil_chip_status.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

// Holds the HP-IL chip as register bytes plus a send and receive phase, and ties it to the Nut.
// Register writes arrive through the peripheral words or the write opcodes and meet in
// hpil_chip_write, where R2 starts a frame. The link's callback takes that frame and
// hpil_chip_receive brings one back; with no link, or when the callback declines, the send itself
// completes the loop. Both ends report through R1, so a change to R1 or the latch must be followed
// by hpil_chip_update_flags for the Nut to see it.
enum { R0 = 0, R1 = 1, R2 = 2, R3 = 3, R4 = 4, R5 = 5, R6 = 6, LATCH = HPIL_CHIP_LATCH };
// READ_WORD has bit 1 set and a write needs it clear, so one peripheral word cannot do both.
enum { PERIPHERALS = 8, WRITE_OPCODE = 0x200, WRITE_OPCODE_STEP = 0x40, READ_WORD = 0x3A, READ_MASK = 0x3E };
enum : uint8_t {
  R0_CONTROLLER = 0x40,
  LATCH_LINES = 0x01,  // the status lines reach the Nut
  R3_WAKE = 0x40       // wake-up and the IDY poll
};
// The one frame sent while another is out.
enum : hpil_frame_t { FRAME_ALWAYS_SENT = 0x623 };
// The Nut's flag inputs that take R1 bits 0-4.
const int flag_inputs[5] = {10, 9, 8, 7, 6};

extern const chip_descriptor_t hpil_chip_descriptor;

struct replaced_ops_t {
  nut_op_fn op[PERIPHERALS];
};

// The chip's state and the Nut operations it replaced.
struct hpil_chip_record_t {
  // Must stay first: the register table takes its offsets from hpil_chip_t, and they fit the whole
  // record only while both start at the same address.
  hpil_chip_t chip;
  replaced_ops_t replaced;
};

hpil_chip_t* state(chip_t* chip) { return hpil_chip_of(chip); }

// Asleep with the display still on. With the display off, neither the wake-up nor the IDY poll
// acts.
bool light_sleep(const nut_cpu_t* cpu) { return !cpu->awake && cpu->display_on; }

void hpil_chip_update_flags(sim_t* sim, hpil_chip_t* h) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu) return;
  // With the latch bit clear all five inputs are driven to 0, whatever R1 holds. With it set, R1 =
  // 0x11 raises flags 10 and 6 and lowers 9, 8 and 7.
  uint8_t s = (h->reg[LATCH] & LATCH_LINES) ? h->reg[R1] : 0;
  for (int bit = 0; bit < 5; bit++) cpu->ext_flag[flag_inputs[bit]] = (s >> bit) & 1;
}

void wake(sim_t* sim, const hpil_chip_t* h) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !light_sleep(cpu) || !(h->reg[R3] & R3_WAKE)) return;
  bool controller = (h->reg[R0] & R0_CONTROLLER) != 0;
  // A controller wakes the Nut for a service request; in any other role a taken frame or an IFC
  // does it.
  bool cause = controller ? (h->reg[R1] & HPIL_R1_SERVICE) != 0 : (h->reg[R1] & (HPIL_R1_TAKEN | HPIL_R1_IFC)) != 0;
  if (cause) cpu->awake = 1;
}

// Clears the latch along with R0-R7, so the flag inputs fall too. The link, the auto_idy choice
// and the last frames survive.
void reset(sim_t* sim, hpil_chip_t* h) {
  for (uint8_t& r : h->reg) r = 0;
  h->reg[R0] = 0x81;
  h->reg[R4] = h->reg[R5] = h->reg[R6] = 1;
  h->mode = HPIL_MODE_IDLE;
  // A frame still out before the reset must not block the next send.
  h->loop_closed = 1;
  h->idy_cycles = 0;
  hpil_chip_update_flags(sim, h);
}

void idy_poll(sim_t* sim, chip_t* chip, hpil_chip_t* h) {
  if (!h->auto_idy) return;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !light_sleep(cpu) || !(h->reg[R3] & R3_WAKE) || !(h->reg[R0] & R0_CONTROLLER)) return;
  // The count only runs while the conditions above hold. A count of 64 lets 63 cycle events pass
  // and sends on the 64th; a count of 0 sends at once.
  if (h->idy_cycles != 0) h->idy_cycles--;
  if (h->idy_cycles != 0) return;
  hpil_chip_send(sim, chip, HPIL_IDY_C0);
  double hz = sim->calcdef ? calcdef_get_clock_frequency(sim->calcdef) : 0;
  // At 358400 Hz this gives 358400 / 5600 = 64. A clock below 5600 Hz, or none, gives 0, so each
  // eligible cycle polls.
  h->idy_cycles = hz > 0 ? (int32_t)(hz / (double)HPIL_IDY_DIVISOR) : 0;
}

// Peripheral words while peripheral 0-7 is selected; the selected number is
// the register.
bool hpil_chip_peripheral(sim_t* sim, int word) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !cpu->hpil_chip) return false;
  int r = cpu->selpf;
  // The value is bits 2-9 of the word: 0x114 writes 0x45.
  if (!(word & 2)) hpil_chip_write(sim, cpu->hpil_chip, r, (uint8_t)(word >> 2));
  if ((word & READ_MASK) == READ_WORD) {
    uint8_t value = hpil_chip_read(sim, cpu->hpil_chip, r);
    // All of C is cleared first, so only the two low digits carry the value: 0xA5 leaves C[0] = 5
    // and C[1] = 10.
    for (uint8_t& d : cpu->c) d = 0;
    cpu->c[0] = value & 15;
    cpu->c[1] = value >> 4;
  }
  return false;
}

// The register-write opcodes 200 + 40n hex: register n takes C[1] x 16 + C[0].
void write_hpil_from_nut(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  // Opcode 2C0 hex gives 11 - 8 = register 3; C[1] = 4 and C[0] = 1 give the value 0x41.
  if (cpu->hpil_chip)
    hpil_chip_write(sim, cpu->hpil_chip, (opcode >> 6) - 8, (uint8_t)(cpu->c[1] * 16 + cpu->c[0]));
}

// Does nothing unless this chip is the one the processor points to, so another chip's hooks stay
// in place.
void unhook(nut_cpu_t* cpu, chip_t* chip, hpil_chip_record_t* record) {
  if (!cpu || cpu->hpil_chip != chip) return;
  cpu->hpil_chip = nullptr;
  for (int n = 0; n < PERIPHERALS; n++) {
    nut_pf_instr_attach(cpu, n, nullptr);
    nut_install_op(cpu, WRITE_OPCODE + WRITE_OPCODE_STEP * n, record->replaced.op[n]);
  }
}

int hpil_chip_event(sim_t* sim, chip_t* chip, int event, int, int, void*) {
  hpil_chip_t* h = state(chip);
  if (!h) return 0;
  switch (event) {
    case EVENT_CYCLE: idy_poll(sim, chip, h); break;
    case EVENT_RESET: reset(sim, h); break;
    // The flag inputs are derived from R1 and the latch, so they are worked out again from the
    // restored registers.
    case EVENT_RESTORE_COMPLETED: hpil_chip_update_flags(sim, h); break;
    case EVENT_REMOVING:
      // Must come before the free, since the operations to put back are stored in the record.
      unhook(nut_cpu_of_sim(sim), chip, (hpil_chip_record_t*)chip->data);
      free(chip->data);
      chip->data = nullptr;
      break;
    default: break;
  }
  return 0;
}

#define HPIL_REG(name, width, count, field, size) \
  {name, width, count, 16, offsetof(hpil_chip_t, field), size, nullptr, nullptr, 0}

// The callback, its context and the replaced operations are pointers of the running program and
// have no entry here.
const register_descriptor_t hpil_chip_registers[] = {
    HPIL_REG("register", 8, HPIL_CHIP_REGISTERS, reg, 1),
    HPIL_REG("mode", 8, 1, mode, 1),
    HPIL_REG("last_frame", 11, 1, last_frame, 2),
    HPIL_REG("last_command", 11, 1, last_command, 2),
    HPIL_REG("idy_cycles", 32, 1, idy_cycles, 4),
    HPIL_REG("loop_closed", 1, 1, loop_closed, 1),
    HPIL_REG("auto_idy", 1, 1, auto_idy, 1),
};

const chip_descriptor_t hpil_chip_descriptor = {
    .name = "HP-IL controller",
    .kind = CHIP_KIND_HPIL,
    .register_count = (int32_t)(sizeof hpil_chip_registers / sizeof hpil_chip_registers[0]),
    .registers = hpil_chip_registers,
    .event = hpil_chip_event,
};

}  // namespace

chip_t* hpil_chip_create(sim_t* sim, plugged_module_t* module, int, int32_t, int32_t) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || sim->arch != ARCH_NUT || cpu->hpil_chip) return nullptr;
  hpil_chip_record_t* record = (hpil_chip_record_t*)alloc_zeroed(sizeof(hpil_chip_record_t));
  // Set here and not in reset, so a later reset keeps what hpil_chip_set_auto_idy chose.
  record->chip.auto_idy = 1;
  chip_t* chip = install_chip_record(sim, module, &hpil_chip_descriptor, record);
  cpu->hpil_chip = chip;
  for (int n = 0; n < PERIPHERALS; n++) {
    nut_pf_instr_attach(cpu, n, hpil_chip_peripheral);
    // The operation that was installed before is kept for unhook to put back.
    record->replaced.op[n] = nut_install_op(cpu, WRITE_OPCODE + WRITE_OPCODE_STEP * n, write_hpil_from_nut);
  }
  chip_event(sim, chip, EVENT_RESET, 0, 0, nullptr);
  return chip;
}

hpil_chip_t* hpil_chip_of(chip_t* chip) {
  // The descriptor is compared before the cast, so another chip's data is not taken for this
  // record.
  if (!chip || chip->descriptor != &hpil_chip_descriptor || !chip->data) return nullptr;
  return &((hpil_chip_record_t*)chip->data)->chip;
}

uint8_t hpil_chip_read(sim_t* sim, chip_t* chip, int r) {
  hpil_chip_t* h = state(chip);
  if (!h || r < 0 || r > 7) return 0;
  uint8_t value = h->reg[r];
  if (r == R2) {
    // Reading R2 accepts the taken frame. Its control bits go into the latch, so a following write
    // of R2 sends with the same ones.
    if (h->reg[R1] & HPIL_R1_TAKEN) h->reg[LATCH] = (uint8_t)((h->reg[LATCH] & ~HPIL_R1_CONTROL) | (h->reg[R1] & HPIL_R1_CONTROL));
    h->reg[R1] &= (uint8_t)~HPIL_R1_TAKEN;
    hpil_chip_update_flags(sim, h);
  }
  return value;
}

void hpil_chip_write(sim_t* sim, chip_t* chip, int r, uint8_t value) {
  hpil_chip_t* h = state(chip);
  if (!h || r < 0 || r > 7) return;
  switch (r) {
    case R0:
      if (value & HPIL_R0_CLEAR) {
        h->reg[LATCH] &= (uint8_t)~LATCH_LINES;
        h->mode = HPIL_MODE_IDLE;
        h->reg[R1] = (uint8_t)((h->reg[R1] & HPIL_R1_CONTROL) | HPIL_R1_AVAILABLE);
      }
      if (value & HPIL_R0_CLEAR_IFC) h->reg[R1] &= (uint8_t)~HPIL_R1_IFC;
      // Bits 1 and 2 are not stored and read back as 0.
      h->reg[R0] = value & 0xF9;
      hpil_chip_update_flags(sim, h);
      break;
    case R1:
      // A write of R1 goes to the latch; reading R1 still gives the status.
      h->reg[LATCH] = value;
      hpil_chip_update_flags(sim, h);
      break;
    // The latched control bits become frame bits above the data byte: control bit 7 with value
    // 0x3F makes 0x43F.
    case R2: hpil_chip_send(sim, chip, (hpil_frame_t)(((h->reg[LATCH] & HPIL_R1_CONTROL) << 3) | value)); break;
    default: h->reg[r] = value; break;
  }
}

void hpil_chip_send(sim_t* sim, chip_t* chip, hpil_frame_t frame) {
  hpil_chip_t* h = state(chip);
  if (!h) return;
  hpil_frame_t f = frame & (HPIL_FRAME_LIMIT - 1);
  if (h->callback) {
    // While a frame is out, another one is dropped, not queued.
    if (h->loop_closed != 1 && f != FRAME_ALWAYS_SENT) return;
    // A send from idle starts a round trip; a send after an arrival passes that frame on and ends
    // the phase.
    if (h->mode == HPIL_MODE_IDLE)
      h->mode = HPIL_MODE_SENT;
    else if (h->mode == HPIL_MODE_ARRIVED)
      h->mode = HPIL_MODE_IDLE;
    // Set before the callback, so a link that calls hpil_chip_receive from inside it can close the
    // loop again.
    h->loop_closed = 0;
    // RFC leaves R1 and last_frame alone, so they still describe the frame sent before it.
    if (f != HPIL_RFC) {
      h->reg[R1] &= (uint8_t)~(HPIL_R1_AVAILABLE | HPIL_R1_TAKEN);
      h->last_frame = f;
      hpil_chip_update_flags(sim, h);
    }
    if (h->callback(h->context, f)) return;
  }
  h->mode = HPIL_MODE_IDLE;
  h->reg[R2] = (uint8_t)f;
  h->loop_closed = 1;
  h->reg[R1] = (uint8_t)((h->reg[R1] & (HPIL_R1_SERVICE | HPIL_R1_IFC)) | (h->reg[LATCH] & HPIL_R1_CONTROL) | HPIL_R1_AVAILABLE |
                         HPIL_R1_RECEIVED);
  hpil_chip_update_flags(sim, h);
}

void hpil_chip_receive(sim_t* sim, chip_t* chip, hpil_frame_t frame) {
  hpil_chip_t* h = state(chip);
  if (!h) return;
  hpil_frame_t f = frame & (HPIL_FRAME_LIMIT - 1);
  h->loop_closed = 1;
  bool controller = (h->reg[R0] & R0_CONTROLLER) != 0;
  hpil_frame_class_t cls = hpil_frame_class(f);
  // A controller's returned command is held back and RFC is sent after it. The phase stays at sent
  // until RFC returns.
  if (cls == HPIL_COMMAND && controller) {
    h->last_command = f;
    hpil_chip_send(sim, chip, HPIL_RFC);
    return;
  }
  if (h->mode == HPIL_MODE_IDLE)
    h->mode = HPIL_MODE_ARRIVED;
  else if (h->mode == HPIL_MODE_SENT)
    h->mode = HPIL_MODE_IDLE;
  // The returning RFC stands for the held command, so the status and R2 show the command.
  if (controller && f == HPIL_RFC) {
    f = h->last_command;
    cls = hpil_frame_class(f);
  }
  // A reference, because the hpil_chip_send below can change R1 and the later steps must see that.
  uint8_t& r1 = h->reg[R1];
  if (cls != HPIL_DATA) {
    r1 = hpil_status_after(r1, h->reg[R0], f, h->last_frame);
  } else {
    // A listener takes the byte, a talker checks its echo on the low 8 bits, and otherwise the
    // frame is passed on. Listener wins if both bits are set.
    if (h->reg[R0] & HPIL_R0_LISTENER)
      r1 |= HPIL_R1_AVAILABLE | HPIL_R1_RECEIVED;
    else if (h->reg[R0] & HPIL_R0_TALKER)
      r1 |= hpil_status_compared((f & 0xFF) == (h->last_frame & 0xFF));
    else
      hpil_chip_send(sim, chip, f);
    r1 = hpil_status_service(r1, f);
  }
  // Without this bit R2 keeps its earlier byte.
  if (r1 & HPIL_R1_TAKEN) {
    h->reg[R2] = (uint8_t)f;
    r1 = hpil_status_control(r1, f);
  }
  hpil_chip_update_flags(sim, h);
  wake(sim, h);
}

// A null callback detaches the link. Closing the loop lets the chip send again even if the former
// link still had a frame.
void hpil_chip_attach(chip_t* chip, hpil_frame_callback_t callback, void* context) {
  hpil_chip_t* h = state(chip);
  if (!h) return;
  h->callback = callback;
  h->context = callback ? context : nullptr;
  h->loop_closed = 1;
}

bool hpil_chip_attached(chip_t* chip, hpil_frame_callback_t callback, void* context) {
  hpil_chip_t* h = state(chip);
  return h && h->callback == callback && h->context == context;
}

bool hpil_chip_busy(chip_t* chip) {
  hpil_chip_t* h = state(chip);
  return h && h->callback && h->mode == HPIL_MODE_SENT && h->loop_closed == 0;
}

void hpil_chip_set_auto_idy(chip_t* chip, bool on) {
  hpil_chip_t* h = state(chip);
  if (!h) return;
  h->auto_idy = on;
  // A zero count makes the first eligible cycle poll at once.
  h->idy_cycles = 0;
}

bool hpil_chip_auto_idy(chip_t* chip) {
  hpil_chip_t* h = state(chip);
  return h && h->auto_idy;
}
