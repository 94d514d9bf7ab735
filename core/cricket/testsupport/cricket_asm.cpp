/*
 * Turns source text into address and word pairs in two passes. The first walks the lines, keeping
 * the current address, collecting labels and leaving jumps to labels half built; the second fills
 * in their targets, so a label may be used before it is defined. Other instructions are looked up
 * in a table of disassembled texts, shared with the single-line encoder. A failed assembly leaves
 * the words emitted so far in the output.
 */
#include "core/cricket/testsupport/cricket_asm.h"

#include <cstring>
#include <map>

#include "core/cricket/cricket.h"
#include "core/testsupport/asm_text.h"

namespace {

// Text -> word of every word of types 00 and 10 that has a text of its own.
const std::map<std::string, int>& text_words() {
  // The table is built on first use and then kept, as it takes 512 disassemblies.
  static const std::map<std::string, int> table = [] {
    std::map<std::string, int> t;
    for (uint32_t w = 0; w < 1024; w++) {
      if (w & 1) continue;  // jsb and branches take a target
      char text[64];
      if (!cricket_instruction_text(w, 0, 0, text, sizeof text, nullptr, nullptr)) continue;
      if (strncmp(text, "op @", 4) == 0) continue;
      t.emplace(text, (int)w);  // the first word of a text wins ("nop" is 0000)
    }
    return t;
  }();
  return table;
}

// A line without its comment and surrounding white space.
std::string clean(const std::string& line) { return asm_trim(line.substr(0, line.find(';'))); }

struct jump_form_t {
  const char* prefix;
  int type;
};
const jump_form_t jump_forms[] = {{"jsb ", 1}, {"go to ", 3}, {"if no carry go to ", 3}};

struct pending_jump_t {
  size_t index;
  std::string label;
  int line;
};

}  // namespace

int cricket_encode(const char* line) {
  auto it = text_words().find(clean(line));
  return it == text_words().end() ? -1 : it->second;
}

bool cricket_assemble(const char* source, cricket_program_t* out) {
  out->words.clear();
  out->error.clear();
  std::map<std::string, uint32_t> labels;
  std::vector<pending_jump_t> pending;
  uint32_t address = 0;
  int line_number = 0;
  const char* p = source;
  auto fail = [&](const std::string& why) {
    out->error = "line " + std::to_string(line_number) + ": " + why;
    return false;
  };
  while (*p) {
    const char* nl = strchr(p, '\n');
    std::string raw = nl ? std::string(p, nl) : std::string(p);
    p = nl ? nl + 1 : p + raw.size();
    line_number++;
    std::string s = clean(raw);
    size_t colon = s.find(':');
    // A colon ends a label only when no space comes before it; without a space, find gives npos,
    // which is larger than any position, so a bare "loop:" passes too.
    if (colon != std::string::npos && s.find(' ') > colon) {
      labels[s.substr(0, colon)] = address;
      s = clean(s.substr(colon + 1));
    }
    if (s.empty()) continue;
    long n;
    if (s.rfind(".org ", 0) == 0) {
      if (!asm_parse_number(clean(s.substr(5)), &n) || n < 0 || n > 07777) return fail("bad .org");
      address = (uint32_t)n;
      continue;
    }
    if (s.rfind(".word ", 0) == 0) {
      if (!asm_parse_number(clean(s.substr(6)), &n) || n < 0 || n > 01777) return fail("bad .word");
      out->words.push_back({address++, (uint16_t)n});
      continue;
    }
    bool done = false;
    for (const jump_form_t& form : jump_forms) {
      size_t len = strlen(form.prefix);
      if (s.compare(0, len, form.prefix) != 0) continue;
      std::string target = clean(s.substr(len));
      if (asm_parse_number(target, &n)) {
        // The address bits sit above the two type bits: "go to 0405" is 0x105, keeps 5 and becomes
        // (5 << 2) | 3 = 23.
        out->words.push_back({address++, (uint16_t)(((n & 0xFF) << 2) | form.type)});
      } else {
        pending.push_back({out->words.size(), target, line_number});
        // The target bits stay zero so that the second pass can OR them in.
        out->words.push_back({address++, (uint16_t)form.type});
      }
      done = true;
      break;
    }
    if (done) continue;
    int word = cricket_encode(s.c_str());
    if (word < 0) return fail("unknown instruction '" + s + "'");
    out->words.push_back({address++, (uint16_t)word});
  }
  for (const pending_jump_t& j : pending) {
    auto it = labels.find(j.label);
    if (it == labels.end()) {
      // fail reads line_number by reference, so the jump's own line must replace the last line of
      // the source.
      line_number = j.line;
      return fail("unknown label '" + j.label + "'");
    }
    out->words[j.index].word = (uint16_t)(out->words[j.index].word | ((it->second & 0xFF) << 2));
  }
  return true;
}
