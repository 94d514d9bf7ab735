// libFuzzer harness of the state file reader. The first byte chooses the
// machine (a Classic, an HP-65, a Woodstock with PICK and CRC, an HP-41 with
// its bus chips); the rest is the state file. A file the reader accepts is
// written again and the restored machine runs for a while.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/classic/classic_state.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/state/state_reader.h"
#include "core/state/state_writer.h"
#include "core/calcdef/testsupport/vcd_builder.h"

static std::string definition(int which, const char** path, const char** model) {
  vcd_builder_t b;
  switch (which) {
    case 0:
    case 1:
      *path = which ? "65.vcd" : "35.vcd";
      *model = which ? "65" : "35";
      vcd_begin(&b, "classic", "classic", *model, 196000.0, which ? CLASSIC_VARIANT_HP65 : 0);
      vcd_chip(&b, "classic_ctc", "ctc");
      vcd_rom(&b, 0, 4096, nullptr, 0);
      vcd_ram(&b, 0, which ? 100 : 10);
      break;
    case 2:
      *path = "97.vcd";
      *model = "97";
      vcd_begin(&b, "woodstock", "topcat", "97", 200000.0);
      vcd_chip(&b, "woodstock_act", "act");
      vcd_rom(&b, 0, 4096, nullptr, 0);
      vcd_ram(&b, 0, 64);
      vcd_chip(&b, "woodstock_pick", "pick");
      vcd_chip(&b, "woodstock_crc", "crc");
      break;
    default:
      *path = "41cx.vcd";
      *model = "41cx";
      vcd_begin(&b, "nut", "coconut", "41cx", 6300.0);
      vcd_chip(&b, "nut_cpu", "cpu");
      vcd_rom(&b, 0, 4096, nullptr, 0);
      vcd_ram(&b, 0, 64);
      vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
      vcd_chip(&b, "nut_phineas", "clock");
      vcd_chip(&b, "nut_helios", "printer");
      vcd_chip(&b, "nut_hyster", "reader");
      break;
  }
  return vcd_text(&b);
}

// With VL_STATE_SEEDS set to a folder, writes one fresh state file of each machine there.
static void write_seeds() {
  const char* folder = getenv("VL_STATE_SEEDS");
  if (!folder) return;
  for (int which = 0; which < 4; which++) {
    const char *path, *model;
    std::string def = definition(which, &path, &model);
    sim_t* sim = sim_init_memory(path, def.data(), def.size(), nullptr, nullptr);
    if (!sim) continue;
    std::string file = std::string(folder) + "/seed" + std::to_string(which) + ".vst";
    if (state_write_plain(sim, file.c_str())) {
      FILE* f = fopen(file.c_str(), "r+b");
      std::string bytes(1, (char)which);
      if (f) {
        std::string rest;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) rest.append(buf, n);
        rewind(f);
        fwrite(bytes.data(), 1, 1, f);
        fwrite(rest.data(), 1, rest.size(), f);
        fclose(f);
      }
    }
    sim_quit(sim);
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  write_seeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char *path, *model;
  std::string def = definition(data[0] & 3, &path, &model);
  sim_t* sim = sim_init_memory(path, def.data(), def.size(), nullptr, nullptr);
  if (!sim) return 0;
  state_read_result_t result;
  if (state_read_memory(sim, (const char*)data + 1, size - 1, model, nullptr, &result)) {
    char out[64];
    snprintf(out, sizeof out, "/tmp/vl-state-fuzz-%d.vst", (int)getpid());
    state_write_plain(sim, out);
    for (int i = 0; i < 2000; i++) sim_single_instruction(sim);
  }
  state_read_result_free(&result);
  sim_quit(sim);
  return 0;
}
