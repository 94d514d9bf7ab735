// Fixture machines of each family for the state file tests: the definition
// text and the simulator built from it.
#pragma once
#include <string>
#include <vector>

#include "core/sim/sim.h"

struct state_fixture_t {
  const char* family;
  const char* path;  // the definition path the simulator keeps
  const char* model;
  std::string definition;
};

std::vector<state_fixture_t> state_fixtures();
// A simulator of the fixture; none (with a test failure) when it does not build.
sim_t* state_fixture_sim(const state_fixture_t& f);
// Writes the simulator's state to the path and returns the file's bytes.
std::string state_text_of(sim_t* sim, const std::string& path);
std::string state_file_bytes(const std::string& path);
// A fresh folder for one test's files.
std::string state_test_folder(const char* name);
