// The Hyster card reader: the register writes that set its modes and flag,
// the word reads and writes of a passing track, and card insertion.
#include "core/nut/hyster_card_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

// Plays a card as an array of words with a position that moves on by one for each word read or
// written. insert_card_track loads the track and raises the flag; the program then selects a mode,
// starts the motor and polls through hyster_write_reg, while hyster_read and hyster_write_data
// move the words through C. After the last word the card counts as out, which ends the transfer.
// The handlers find the shared state through the processor's card_reader_chip.
enum { CARD_FLAG = 1 };

hyster_t* hyster_of_cpu(nut_cpu_t* cpu) {
  return cpu && cpu->card_reader_chip ? (hyster_t*)cpu->card_reader_chip->data : nullptr;
}

// Keeps the chip's copy and the processor's input equal; the copy is what a restore uses to set
// the input again.
void set_flag(nut_cpu_t* cpu, hyster_t* hy, bool f) {
  hy->flag = f;
  cpu->ext_flag[CARD_FLAG] = f;
}

// A word has gone past the head; after the last one the card is out.
void advance(hyster_t* hy) {
  hy->position++;
  // Only the card leaves: the motor stays on until the program writes register 12, or register 7
  // with no card in.
  if (hy->position >= HYSTER_TRACK_WORDS) hy->inserted = 0;
}

bool hyster_write_reg(chip_t* cpu_chip, int n, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  hyster_t* hy = hyster_of_cpu(cpu);
  if (!hy) return false;
  // Selecting a mode or stopping the motor therefore also lowers the flag.
  bool f = false;
  switch (n) {
    case 0:
    case 2:
      hy->reading = 0;
      hy->writing = 0;
      break;
    case 1:
      hy->reading = 0;
      hy->writing = 1;
      // With a card moving, the pulse starts at 1, so the first poll reports ready before any word
      // is written.
      hy->write_pulse = hy->inserted ? hy->motor : 0;
      break;
    case 3:
      hy->reading = 1;
      hy->writing = 0;
      break;
    case 5: f = hy->inserted && !hy->writable; break;
    case 7:
      // The motor starts only with a card in, and the flag tells the program whether it did.
      hy->motor = hy->inserted;
      f = hy->inserted;
      break;
    case 9: f = hy->inserted; break;
    case 11:
      if (hy->writing) {
        // Each pulse is reported once: the first poll after a written word sees 1, the next sees
        // 0.
        f = hy->write_pulse;
        hy->write_pulse = 0;
      } else {
        // In read mode the flag stays low while the card moves and goes high once the 34th word
        // has taken the card out.
        f = hy->inserted && hy->motor ? !hy->reading : true;
      }
      break;
    case 12:
      hy->inserted = 0;
      hy->motor = 0;
      break;
    case 13: break;
    // An unknown register leaves the flag as it was.
    default: return false;
  }
  set_flag(cpu, hy, f);
  return true;
}

bool hyster_read(chip_t* cpu_chip, int n, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  hyster_t* hy = hyster_of_cpu(cpu);
  if (!hy) return false;
  // When a condition fails, C and the position stay unchanged, but the call still returns true.
  if (n == 0 && hy->inserted && hy->motor && hy->reading && hy->position < HYSTER_TRACK_WORDS) {
    uint32_t w = hy->word[hy->position];
    // The seven digits are stored twice, in C[0]-C[6] and C[7]-C[13]: word 0x1234567 puts 7 in
    // C[0] and C[7], and 1 in C[6] and C[13].
    for (int i = 0; i < 7; i++) {
      cpu->c[i] = (uint8_t)((w >> (4 * i)) & 15);
      cpu->c[i + 7] = cpu->c[i];
    }
    advance(hy);
  }
  return true;
}

bool hyster_write_data(chip_t* cpu_chip, int reg, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  hyster_t* hy = hyster_of_cpu(cpu);
  if (!hy) return false;
  // With the motor off, the words at positions 0-2 can be written without write mode; from
  // position 3 on, the motor must run in write mode.
  bool moving = hy->motor ? hy->writing : hy->position < HYSTER_MOTORLESS_WORDS;
  if (hy->position < HYSTER_TRACK_WORDS && hy->inserted && hy->writable && moving) {
    uint32_t w = 0;
    // C[12] is the top digit and C[6] the lowest, so digits 1 to 7 from C[12] down make 0x1234567.
    for (int i = 12; i >= 6; i--) w = w << 4 | cpu->c[i];
    hy->word[hy->position] = w;
    advance(hy);
    hy->write_pulse = 1;
  }
  return true;
}

int hyster_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  hyster_t* hy = (hyster_t*)chip->data;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!hy || !cpu) return 0;
  switch (event) {
    case EVENT_RESET:
      // A reset also takes out the card and clears its track.
      memset(hy, 0, sizeof *hy);
      cpu->ext_flag[CARD_FLAG] = 0;
      break;
    case EVENT_RESTORE_COMPLETED: cpu->ext_flag[CARD_FLAG] = hy->flag; break;
    case EVENT_REMOVING:
      // The hooks are removed only if they belong to this chip; the state is freed either way.
      if (cpu->card_reader_chip == chip) {
        cpu->card_reader_chip = nullptr;
        nut_pf_detach(cpu, HYSTER_PF_ADDR);
        cpu->ext_flag[CARD_FLAG] = 0;
      }
      free(hy);
      chip->data = nullptr;
      break;
    default: break;
  }
  return 0;
}

// Every field is listed, including the modes and the pulse, so the table describes a card partway
// through.
const register_descriptor_t hyster_registers[] = {
    {"word", 28, HYSTER_TRACK_WORDS, 16, offsetof(hyster_t, word), 4, nullptr, nullptr, 0},
    {"position", 6, 1, 16, offsetof(hyster_t, position), 4, nullptr, nullptr, 0},
    {"inserted", 1, 1, 16, offsetof(hyster_t, inserted), 1, nullptr, nullptr, 0},
    {"motor", 1, 1, 16, offsetof(hyster_t, motor), 1, nullptr, nullptr, 0},
    {"reading", 1, 1, 16, offsetof(hyster_t, reading), 1, nullptr, nullptr, 0},
    {"writable", 1, 1, 16, offsetof(hyster_t, writable), 1, nullptr, nullptr, 0},
    {"writing", 1, 1, 16, offsetof(hyster_t, writing), 1, nullptr, nullptr, 0},
    {"write_pulse", 1, 1, 16, offsetof(hyster_t, write_pulse), 1, nullptr, nullptr, 0},
    {"flag", 1, 1, 16, offsetof(hyster_t, flag), 1, nullptr, nullptr, 0},
};

const chip_descriptor_t hyster_descriptor = {
    "Hyster card reader", CHIP_KIND_HYSTER, (int32_t)(sizeof hyster_registers / sizeof hyster_registers[0]),
    hyster_registers, hyster_event};

// Returns false so that a caller can report and leave in one statement; without a buffer the text
// is dropped.
bool refuse(char* message, size_t size, const char* text) {
  if (message && size) snprintf(message, size, "%s", text);
  return false;
}

}  // namespace

chip_t* hyster_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // A second reader is refused, since the processor holds one card_reader_chip and one peripheral
  // address serves it.
  if (!cpu || sim->arch != ARCH_NUT || cpu->card_reader_chip) return nullptr;
  hyster_t* hy = (hyster_t*)alloc_zeroed(sizeof(hyster_t));
  chip_t* chip = install_chip_record(sim, module, &hyster_descriptor, hy);
  cpu->card_reader_chip = chip;
  nut_pf_attach(cpu, HYSTER_PF_ADDR, hyster_read, hyster_write_reg, hyster_write_data);
  return chip;
}

const hyster_t* reader_chip_state(sim_t* sim) { return hyster_of_cpu(nut_cpu_of_sim(sim)); }

// All checks come before the first change, so a refused call leaves the reader as it was.
bool insert_card_track(sim_t* sim, const uint32_t* words, size_t count, bool writable, char* message,
                       size_t message_size) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  hyster_t* hy = hyster_of_cpu(cpu);
  if (!hy) return refuse(message, message_size, "This calculator has no card reader.");
  // The motor is tested too, because it can still run after the last word has taken the card out.
  if (hy->inserted || hy->motor) return refuse(message, message_size, "A card is already moving through the reader.");
  if (count != HYSTER_TRACK_WORDS) {
    if (message && message_size)
      snprintf(message, message_size, "The card track holds %zu words; the reader takes exactly %d.", count,
               (int)HYSTER_TRACK_WORDS);
    return false;
  }
  for (size_t i = 0; words && i < count; i++)
    if (words[i] > HYSTER_WORD_MAX) return refuse(message, message_size, "The card track holds a word above 28 bits.");
  // Position, modes and motor start from zero, and the track stays blank when no words are given.
  memset(hy, 0, sizeof *hy);
  hy->inserted = 1;
  hy->writable = writable;
  if (words) memcpy(hy->word, words, sizeof hy->word);
  set_flag(cpu, hy, true);
  // The wake event is sent only when the processor was really asleep.
  if (!cpu->awake) {
    cpu->awake = 1;
    chip_event(sim, nullptr, EVENT_WAKE, 0, 0, nullptr);
  }
  return true;
}
