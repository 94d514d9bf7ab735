/*
 * Puts chosen files into the HP-75's memory in two ways. Files with a letter are written to a
 * temporary image, offered to the HP-75 as an extra loop drive and fetched with typed COPY
 * commands; files without one are BASIC listings typed in line by line. The ASSIGN IO table is
 * read before anything is changed, and put back once the drive is gone. The copies share one
 * hidden run, while each listing opens its own after that run has ended. Messages for the user
 * build up in one buffer, which also decides whether the listings are tried.
 */
#include "instance/hp75_load_program.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_machine.h"
#include "core/sim/sim.h"
#include "core/util/clock.h"
#include "core/util/diagnostics.h"
#include "core/util/platform_file.h"
#include "hpil/hp75_loop_devices.h"
#include "hpil/lif/hp75_files.h"
#include "instance/calc.h"

namespace {

enum { ATTN = 128, SHIFT_ATTN_KEY = 131, ERROR_MAX = 120, COMMAND_MAX = 400, LIST_MAX = 2048, TEMP_TRIES = 16 };

const char* const for_hp75 = "Load Program is for the HP-75.";
const char* const set_clock =
    "Set the HP-75's clock first (it asks for the date and time), then load again.";
const char* const busy = "The HP-75 is busy: stop it with ATTN, then load again.";

// Replaces the message, cutting it to the buffer; a caller without a buffer is allowed.
void say(char* message, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void say(char* message, size_t size, const char* format, ...) {
  if (!message || !size) return;
  va_list args;
  va_start(args, format);
  vsnprintf(message, size, format, args);
  va_end(args);
}

// Adds to the text already in out, which must therefore be a terminated string. Text that does not
// fit is cut, and a full buffer stays as it is.
void append(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void append(char* out, size_t size, const char* format, ...) {
  size_t n = strlen(out);
  if (n + 1 >= size) return;
  va_list args;
  va_start(args, format);
  vsnprintf(out + n, size - n, format, args);
  va_end(args);
}

bool trace() { return getenv("VL_HP75_HIDDEN_TRACE") != nullptr; }

bool is_hp75(calc_t* calc) { return calc && calc->sim && capricorn_machine(calc->sim); }

// A file needs its own chosen mark and, when a selection is given, a nonzero entry there too.
bool takes_part(const hp75_file_list_t* list, const uint8_t* selection, int i) {
  return list->files[i].chosen && (!selection || selection[i]);
}

void type_key(calc_t* calc, int value) { capricorn_queue_key(calc->sim, value); }

// The prompt, after ATTN when it does not come by itself.
bool reach_prompt(calc_t* calc, double rate) {
  // Each try has no text to type and so may take 10 emulated seconds, about 20 for both.
  if (hp75_hidden_type(calc, rate, nullptr, hp75_prompt_ready, 0.05)) return true;
  type_key(calc, SHIFT_ATTN_KEY);
  return hp75_hidden_type(calc, rate, nullptr, hp75_prompt_ready, 0.05);
}

// The completion tests fail during deep sleep, so ATTN has to wake the machine before the prompt
// can be waited for. The calculator must already be known to be an HP-75.
bool prepare(calc_t* calc, double rate) {
  hp75_machine_t* m = capricorn_machine(calc->sim);
  if (m->deep_sleep) type_key(calc, ATTN);
  return reach_prompt(calc, rate);
}

// A flag of 0 takes every device. With D1 and PR in the table and bit 7 set on PR, flag 0x80 and
// "PRINTER IS" give PRINTER IS ':PR', while flag 0 and "ASSIGN IO" give ASSIGN IO ':D1,:PR'.
void assign_text(const hp75_device_entry_t* table, int count, uint8_t flag, const char* verb, char* out, size_t size) {
  snprintf(out, size, "%s '", verb);
  bool first = true;
  for (int i = 0; i < count; i++) {
    if (flag && !(table[i].flag & flag)) continue;
    append(out, size, "%s:%s", first ? "" : ",", table[i].name);
    first = false;
  }
  append(out, size, "'");
}

// Order, names and flags must agree; the device numbers are not compared.
bool same_table(const hp75_device_entry_t* a, int na, const hp75_device_entry_t* b, int nb) {
  if (na != nb) return false;
  for (int i = 0; i < na; i++)
    if (strcmp(a[i].name, b[i].name) != 0 || a[i].flag != b[i].flag) return false;
  return true;
}

// Puts ASSIGN IO, PRINTER IS and DISPLAY IS back as the table was; appends
// the warning when that failed.
void restore_assign(calc_t* calc, double rate, const hp75_device_entry_t* table, int count, char* message,
                    size_t size) {
  char command[COMMAND_MAX], error[ERROR_MAX] = "";
  if (count > 0)
    assign_text(table, count, 0, "ASSIGN IO", command, sizeof command);
  else
    snprintf(command, sizeof command, "ASSIGN IO *");
  bool ok = hp75_type_command(calc, rate, command, error, sizeof error);
  const struct {
    uint8_t flag;
    const char* verb;
  } roles[] = {{0x80, "PRINTER IS"}, {0x01, "DISPLAY IS"}};
  // The roles name devices that ASSIGN IO has just set up, so they come after it, and the first
  // failure skips the rest. A role that no device had is not typed.
  for (const auto& role : roles) {
    bool any = false;
    for (int i = 0; i < count; i++) any = any || (table[i].flag & role.flag);
    if (!ok || !any) continue;
    assign_text(table, count, role.flag, role.verb, command, sizeof command);
    ok = hp75_type_command(calc, rate, command, error, sizeof error);
  }
  // The device file is read back, because commands that ran without an error do not prove that the
  // table is the same as before.
  hp75_device_entry_t after[HP75_DEVFILE_MAX];
  int after_count = hp75_read_devfile(capricorn_machine(calc->sim), after);
  if (ok && same_table(table, count, after, after_count)) return;
  // Appended rather than written over the message, so the reason why a copy failed is kept.
  append(message, size, "%sThe HP-75's ASSIGN IO could not be put back as it was%s%s%s: type ASSIGN IO, PRINTER IS and DISPLAY IS again.",
         message[0] ? " " : "", error[0] ? " (" : "", error, error[0] ? ")" : "");
}

bool table_uses(const hp75_device_entry_t* table, int count, const char* name) {
  for (int i = 0; i < count; i++)
    if (strcmp(table[i].name, name) == 0) return true;
  return false;
}

struct loader_name_t {
  char name[3];
};

// LX, or the first of L0..L9 that the table leaves free.
loader_name_t loader_name(const hp75_device_entry_t* table, int count) {
  loader_name_t l = {{'L', 'X', 0}};
  // A table that already has LX gives L0, and one with LX and L0 gives L1. The same table gives
  // the same name each time, which is how the ASSIGN IO and COPY commands agree on the drive.
  for (int d = 0; table_uses(table, count, l.name) && d < 10; d++) l.name[1] = (char)('0' + d);
  return l;
}

// Filled in as each file succeeds, so after a failure it still tells what did arrive. The typed
// listings are added to it later.
struct copied_t {
  int count;
  char list[LIST_MAX];
};

// Copies the HP-75 files through the loader's drive; false with the message
// when one failed.
bool copy_files(calc_t* calc, double rate, const hp75_file_list_t* list, const uint8_t* selection, const char* loader,
                copied_t* done, char* message, size_t size) {
  char command[COMMAND_MAX], error[ERROR_MAX];
  for (int i = 0; i < list->count; i++) {
    const hp75_file_t& f = list->files[i];
    // Files without a letter are listings and are left for hp75_load_programs to type in.
    if (!takes_part(list, selection, i) || !f.letter) continue;
    // The old file is removed first. Otherwise the existence test after COPY would be satisfied by
    // the old copy even if nothing had been copied.
    if (hp75_file_exists(calc, f.name)) {
      snprintf(command, sizeof command, "PURGE '%s'", f.name);
      if (!hp75_type_command(calc, rate, command, error, sizeof error)) {
        say(message, size, "The HP-75 could not replace %s (%s).", f.name, error);
        return false;
      }
    }
    snprintf(command, sizeof command, "COPY '%s:%s' TO '%s'", f.name, loader, f.name);
    // Cleared so that an empty text afterwards means the HP-75 reported nothing and the file is
    // simply absent.
    error[0] = 0;
    bool ok = hp75_type_command(calc, rate, command, error, sizeof error) && hp75_file_exists(calc, f.name);
    if (!ok) {
      say(message, size, "The HP-75 could not copy %s into its memory (%s).", f.name, error[0] ? error : "it is not there");
      return false;
    }
    append(done->list, sizeof done->list, "%s%s (%s, %u bytes)", done->count ? ", " : "", f.name, hp75_kind_name(f.letter),
           f.size);
    done->count++;
  }
  return true;
}

}  // namespace

bool hp75_loader_temp_file(char* path, size_t size) {
  const char* folder = nullptr;
  // The first of these variables that is set and not empty wins.
  for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
    const char* value = getenv(name);
    if (value && value[0]) {
      folder = value;
      break;
    }
  }
  if (!folder) folder = "/tmp";
  std::random_device device;
  // The process number and the time are mixed in, so the names still differ between processes if
  // the random device repeats itself.
  std::mt19937 mix((uint32_t)device() ^ (uint32_t)get_microseconds() ^ (uint32_t)platform_process_id());
  for (int attempt = 0; attempt < TEMP_TRIES; attempt++) {
    int n = snprintf(path, size, "%s/vl-hp75-loader-%08lx.lif", folder, (unsigned long)mix());
    if (n < 0 || (size_t)n >= size) return false;
    bool exists = false;
    // Exclusive creation both tests the name and reserves it. A name already taken leads to
    // another try, up to 16; any other failure ends the search. On success an empty file stays
    // behind, which the caller must remove.
    int fd = platform_file_create_exclusive(path, &exists);
    if (fd >= 0) {
      platform_file_close_fd(fd);
      return true;
    }
    if (!exists) return false;
  }
  return false;
}

// Devices already in the table keep their names, and the others get made-up ones. One entry D1 and
// two devices give ASSIGN IO ':D1,:Z0,:LX'; no devices give ASSIGN IO ':LX'. The loader's name
// comes last.
void hp75_loader_assign_command(const hp75_device_entry_t* table, int count, int devices, char* out, size_t size) {
  snprintf(out, size, "ASSIGN IO '");
  static const char letters[] = "ZYXWVUTSRQ";
  int next = 0;  // the next free-name candidate: letter next / 10, digit next % 10
  for (int i = 0; i < devices; i++) {
    char name[3];
    if (i < count) {
      snprintf(name, sizeof name, "%s", table[i].name);
    } else {
      // The candidates run Z0 to Z9, then Y0 and on, skipping names in the table. The counter is
      // kept between devices, so no made-up name is given twice.
      do {
        name[0] = letters[next / 10 % 10];
        name[1] = (char)('0' + next % 10);
        name[2] = 0;
        next++;
      } while (table_uses(table, count, name) && next < 100);
    }
    append(out, size, "%s:%s", i ? "," : "", name);
  }
  append(out, size, "%s%s'", devices ? ",:" : ":", loader_name(table, count).name);
}

// Types one command and, if it fails, tries to bring the prompt back so that the next command
// starts on an empty line. It needs a hidden run in progress, whose rate it takes. On success
// error is left untouched.
bool hp75_type_command(calc_t* calc, double rate, const char* command, char* error, size_t size) {
  char text[COMMAND_MAX + 2];
  snprintf(text, sizeof text, "%s\r", command);
  // Without this, an error left from an earlier command would be blamed on this one.
  hp75_forget_warning();
  bool ok = hp75_hidden_type(calc, rate, text, hp75_command_done, 0.05);
  // The prompt can return after an error message, so finishing is not enough. A text starting
  // "WARNING" does not fail the command.
  if (ok && strncmp(hp75_last_warning(), "ERROR", 5) == 0) {
    say(error, size, "%.119s", hp75_last_warning());
    type_key(calc, SHIFT_ATTN_KEY);
    hp75_hidden_type(calc, rate, nullptr, hp75_prompt_ready, 0.05);
    return false;
  }
  if (!ok) {
    // The command never finished, so whatever the display shows now serves as the reason.
    capricorn_display_text(calc->sim, error, size);
    type_key(calc, ATTN);
    hp75_hidden_type(calc, rate, nullptr, hp75_prompt_ready, 0.05);
    return false;
  }
  return true;
}

// Returns the number of files loaded, or -1 when there were none. A positive result can still come
// with a message about a file that failed, so the text has to be shown either way.
int hp75_load_programs(calc_t* calc, hp75_file_list_t* list, const uint8_t* selection, char* message, size_t size) {
  if (message && size) message[0] = 0;
  if (!is_hp75(calc) || !list) {
    say(message, size, "%s", for_hp75);
    return -1;
  }
  // Keys typed now would go into the date prompt instead of being taken as commands.
  if (hp75_date_prompt_shown(calc)) {
    say(message, size, "%s", set_clock);
    return -1;
  }
  int parts = 0, files = 0;
  bool lex = false;
  for (int i = 0; i < list->count; i++) {
    if (!takes_part(list, selection, i)) continue;
    parts++;
    files += list->files[i].letter ? 1 : 0;
    lex = lex || list->files[i].letter == 'L';
  }
  if (!parts) {
    say(message, size, "No file was chosen.");
    return -1;
  }
  hp75_machine_t* m = capricorn_machine(calc->sim);
  hp75_device_entry_t table[HP75_DEVFILE_MAX];
  int table_count = 0;
  char image[1200] = "";
  // All that can be refused without touching the HP-75 is settled here, before the hidden run
  // starts. A choice of listings alone skips it and leaves image empty.
  if (files) {
    table_count = hp75_read_devfile(m, table);
    int devices = hp75_loop_device_count(calc->sim);
    if (devices < 0) {
      say(message, size,
          "The HP-75's loop goes out to an HP-IL link (Virtual HP-IL or the PIL-Box): disconnect it, then load.");
      return -1;
    }
    // A table with more names than the loop has devices could not be typed back afterwards, so it
    // is refused before anything changes. The -1 of an unreadable device file ends here too.
    if (table_count < 0 || table_count > devices) {
      say(message, size,
          "The HP-75's ASSIGN IO no longer matches its loop, so Load Program could not put it back. Type ASSIGN IO "
          "again, then load.");
      return -1;
    }
    if (!hp75_loader_temp_file(image, sizeof image)) {
      say(message, size, "The loader's image could not be made in the temporary folder.");
      return -1;
    }
    bool* pick = nullptr;
    if (selection) {
      // The image writer takes bools, so the selection bytes are converted. A failed allocation
      // leaves pick null and is reported as out of memory after the free, which accepts null.
      pick = (bool*)calloc((size_t)list->count + 1, sizeof *pick);
      for (int i = 0; pick && i < list->count; i++) pick[i] = selection[i] != 0;
    }
    bool written = (!selection || pick) && hp75_write_loader_image(list, pick, image, message, size);
    free(pick);
    if (!written) {
      if (selection && !pick) say(message, size, "Out of memory.");
      platform_file_remove(image);
      return -1;
    }
  }

  hp75_hidden_t run;
  // From here each return must first end the hidden run and remove the image if there is one.
  hp75_hidden_begin(calc, &run);
  copied_t done = {};
  bool reached = prepare(calc, run.rate);
  if (!reached) {
    say(message, size, "%s", busy);
    hp75_hidden_end(calc, &run);
    if (image[0]) platform_file_remove(image);
    return -1;
  }
  if (files) {
    if (!hp75_loader_drive(calc->sim, image)) {
      say(message, size, "The HP-75's loop could not take the loader's drive.");
      hp75_hidden_end(calc, &run);
      platform_file_remove(image);
      return -1;
    }
    char command[COMMAND_MAX], error[ERROR_MAX] = "";
    hp75_loader_assign_command(table, table_count, hp75_loop_device_count(calc->sim), command, sizeof command);
    if (!hp75_type_command(calc, run.rate, command, error, sizeof error))
      say(message, size, "The HP-75 did not take the loader's drive (%s). Nothing was loaded.", error);
    else
      copy_files(calc, run.rate, list, selection, loader_name(table, table_count).name, &done, message, size);
    // Done after a failed assignment or copy as well. The drive leaves the loop before ASSIGN IO
    // is put back, so that the old table again matches the devices that are there.
    hp75_loader_drive(calc->sim, nullptr);
    platform_file_remove(image);
    restore_assign(calc, run.rate, table, table_count, message, size);
  }
  double emulated = hp75_hidden_end(calc, &run);
  if (trace())
    diag_trace("hp75 load: %d files, %.2f emulated s, %.1f ms\n", done.count, emulated,
            (double)(get_microseconds() - run.host_us) / 1000.0);

  // A message at this point means that a copy failed or ASSIGN IO was not put back, and the
  // listings are then left out.
  bool listings_reached = message[0] == 0;
  for (int i = 0; listings_reached && i < list->count; i++) {
    const hp75_file_t& f = list->files[i];
    if (!takes_part(list, selection, i) || f.letter) continue;
    char text[600];
    // Prepares the machine and opens a hidden run of its own, which is why the one for the copies
    // had to end first.
    int lines = hp75_type_listing(calc, f.name, f.lines, f.line_count, text, sizeof text);
    if (lines < 0) {
      say(message, size, "%s", text);
      break;
    }
    append(done.list, sizeof done.list, "%s%s (BASIC, %d lines typed in)", done.count ? ", " : "", f.name, lines);
    done.count++;
  }
  calc->repaint = 1;
  if (done.count) {
    char earlier[1024];
    // The message is copied because it becomes part of the new text written into the same buffer.
    snprintf(earlier, sizeof earlier, "%s", message);
    // The note on LEX keywords appears only when a chosen file has the letter L and every chosen
    // file arrived.
    say(message, size, "In the HP-75's memory: %s.%s%s%s", done.list, lex && done.count == parts ? " Its LEX keywords work now." : "",
        earlier[0] ? " " : "", earlier);
    return done.count;
  }
  return -1;
}

// Returns the number of lines typed, or -1 on failure, even though the HP-75 may then hold the
// lines before the bad one.
int hp75_type_listing(calc_t* calc, const char* name, char* const* lines, int count, char* message, size_t size) {
  if (!is_hp75(calc)) {
    say(message, size, "This program is for the HP-75.");
    return -1;
  }
  if (hp75_date_prompt_shown(calc)) {
    say(message, size, "%s", set_clock);
    return -1;
  }
  hp75_hidden_t run;
  hp75_hidden_begin(calc, &run);
  int typed = -1;
  char text[COMMAND_MAX];
  if (!prepare(calc, run.rate)) {
    say(message, size, "%s", busy);
  } else {
    snprintf(text, sizeof text, "PURGE '%s'\r", name);
    // The result is ignored, since the file may well not exist. The wait is for hp75_idle, which
    // needs no particular display, and an error left showing is cleared just below.
    hp75_hidden_type(calc, run.rate, text, hp75_idle, 0.05);
    if (!hp75_prompt_ready(calc)) {
      type_key(calc, SHIFT_ATTN_KEY);
      hp75_hidden_type(calc, run.rate, nullptr, hp75_prompt_ready, 0.05);
    }
    snprintf(text, sizeof text, "EDIT '%s'\r", name);
    bool waited = hp75_hidden_type(calc, run.rate, text, hp75_idle, 0.05);
    char shown[40];
    capricorn_display_text(calc->sim, shown, sizeof shown);
    size_t n = strlen(name);
    // The file counts as open when the prompt is back or when the display starts with its name
    // followed by a space. The space keeps AB from matching a file called ABC.
    bool open = waited && (hp75_prompt_ready(calc) || (strncmp(shown, name, n) == 0 && shown[n] == ' '));
    if (!open) {
      say(message, size, "The HP-75 could not open the file %s: %s", name, shown);
    } else {
      typed = 0;
      for (int i = 0; i < count; i++) {
        // With the return added the line must stay below 128, so 126 characters is the longest
        // accepted.
        if (strlen(lines[i]) + 1 >= 128) {
          say(message, size, "Line %d of the listing is too long for the HP-75.", i + 1);
          typed = -1;
          break;
        }
        snprintf(text, sizeof text, "%s\r", lines[i]);
        hp75_forget_warning();
        // Idle only says that the HP-75 waits for a key. The empty prompt is what shows that the
        // line was taken, as a refused one leaves other text on the display.
        bool ok = hp75_hidden_type(calc, run.rate, text, hp75_idle, 0.02) && hp75_prompt_ready(calc);
        if (!ok) {
          capricorn_display_text(calc->sim, shown, sizeof shown);
          const char* space = strchr(lines[i], ' ');
          // The characters before the first space are quoted as the line number: "100 PRINT X"
          // gives 3 and shows 100. A line without a space is quoted whole.
          int number = space ? (int)(space - lines[i]) : (int)strlen(lines[i]);
          say(message, size, "The HP-75 refused line %.*s of the listing (%s). The file %s holds the %d line%s before it.",
              number, lines[i], hp75_last_warning()[0] ? hp75_last_warning() : shown, name, typed, typed == 1 ? "" : "s");
          type_key(calc, ATTN);
          hp75_hidden_type(calc, run.rate, nullptr, hp75_prompt_ready, 0.05);
          // Set after the message, which still needs the count of lines that went in.
          typed = -1;
          break;
        }
        typed++;
      }
      if (typed >= 0) say(message, size, "Typed in as the HP-75 file %s (%d lines). Type RUN to run it.", name, typed);
    }
  }
  // All the branches above meet here, so the hidden run is ended whether or not the prompt was
  // reached.
  double emulated = hp75_hidden_end(calc, &run);
  if (trace())
    diag_trace("hp75 file %s: %d lines, %.2f emulated s, %.1f ms\n", name, typed, emulated,
            (double)(get_microseconds() - run.host_us) / 1000.0);
  return typed;
}
