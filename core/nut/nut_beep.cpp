// Flag-out changes of the Nut and the tone bookkeeping they drive.
#include "core/nut/nut_beep.h"

#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/sound/beeper.h"

void nut_flag_out(sim_t* sim, nut_cpu_t* cpu, uint8_t level) {
  if (level == cpu->fo) return;
  if (cpu->fo_last_change) {
    uint64_t period = sim->cycle_count - cpu->fo_last_change;
    if (period != cpu->fo_half_period) {
      cpu->fo_half_period = period;
      // The pitch follows the toggling rate: two toggles make one wave.
      double clock_hz = sim->instruction_rate_us * get_arch_info(ARCH_NUT)->cycles_per_word * 1e6;
      cpu->tone_request = beeper_follow_period(clock_hz, period, cpu->tone_request);
    }
  }
  cpu->fo = level;
  cpu->fo_last_change = sim->cycle_count;
  if (sim->idle_address2_flag) sim->quiet_until = sim->cycle_count + NUT_TONE_QUIET;
}

void nut_tone_expire(nut_cpu_t* cpu) {
  beeper_cancel_request(cpu->tone_request);
  cpu->tone_request = -1;
  cpu->fo_last_change = 0;
  cpu->fo_half_period = 0;
}
