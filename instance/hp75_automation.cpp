/*
 * Works the HP-75 by queueing keys and stepping the emulated machine until a test of its display
 * holds. A hidden run brackets the typing: the begin call saves the time and the running state,
 * the end call turns the clock back and restores them. The periodic setup step uses such runs to
 * answer the date prompt and to assign the Large Screen, keeping its progress in calc. Separate
 * readers walk the HP-75's own memory for its file directory and its device file.
 */
#include "instance/hp75_automation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_clock.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_run.h"
#include "core/sim/sim.h"
#include "core/util/clock.h"
#include "core/util/diagnostics.h"
#include "hp75/hp75_options.h"
#include "hp75/hp75_screen_setup.h"
#include "hp75/hp75_services.h"
#include "hp75/hp75_video.h"
#include "instance/calc.h"
#include "instance/calc_run.h"

namespace {

enum { STEP = 2000, WARNING_MAX = 100, ENTRY = 18, DIRECTORY = 0x854A, DIRECTORY_END = 0xFFFC, DEVFILE_END = 0xA999 };

// Shared by all hidden runs and not cleared by them, so a caller that wants to know about its own
// command must call hp75_forget_warning first.
char last_warning[WARNING_MAX + 1];

// Asking for an empty FIFO keeps the completion tests from passing on the old display while typed
// keys still wait to be read.
hp75_machine_t* machine_on(calc_t* calc) {
  hp75_machine_t* m = calc && calc->sim ? capricorn_machine(calc->sim) : nullptr;
  return m && m->up && !m->deep_sleep && hp75_fifo_empty(m) ? m : nullptr;
}

// The ring counts as full with one slot still unused, which keeps a full ring distinct from one
// whose head and tail are equal.
bool fifo_full(const hp75_machine_t* m) { return (m->fifo_tail + 1) % HP75_KEY_FIFO == m->fifo_head; }

// The 32 shown characters (low seven bits) and whether the HP-75 is on and
// its FIFO empty.
bool shown(calc_t* calc, hp75_display_t* d) {
  if (!machine_on(calc)) return false;
  capricorn_read_display(calc->sim, d);
  return true;
}

bool starts(const hp75_display_t& d, const char* prefix) {
  size_t n = strlen(prefix);
  for (size_t i = 0; i < n && i < 32; i++)
    if ((d.text[i] & 0x7F) != (uint8_t)prefix[i]) return false;
  return true;
}

void run(calc_t* calc, int64_t n) { sim_run_cycles_holding_key(calc, n); }

bool hidden_trace() { return getenv("VL_HP75_HIDDEN_TRACE") != nullptr; }

// The Large Screen wait: ready with the cursor off, no command waiting, no
// prompt, and the same characters for a second.
bool settled_away_from_prompt(calc_t* calc, double seconds) {
  hp75_display_t d{};
  if (!shown(calc, &d)) {
    calc->hp75_stable_seconds = 0;
    return false;
  }
  char text[33];
  memcpy(text, d.text, 32);
  text[32] = 0;
  // A changed character restarts the wait, and the time of this call is not counted. With calls
  // 0.25 s apart, the call that records the new text is followed by four unchanged ones before the
  // total reaches 1.0.
  if (memcmp(text, calc->hp75_last_text, 33) != 0) {
    memcpy(calc->hp75_last_text, text, 33);
    calc->hp75_stable_seconds = 0;
    return false;
  }
  calc->hp75_stable_seconds += seconds;
  bool away = d.cursor < 0 && !(d.status & 2) && text[0] != ':' && text[0] != '>';
  return away && calc->hp75_stable_seconds >= 1.0;
}

void answer_date_prompt(calc_t* calc) {
  // Disarmed before anything below can fail, so a host date out of range or an answer that does
  // not take is not tried again at every step.
  capricorn_disarm_clock_prompt(calc->sim);
  hp75_date_t now;
  double microseconds = 0;
  if (!hp75_host_date(&now, &microseconds) || now.year < 2000 || now.year > 2099) return;
  char answer[32];
  hp75_date_answer(&now, answer, sizeof answer);
  if (!hp75_hidden_run(calc, answer, hp75_date_prompt_gone)) return;
  // The first run ends as soon as the prompt text is gone; this one types nothing and waits for
  // the command prompt. The clock is taken from the host only after both, because each run may
  // turn the HP-75's clock back when it ends.
  hp75_hidden_run(calc, nullptr, hp75_prompt_ready);
  capricorn_clock_from_host(calc->sim);
}

void large_screen_setup(calc_t* calc, double seconds) {
  int address = hp75_video_address_byte(calc->sim);
  if (address < 0) return;
  // Bit 7 of the address byte is taken to mean that the interface already has its address, so
  // there is nothing to type.
  if (address & 0x80) {
    calc->hp75_auto_done = 1;
    return;
  }
  if (!hp75_prompt_ready(calc)) {
    // Without a prompt the display must first hold still. Then a run without text gives the HP-75
    // up to 10 emulated seconds to show the prompt. Either failure leaves hp75_auto_done unset,
    // and a later step tries again.
    if (!settled_away_from_prompt(calc, seconds)) return;
    if (!hp75_hidden_run(calc, nullptr, hp75_prompt_ready)) return;
  }
  // Set before typing, so the commands are tried once even when the HP-75 refuses them.
  calc->hp75_auto_done = 1;
  char list[200], command[240];
  hp75_assign_io_list(calc->sim, list, sizeof list);
  snprintf(command, sizeof command, "ASSIGN IO '%s'\r", list);
  hp75_hidden_run(calc, command, hp75_command_done);
  // The address is read again because DISPLAY IS is typed only once ASSIGN IO has really given the
  // interface an address. The prompt is tested as well, since hp75_command_done also accepts a
  // waiting command.
  address = hp75_video_address_byte(calc->sim);
  if (address >= 0 && (address & 0x80) && hp75_prompt_ready(calc))
    hp75_hidden_run(calc, "DISPLAY IS ':TV'\r", hp75_command_done);
}

}  // namespace

bool hp75_date_prompt_shown(calc_t* calc) {
  hp75_display_t d{};
  return shown(calc, &d) && starts(d, "Set Mo/Dy/Year Hr:Mn:Sc");
}

// Not the plain opposite of hp75_date_prompt_shown: both are false while the display cannot be
// read, and here any text starting "Set " still counts as the prompt.
bool hp75_date_prompt_gone(calc_t* calc) {
  hp75_display_t d{};
  return shown(calc, &d) && !starts(d, "Set ");
}

bool hp75_prompt_ready(calc_t* calc) {
  hp75_display_t d{};
  if (!shown(calc, &d)) return false;
  uint8_t first = d.text[0] & 0x7F;
  if ((first != ':' && first != '>') || d.cursor != 1 || d.window_start != 0) return false;
  // A half-typed line starts with the same prompt character, so the other 31 columns must be blank
  // as well.
  for (int i = 1; i < 32; i++)
    if ((d.text[i] & 0x7F) != ' ') return false;
  return true;
}

bool hp75_command_done(calc_t* calc) {
  hp75_display_t d{};
  return hp75_prompt_ready(calc) || (shown(calc, &d) && (d.status & 4));
}

bool hp75_idle(calc_t* calc) { return machine_on(calc) && capricorn_waiting(calc->sim); }

bool hp75_clock_prompt_shown(calc_t* calc) { return hp75_date_prompt_shown(calc); }

// Must be paired with hp75_hidden_end on every path, or the clocks stay unscaled and a machine
// that was stopped stays running. The running state is saved before sim_start changes it.
void hp75_hidden_begin(calc_t* calc, hp75_hidden_t* r) {
  sim_t* sim = calc->sim;
  r->rate = instruction_rate(sim);
  r->cycles = sim_get_cycle_count(sim);
  r->host_us = get_microseconds();
  r->scaled = calc->clocks_scaled != 0;
  r->was_running = sim_running(sim);
  if (!r->was_running) sim_start(sim);
  clocks_set_scaled(calc, false);
}

double hp75_hidden_end(calc_t* calc, const hp75_hidden_t* r) {
  sim_t* sim = calc->sim;
  // Cycles divided by the rate give emulated seconds. A run of 12 emulated seconds that took 0.5 s
  // on the host sets the clock back 11.5 s; a run slower than the host leaves the clock alone.
  double emulated = r->rate > 0 ? (double)(sim_get_cycle_count(sim) - r->cycles) / r->rate : 0;
  double host = (double)(get_microseconds() - r->host_us) / 1e6;
  hp75_machine_t* m = capricorn_machine(sim);
  if (m && emulated > host) hp75_set_clock_back(m, emulated - host);
  clocks_set_scaled(calc, r->scaled);
  if (!r->was_running) sim_stop(sim);
  calc->repaint = 1;
  return emulated;
}

bool hp75_hidden_type(calc_t* calc, double rate, const char* text, hp75_done_fn done, double settle) {
  sim_t* sim = calc->sim;
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return false;
  uint64_t start = sim_get_cycle_count(sim);
  // The budget is in cycles and covers typing and waiting together: 8 characters allow 8 * 0.25 +
  // 10 = 12 emulated seconds times the rate.
  double budget = ((text ? (double)strlen(text) : 0) * 0.25 + 10) * rate;
  auto spent = [&] { return (double)(sim_get_cycle_count(sim) - start) >= budget; };
  for (const char* p = text; p && *p; p++) {
    // The machine must run to take keys out of a full FIFO. Giving up here leaves the text partly
    // typed, with the queued keys still in the FIFO.
    while (fifo_full(m)) {
      uint64_t before = sim_get_cycle_count(sim);
      run(calc, STEP);
      if (spent() || sim_get_cycle_count(sim) == before) return false;
    }
    capricorn_queue_key(sim, (uint8_t)*p);
  }
  // The machine runs at least one step before the test is asked, even without text. The display is
  // looked at after every step because an error message may be gone by the time the test holds; a
  // later message replaces an earlier one.
  while (!spent()) {
    uint64_t before = sim_get_cycle_count(sim);
    run(calc, STEP);
    char shown_text[40];
    capricorn_display_text(sim, shown_text, sizeof shown_text);
    if (strncmp(shown_text, "ERROR", 5) == 0 || strncmp(shown_text, "WARNING", 7) == 0)
      snprintf(last_warning, sizeof last_warning, "%s", shown_text);
    if (done(calc)) {
      run(calc, (int64_t)(settle * rate));
      return true;
    }
    // Checked after the test, so a machine that has stopped moving still succeeds when its display
    // already satisfies it.
    if (sim_get_cycle_count(sim) == before) return false;
  }
  return false;
}

bool hp75_hidden_run(calc_t* calc, const char* text, hp75_done_fn done) {
  hp75_hidden_t r;
  hp75_hidden_begin(calc, &r);
  bool ok = hp75_hidden_type(calc, r.rate, text, done, 0.5);
  double emulated = hp75_hidden_end(calc, &r);
  if (hidden_trace())
    diag_trace("hp75 hidden: %s after %.2f emulated s, %.1f ms\n", ok ? "done" : "gave up", emulated,
            (double)(get_microseconds() - r.host_us) / 1000.0);
  return ok;
}

// Points into the shared buffer, so the text changes with the next warning or when it is
// forgotten.
const char* hp75_last_warning() { return last_warning; }
void hp75_forget_warning() { last_warning[0] = 0; }

// Twelve-hour time with A or P at the end: 5 March 2024, 14:07:09 gives "03052024020709P" and a
// return. Hours 0 and 12 are both written as 12, with A and P.
void hp75_date_answer(const hp75_date_t* d, char* out, size_t size) {
  int hour = d->hour % 12;
  snprintf(out, size, "%02d%02d%04d%02d%02d%02d%c\r", d->month, d->day, d->year, hour ? hour : 12, d->minute,
           d->second, d->hour < 12 ? 'A' : 'P');
}

// Meant to be called repeatedly, with the seconds since the last call; those only feed the wait
// for a settled display. The date prompt comes first, since the Large Screen needs a command
// prompt.
void hp75_auto_setup_step(calc_t* calc, double seconds) {
  hp75_machine_t* m = calc && calc->sim ? capricorn_machine(calc->sim) : nullptr;
  if (!m || !sim_running(calc->sim)) return;
  if (m->clock_prompt_armed && hp75_host_clock_enabled() && hp75_date_prompt_shown(calc)) answer_date_prompt(calc);
  if (!calc->hp75_auto_done && hp75_has_large_screen(calc)) large_screen_setup(calc, seconds);
}

namespace {

// Slots below HP75_LOOP_SWITCHED also need their switch on; the slots from there up count as soon
// as they have a device.
bool present(const hp75_machine_t* m, int slot) {
  const hp75_loop_device_t& d = m->hpil_devices[slot];
  return d.ops && d.ops->frame && (slot >= HP75_LOOP_SWITCHED || m->hpil_device_on[slot]);
}

}  // namespace

void hp75_assign_io_list(sim_t* sim, char* out, size_t size) {
  if (!out || !size) return;
  out[0] = 0;
  hp75_machine_t* m = sim ? capricorn_machine(sim) : nullptr;
  if (!m) return;
  struct place_t {
    bool on;
    const char* name;
  } places[] = {{hp75_video_address_byte(sim) >= 0, ":TV"},
                {present(m, HP75_LOOP_HDRIVE1), ":D1"},
                {present(m, HP75_LOOP_HDRIVE2), ":D2"},
                {present(m, HP75_LOOP_PRINTER), ":PR"},
                {present(m, HP75_LOOP_DOSLINK), ":DL"}};
  size_t n = 0;
  for (const place_t& p : places) {
    // An entry takes at most four characters with its comma, so the test for five leaves room to
    // spare. A name that does not fit is left out whole rather than cut.
    if (!p.on || n + 5 > size - 1) continue;
    n += (size_t)snprintf(out + n, size - n, "%s%s", n ? "," : "", p.name);
  }
}

int hp75_loop_device_count(sim_t* sim) {
  hp75_machine_t* m = sim ? capricorn_machine(sim) : nullptr;
  if (!m || m->hpil_port_callback) return -1;
  int count = hp75_video_address_byte(sim) >= 0 ? 1 : 0;
  // Slots from HP75_LOOP_SWITCHED up are not counted, unlike the video interface, which adds one
  // when it is there.
  for (int slot = 0; slot < HP75_LOOP_SWITCHED; slot++) count += present(m, slot) ? 1 : 0;
  return count;
}

uint16_t hp75_find_file(const hp75_machine_t* m, const char* name) {
  if (!m || !name) return 0;
  char padded[8];
  size_t n = strlen(name);
  // Names are compared as eight bytes padded with spaces, so "devfile" is looked up as "devfile "
  // and case matters.
  for (size_t i = 0; i < 8; i++) padded[i] = i < n ? name[i] : ' ';
  // Entries are 18 bytes with the name in bytes 10 to 17, and a zero first word ends the
  // directory. The address is kept in 32 bits so that adding an entry near the top of memory
  // cannot wrap to zero.
  for (uint32_t a = DIRECTORY; a + ENTRY <= DIRECTORY_END && hp75_word(m, (uint16_t)a) != 0; a += ENTRY) {
    bool match = true;
    for (int i = 0; i < 8 && match; i++) match = hp75_byte(m, (uint16_t)(a + 10 + i)) == (uint8_t)padded[i];
    if (match) return (uint16_t)a;
  }
  return 0;
}

bool hp75_file_exists(calc_t* calc, const char* name) {
  hp75_machine_t* m = calc && calc->sim ? capricorn_machine(calc->sim) : nullptr;
  return m && hp75_find_file(m, name) != 0;
}

int hp75_read_devfile(const hp75_machine_t* m, hp75_device_entry_t out[HP75_DEVFILE_MAX]) {
  uint16_t entry = hp75_find_file(m, "devfile");
  if (!entry) return 0;
  // The entry's first word is the file's address and the next its length; the records start 10
  // bytes into the file.
  uint32_t base = hp75_word(m, entry);
  uint32_t p = base + 10, end = base + hp75_word(m, (uint16_t)(entry + 2));
  int count = 0;
  while (p + 2 <= end && p + 2 <= 0x10000) {
    // The end mark is looked for before the count is checked, so exactly 30 records are accepted
    // and a 31st gives -1. After -1, out may hold the records read so far.
    if (hp75_word(m, (uint16_t)p) == DEVFILE_END) return count;
    if (count == HP75_DEVFILE_MAX || p + 7 > end) return -1;
    uint8_t length = hp75_byte(m, (uint16_t)(p + 2));
    uint8_t first = hp75_byte(m, (uint16_t)(p + 3)), second = hp75_byte(m, (uint16_t)(p + 4));
    uint8_t flag = hp75_byte(m, (uint16_t)(p + 5));
    // The length byte counts what follows it, so it must be at least 4 to cover the two name
    // characters, the flag and the number. Only bits 7 and 0 of the flag may be set.
    if (length <= 3 || first <= 32 || second < 32 || (flag & 0x7E)) return -1;
    hp75_device_entry_t& e = out[count++];
    e.name[0] = (char)first;
    e.name[1] = (char)second;
    e.name[2] = 0;
    e.flag = flag;
    e.number = hp75_byte(m, (uint16_t)(p + 6));
    // The three bytes up to and including the length byte are added: a length of 4 puts the next
    // record 7 bytes on.
    p += length + 3u;
  }
  return -1;
}
