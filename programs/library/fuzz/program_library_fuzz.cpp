// The library catalogue reader on arbitrary bytes, and what a catalogue it
// accepts offers: every entry within its bounds, the title and path texts,
// the model tests, the fit on a stand-in HP-41 and key-code model, and the
// JSON rendering.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "programs/library/library_fit.h"
#include "programs/library/library_json.h"
#include "programs/library/program_library.h"

namespace {

bool fuzz_memory(void*, int32_t extra_bytes, hp41_memory_info_t* out) {
  *out = hp41_memory_info_t{700, 2000, 30, extra_bytes / 7};
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  program_library_ptr lib(program_library_parse_memory((const char*)data, size, "C:\\vl\\programs\\library.xml"));
  if (!lib) return 0;
  int books = program_library_book_count(lib.get()), programs = program_library_program_count(lib.get());
  if (books < 0 || books > PROGRAM_LIBRARY_BOOKS_MAX || programs < 0 || programs > PROGRAM_LIBRARY_PROGRAMS_MAX)
    __builtin_trap();
  library_calculator_t calcs[] = {{true, "41c", true, fuzz_memory, nullptr},
                                  {true, "25", false, nullptr, nullptr},
                                  {true, "75c", false, nullptr, nullptr}};
  for (int n = 0; n < programs; n++) {
    const library_program_t* p = program_library_program(lib.get(), n);
    if (p->book < 0 || p->book >= books || strlen(p->sha256) != 64 || p->note.size() > PROGRAM_LIBRARY_NOTE_MAX)
      __builtin_trap();
    char text[512];
    program_title_text(p, text, sizeof text);
    program_library_path(lib.get(), n, text, sizeof text);
    for (const library_calculator_t& calc : calcs) {
      library_fit_t fit;
      library_program_suits(lib.get(), n, &calc);
      if (library_program_fit(lib.get(), n, &calc, &fit) &&
          (strlen(fit.short_text) >= sizeof fit.short_text || strlen(fit.long_text) >= sizeof fit.long_text))
        __builtin_trap();
    }
  }
  char* json = library_json_text(lib.get(), &calcs[0], true);
  if (!json) __builtin_trap();
  free(json);
  return 0;
}
