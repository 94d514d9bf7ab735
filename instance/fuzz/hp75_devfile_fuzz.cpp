// libFuzzer harness of the readers of the HP-75's memory: the input is the
// RAM from 8000 hex (as a state file may bring it), in which the file
// directory is searched and the ASSIGN IO device file read. Nothing may
// read outside the memory map or past the record table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "instance/hp75_automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hp75_machine_t* m = (hp75_machine_t*)calloc(1, sizeof(hp75_machine_t));
  if (!m) return 0;
  std::vector<uint8_t> rom(HP75_ROM_SIZE, 0);
  hp75_install_system_rom(m, rom.data());
  m->up = true;
  memcpy(m->ram, data, size < (size_t)HP75_RAM_SIZE ? size : (size_t)HP75_RAM_SIZE);
  hp75_device_entry_t table[HP75_DEVFILE_MAX];
  volatile int count = hp75_read_devfile(m, table);
  volatile uint16_t entry = hp75_find_file(m, "WORKFILE");
  (void)count;
  (void)entry;
  free(m);
  return 0;
}
