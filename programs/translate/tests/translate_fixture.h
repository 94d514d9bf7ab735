// Listings and byte texts for the translation tests.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "programs/keycode/instruction_words.h"
#include "programs/keycode/listing_text.h"

// A listing of a model, one step per element ("31 25 11"), lines from 2.
inline std::unique_ptr<program_listing_t> listing_of(const char* model, const std::vector<std::string>& steps) {
  auto l = std::make_unique<program_listing_t>();
  *l = program_listing_t{};
  snprintf(l->model, sizeof l->model, "%s", model);
  for (const std::string& s : steps) {
    listing_step_t& step = l->steps[l->step_count];
    step = step_from_keycode(s.c_str());
    step.line = l->step_count + 2;
    step.number = l->step_count + 1;
    l->step_count++;
  }
  return l;
}

// The steps of a listing as "codes|codes|...".
inline std::string steps_text(const program_listing_t& l) {
  std::string out;
  for (int i = 0; i < l.step_count; i++) {
    if (i) out += "|";
    for (int k = 0; k < l.steps[i].code_count; k++) {
      if (k) out += " ";
      out += l.steps[i].codes[k];
    }
  }
  return out;
}

// Bytes as upper-case hex pairs separated by blanks.
inline std::string hex_text(const uint8_t* bytes, size_t n) {
  std::string out;
  char pair[4];
  for (size_t i = 0; i < n; i++) {
    snprintf(pair, sizeof pair, "%s%02X", i ? " " : "", bytes[i]);
    out += pair;
  }
  return out;
}
