// The Program Memory window's files: Import... of listings and HP-41 .raw
// files, Export... of the draft (or of the selected program as .raw) and
// Export All... of every HP-41 program.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "core/util/utf8_decode.h"
#include "native/program_memory_model.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/program_memory_state_win32.h"
#include "native/win32/win32_util.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/memory/program_draft.h"
#include "programs/memory/program_store.h"

namespace {

// Text listings are capped at 262144 bytes (256 KB); .raw files get HP41_MAX_CODE as their cap
// instead.
enum { LISTING_READ_MAX = 262144 };

// Compares the end of the path without regard to case, so "PROG.RAW" matches ".raw". The length
// test keeps path + n - e from pointing before a path shorter than the extension.
bool has_extension(const char* path, const char* extension) {
  size_t n = strlen(path), e = strlen(extension);
  return n >= e && _stricmp(path + n - e, extension) == 0;
}

const char* file_name(const char* path) {
  const char* name = strrchr(path, '\\');
  return name ? name + 1 : path;
}

void say_saved(bool ok, const char* path, const char* failure) {
  std::string m = ok ? std::string("Saved ") + file_name(path) + "." : failure;
  pm_status(m.c_str());
}

bool hp41() { return pm.view.kind == PROGRAM_KIND_HP41; }

size_t program_count() {
  std::vector<program_entry_t> entries(2800);
  return listing_program_list(&pm.calc, entries.data(), entries.size());
}

// Unapplied edits are either open editor text or a snapshot with an older one behind it; both are
// lost, so the user must agree first.
void import_raw(const char* path) {
  bool pending = pm.text_shown || (pm.view.current && pm.view.current->older);
  if (pending && message_box_utf8(pm.window,
                                  "Importing a .raw file adds its programs to calculator memory and discards the "
                                  "unapplied edits here. Continue?",
                                  "Program Memory", MB_OKCANCEL) != IDOK)
    return;
  // Counted before the import so that the picker can land on the first added entry: with 3
  // programs listed, index 3 is selected. Should the list not grow, pm_fill_picker falls back to
  // 0.
  size_t first_new = program_count();
  char message[320] = "";
  bool ok = hp41_import_programs_file(&pm.calc.hp41, path, message, sizeof message);
  if (ok) {
    pm_show_editor(false);
    pm_fill_picker((int)first_new);
    pm_open_program((int)SendMessageW(pm.picker, CB_GETCURSEL, 0, 0));
  }
  // Set last, because pm_open_program writes its own status. The importer's own message wins over
  // the general texts.
  pm_status(message[0] ? message : ok ? "Imported the programs." : "Could not import the programs.");
}

}  // namespace

void pm_import_file() {
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(pm.window, path, false, hp41() ? FILTER_PROGRAM_MEMORY_OPEN_HP41 : FILTER_PROGRAM_MEMORY_OPEN))
    return;
  // On other models a .raw name has no special meaning and the file is read as a text listing.
  bool raw = hp41() && has_extension(path, ".raw");
  char* data = nullptr;
  size_t size = 0;
  // For a .raw file this read only checks size and readability: the data is dropped and import_raw
  // goes back to the path.
  file_read_status_t status = file_read_all(path, raw ? (size_t)HP41_MAX_CODE : (size_t)LISTING_READ_MAX, &data, &size);
  if (status == FILE_READ_TOO_LARGE && raw) return pm_status("The file is too large for HP-41 program memory.");
  if (status != FILE_READ_OK) return pm_status("Cannot read the UTF-8 listing.");
  if (raw) {
    free(data);
    return import_raw(path);
  }
  // A zero byte would end the C string early and cut the listing short, so such a file is refused
  // along with malformed UTF-8.
  bool text = memchr(data, 0, size) == nullptr && utf8_valid(data, size);
  if (text) program_view_import(&pm.view, data);
  free(data);
  if (!text) return pm_status("Cannot read the UTF-8 listing.");
  pm_fill_list(-1);
  pm_status(pm.view.message);
}

void pm_export_draft() {
  char* text = nullptr;
  if (pm.text_shown) {
    std::string edited;
    // With the editor open, its current text is exported, even when it has not been converted to
    // steps yet.
    text = pm_window_text(pm.editor, &edited) ? program_view_export_edited_text(&pm.view, edited.c_str()) : nullptr;
    if (!text) return pm_status("Could not export the listing. Check the edited steps.");
  } else {
    text = program_view_export_text(&pm.view);
    if (!text) return pm_status("Could not export the listing.");
  }
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (pm.picker && hp41()) {
    int sel = (int)SendMessageW(pm.picker, CB_GETCURSEL, 0, 0);
    // An entry of up to 126 characters fits the 128-unit buffer with its terminator, and 384 bytes
    // hold it at three UTF-8 bytes per unit. Otherwise the dialog opens without a suggested name.
    if (sel >= 0 && SendMessageW(pm.picker, CB_GETLBTEXTLEN, sel, 0) < 127) {
      wchar_t entry[128] = L"";
      char utf8[384] = "";
      SendMessageW(pm.picker, CB_GETLBTEXT, sel, (LPARAM)entry);
      if (wide_to_utf8(entry, utf8, sizeof utf8)) program_export_name(utf8, path, sizeof path);
    }
  }
  bool chosen = choose_file(pm.window, path, true, FILTER_PROGRAM_MEMORY_SAVE, hp41() ? "lst" : "txt");
  if (chosen && hp41() && has_extension(path, ".raw")) {
    // The listing is not needed for a .raw file, and both returns below leave the function, so it
    // is freed here.
    free(text);
    std::vector<uint8_t> bytes;
    const char* reason = nullptr;
    if (!program_memory_raw_bytes(&pm.view, pm.text_shown, false, &bytes, &reason)) return pm_status(reason);
    return say_saved(save_file_atomic(path, bytes.data(), bytes.size()), path, "Could not export the program.");
  }
  if (chosen) say_saved(save_file_atomic(path, text, strlen(text)), path, "Could not export the listing.");
  free(text);
}

void pm_export_all() {
  if (!hp41()) return;
  std::vector<uint8_t> bytes;
  const char* reason = nullptr;
  // The bytes are gathered before the dialog opens, so a draft that cannot be encoded is reported
  // without asking for a file name.
  if (!program_memory_raw_bytes(&pm.view, pm.text_shown, true, &bytes, &reason)) return pm_status(reason);
  char path[CHOOSE_FILE_PATH_MAX] = "programs";
  if (!choose_file(pm.window, path, true, FILTER_HP41_PROGRAMS, "raw")) return;
  say_saved(save_file_atomic(path, bytes.data(), bytes.size()), path, "Could not export the programs.");
}
