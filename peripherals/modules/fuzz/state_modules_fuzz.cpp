// libFuzzer harness of state files with modules: an HP-41 reads the input
// as a state file with the module layer installed, so the module elements
// find, check and plug module files (a RAM module, a card reader, a printer
// and an HP-IL module in a private folder), and their RAM pages and the
// X-Memory regions are restored. An accepted file is written again and run.
// With VL_STATE_SEEDS set to a folder, writes a seed state file there.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/state/state_modules.h"
#include "core/state/state_reader.h"
#include "core/state/state_writer.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/module_state.h"
#include "peripherals/modules/testsupport/mod_builder.h"
#include "peripherals/modules/xmem_regions.h"

// A private folder with calculators/41cx.vcd (named only, never read) and the module files.
static std::string folder, definition, definition_path;

static void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

static mod_build_t module(const char* title, uint8_t hardware, uint8_t ram) {
  mod_build_t b;
  b.title = title;
  b.hardware = hardware;
  mod_build_page_t p;
  p.ram = ram;
  p.words = mod_pattern_words((uint16_t)(hardware * 3 + ram));
  b.pages.push_back(p);
  return b;
}

static sim_t* fresh_sim() {
  return sim_init_memory(definition_path.c_str(), definition.data(), definition.size(), nullptr, nullptr);
}

static void write_seed(const char* out) {
  sim_t* sim = fresh_sim();
  if (!sim) return;
  module_load(sim, (folder + "/modules/ram.mod").c_str(), 1);
  module_load(sim, (folder + "/modules/reader.mod").c_str(), 4);
  memory_modules_install(sim, 2);
  state_write_plain(sim, (std::string(out) + "/modules.vst").c_str());
  sim_quit(sim);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* seeds = getenv("VL_STATE_SEEDS");
  char made[] = "/tmp/vl-state-modules-fuzz-XXXXXX";
  if (!mkdtemp(made)) abort();
  folder = made;
  atexit([] { std::filesystem::remove_all(folder); });
  definition_path = folder + "/calculators/41cx.vcd";
  static const char* const folders[] = {"/calculators", "/modules"};
  for (const char* d : folders)
    if (mkdir((folder + d).c_str(), 0700) != 0) abort();
  write_file(folder + "/modules/ram.mod", mod_build_bytes(module("Fuzz RAM", 0, 1)));
  write_file(folder + "/modules/reader.mod", mod_build_bytes(module("Fuzz Card Reader", 2, 0)));
  write_file(folder + "/modules/printer.mod", mod_build_bytes(module("Fuzz Printer", 1, 0)));
  write_file(folder + "/modules/hpil.mod", mod_build_bytes(module("Fuzz HP-IL", 5, 0)));
  nut_program_t program;
  std::string error;
  if (!nut_assemble("loop: nop\ngoto loop", 0, &program, &error)) abort();
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41cx", 6300.0, program, 64);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  definition = vcd_text(&b);
  state_set_module_ops(module_state_ops());
  if (seeds) write_seed(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim_t* sim = fresh_sim();
  if (!sim) return 0;
  state_read_result_t result;
  if (state_read_memory(sim, (const char*)data, size, "41cx", nullptr, &result)) {
    char out[64];
    snprintf(out, sizeof out, "/tmp/vl-state-modules-fuzz-%d.vst", (int)getpid());
    state_write_plain(sim, out);
    for (int i = 0; i < 2000; i++) sim_single_instruction(sim);
  }
  state_read_result_free(&result);
  sim_quit(sim);
  return 0;
}
