/*
 * Turns typed addresses into breakpoints, steps the breakpoint of a code row through its states
 * and writes list entries as text. The list itself belongs to the simulator, so nothing is cached
 * here and each call looks it up again. Typed text goes through the parser first, which settles
 * the bank and address before the list is touched. Banks are 0 to 3 inside and 1 to 4 in text,
 * with -1 standing for every bank.
 */
#include "debugger/breakpoint_text.h"

#include <cstdio>
#include <cstring>

#include "core/debug/breakpoint.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "debugger/hp41_functions.h"
#include "debugger/nut_code_lines.h"
#include "debugger/text_helpers.h"

namespace {

void say(char* message, size_t size, const char* format, const char* text) {
  if (message && size) snprintf(message, size, format, text);
}

bool rom_function(const debug_target_t* target, const char* name, int32_t* bank, uint32_t* address) {
  return target->host && target->host->rom_function_find &&
         target->host->rom_function_find(target->owner, name, bank, address);
}

// An octal address: the digits 0-7 and a final "o".
bool octal_form(const char* rest, size_t n) {
  // At least one digit must stand before the "o", so a lone "o" is left to the name lookup.
  if (n < 2 || rest[n - 1] != 'o') return false;
  for (size_t i = 0; i + 1 < n; i++)
    if (rest[i] < '0' || rest[i] > '7') return false;
  return true;
}

// The bank must match exactly: an entry for every bank (-1) does not count as one for bank 0.
bool entry_in_list(sim_t* sim, uint32_t address, int32_t bank) {
  for (int i = 0; i < sim_breakpoint_count(sim); i++) {
    uint32_t a;
    int32_t b;
    if (sim_breakpoint_get(sim, i, &a, &b, nullptr) && a == address && b == bank) return true;
  }
  return false;
}

}  // namespace

bool is_hp41(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  return sim && sim->platform == PLATFORM_COCONUT;
}

bool breakpoint_parse(const debug_target_t* target, const char* text, int32_t* bank, uint32_t* address,
                      char* message, size_t size) {
  // Clears the message first, so a failure that has no explanation leaves an empty text and not an
  // old one.
  say(message, size, "%s", "");
  sim_t* sim = debug_target_sim(target);
  if (!sim || !text) return false;
  while (*text == ' ') text++;
  int32_t b = -1;
  const char* rest = text;
  if (const char* hash = strchr(text, '#')) {
    int n = 0;
    if (hash == text) return false;
    for (const char* p = text; p < hash; p++) {
      // Refusing further digits once n exceeds 4 keeps n small: after "49" the next digit fails,
      // so a long prefix cannot overflow.
      if (*p < '0' || *p > '9' || n > 4) return false;
      n = n * 10 + (*p - '0');
    }
    if (n < 1 || n > 4) {
      say(message, size, "%s", "The bank before \"#\" must be 1 to 4.");
      return false;
    }
    b = n - 1;
    rest = hash + 1;
  }
  if (!*rest) return false;
  uint32_t a = 0;
  // The "@" sends the rest straight to the module lookup, so a label such as ADD, which also reads
  // as hexadecimal, can still be reached.
  if (*rest == '@') {
    if (!rom_function(target, rest + 1, &b, &a)) {
      say(message, size, "No single plugged module function is named %s.", rest + 1);
      return false;
    }
    *bank = b;
    *address = a;
    return true;
  }
  size_t n = strlen(rest);
  bool found = false;
  // Octal is tried before hexadecimal: "50400o" becomes 0x5100. Names come last, so text that is
  // valid hexadecimal is never looked up as a name.
  if (octal_form(rest, n)) {
    char digits[16];
    // Leaves room in digits for 15 characters and the closing zero.
    if (n - 1 > 15) return false;
    memcpy(digits, rest, n - 1);
    digits[n - 1] = 0;
    if (!parse_unsigned(digits, 8, &a)) return false;
    found = true;
  } else if (parse_unsigned(rest, 16, &a)) {
    found = true;
  } else {
    hp41_lookup_t named = is_hp41(target) ? hp41_function_lookup(rest, &a) : HP41_NAME_UNKNOWN;
    found = named == HP41_NAME_FOUND || rom_function(target, rest, &b, &a);
    if (!found) {
      if (named == HP41_NAME_NO_ADDRESS)
        say(message, size, "The address of the HP-41 entry point %s is not known.", rest);
      else
        say(message, size, "%s is not an address or a known name.", rest);
      return false;
    }
  }
  // Comparing in 64 bits keeps an address above 0x7FFFFFFF from turning negative and passing.
  if ((int64_t)a >= (int64_t)sim_get_max_rom(sim)) {
    say(message, size, "%s lies beyond the ROM address space.", rest);
    return false;
  }
  *bank = b;
  *address = a;
  return true;
}

bool breakpoint_add_text(const debug_target_t* target, const char* text, char* message, size_t size) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || !text) return false;
  while (*text == ' ') text++;
  int32_t bank;
  uint32_t address;
  if (!*text) {
    int32_t pc = breakpoint_current_address(sim);
    if (pc < 0) return false;
    address = (uint32_t)pc;
    bank = sim_effective_bank(sim, address);
  } else if (!breakpoint_parse(target, text, &bank, &address, message, size)) {
    return false;
  }
  sim_set_breakpoint_bank(sim, address, bank);
  // Looks for the entry instead of a longer list, so adding a breakpoint that already exists also
  // succeeds.
  return entry_in_list(sim, address, bank);
}

breakpoint_toggle_t breakpoint_toggle(const debug_target_t* target, int32_t bank, uint32_t address) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return BREAKPOINT_LIST_FULL;
  int found = -1;
  for (int i = 0; i < sim_breakpoint_count(sim); i++) {
    uint32_t a;
    int32_t b;
    sim_breakpoint_get(sim, i, &a, &b, nullptr);
    if (a != address) continue;
    if (b == bank) {
      found = i;
      break;
    }
    // An entry for every bank is only the fallback; the search goes on because an entry for the
    // row's own bank takes precedence.
    if (b == -1) found = i;
  }
  if (found < 0) {
    int before = sim_breakpoint_count(sim);
    sim_set_breakpoint_bank(sim, address, bank);
    // A count that did not grow is the sign that the new entry found no place.
    return sim_breakpoint_count(sim) > before ? BREAKPOINT_ADDED : BREAKPOINT_LIST_FULL;
  }
  int32_t b;
  bool enabled;
  // Reads the entry's own bank, which may be -1 where the row's is not; removal below has to name
  // that bank to hit the entry.
  sim_breakpoint_get(sim, found, nullptr, &b, &enabled);
  if (enabled) {
    sim_breakpoint_set_enabled(sim, found, false);
    return BREAKPOINT_DISABLED;
  }
  sim_clear_breakpoint(sim, address, b);
  return BREAKPOINT_REMOVED;
}

bool breakpoint_describe(const debug_target_t* target, int i, char* buffer, size_t size) {
  sim_t* sim = debug_target_sim(target);
  uint32_t address;
  int32_t bank;
  bool enabled;
  if (!sim || !buffer || size == 0 || !sim_breakpoint_get(sim, i, &address, &bank, &enabled)) return false;
  char line[192];
  if (is_hp41(target)) {
    // An entry for every bank is listed with the code of bank 0, and the suffix added below tells
    // the two apart.
    if (!nut_listing_line(target, bank < 0 ? 0 : bank, address, false, line, sizeof line)) return false;
  } else if (bank < 0) {
    snprintf(line, sizeof line, "%04x", (unsigned)address);
  } else {
    // Bank 1 at 0x5100 gives "2#5100", a form that breakpoint_parse reads back to the same pair.
    snprintf(line, sizeof line, "%d#%04x", bank + 1, (unsigned)address);
  }
  int n = snprintf(buffer, size, "%s%s%s", line, is_hp41(target) && bank < 0 ? " (all banks)" : "",
                   enabled ? "" : " (disabled)");
  return n >= 0 && (size_t)n < size;
}
