/*
 * Builds HP-75 machines around programs assembled from text. One path fills a bare machine and
 * writes the assembled bytes straight into its memory. The other assembles into a ROM image first
 * and then gives that image to a full simulator. Assembly errors become test failures carrying the
 * assembler's message.
 */
#include "core/capricorn/testsupport/hp75_test_machine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "core/capricorn/hp75_run.h"
#include "core/capricorn/testsupport/capricorn_asm.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

hp75_machine_t* hp75_test_bare() {
  hp75_machine_t* m = (hp75_machine_t*)alloc_zeroed(sizeof(hp75_machine_t));
  std::vector<uint8_t> empty(HP75_ROM_SIZE, 0);
  hp75_install_system_rom(m, empty.data());
  m->up = true;
  m->tone_id = -1;
  m->len_dr = 1;
  // R6 and R7 form a pair with the low byte first, giving 9000.
  m->r[6] = 0x00;
  m->r[7] = 0x90;
  return m;
}

bool hp75_test_load(hp75_machine_t* m, const std::string& source, uint32_t origin, capricorn_program_t* program) {
  capricorn_program_t local;
  capricorn_program_t* p = program ? program : &local;
  std::string error;
  if (!capricorn_assemble(source, origin, p, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  // The system ROM array is contiguous although its addresses are not: E000 lands at index 6000,
  // right after 5FFF. RAM indexes start from 8000, and bytes at 6000-7FFF are not stored.
  for (const auto& [address, byte] : p->bytes) {
    if (address < 0x6000)
      m->rom[address] = byte;
    else if (address >= 0x8000 && address < 0xE000)
      m->ram[address - 0x8000] = byte;
    else if (address >= 0xE000)
      m->rom[0x6000 + address - 0xE000] = byte;
  }
  hp75_set_pc(m, (uint16_t)origin);
  return true;
}

bool hp75_test_rom(const std::string& source, std::vector<uint8_t>* image, capricorn_program_t* program) {
  capricorn_program_t local;
  capricorn_program_t* p = program ? program : &local;
  std::string error;
  if (!capricorn_assemble(source, 0, p, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  // Locations the program does not fill stay zero.
  image->assign(HP75_ROM_SIZE, 0);
  for (const auto& [address, byte] : p->bytes) {
    if (address < 0x6000)
      (*image)[address] = byte;
    else if (address >= 0xE000 && address <= 0xFFFF)
      (*image)[0x6000 + address - 0xE000] = byte;
    else
      ADD_FAILURE() << "ROM byte outside the system ROM at " << address;
  }
  return true;
}

sim_t* hp75_test_sim(const std::vector<uint8_t>& image, double instruction_rate_us) {
  sim_t* sim = sim_alloc(ARCH_CAPRICORN, capricorn_processor_ops());
  sim->platform = PLATFORM_KANGAROO;
  sim->instruction_rate_us = instruction_rate_us;
  sim->definition_path = strdup("/nonexistent-hp75-folder/75c.xml");
  // The order matters: new_processor comes before the machine is fetched, the ROM goes in before
  // the pages are built, and the reset comes last so that it runs with the image in place.
  sim->ops->new_processor(sim);
  hp75_machine_t* m = capricorn_machine(sim);
  hp75_install_system_rom(m, image.data());
  hp75_build_pages(m);
  m->up = true;
  m->failure[0] = 0;
  hp75_reset(m);
  return sim;
}
