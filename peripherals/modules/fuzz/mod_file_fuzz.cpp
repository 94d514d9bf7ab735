// libFuzzer target of the module file reader: the header, its checks, the
// ROM page count, every page in its form with its checks, and the digest.
// Built with clang -fsanitize=fuzzer,address,undefined from this file,
// peripherals/modules/mod_file.cpp, core/util/sha256.cpp,
// core/util/text_encoding.cpp and core/util/posix/*.cpp; seeds in seeds/.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "peripherals/modules/mod_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* f = fmemopen((void*)data, size, "rb");
  if (!f) return 0;
  mod_header_t header;
  if (mod_read_header(f, &header)) {
    bool valid = mod_header_valid(&header, size);
    int lowest = 0;
    int rom_pages = mod_count_rom_pages(f, &header, &lowest);
    (void)rom_pages;
    mod_page_t page;
    for (int i = 0; i < header.page_count; i++) {
      if (!mod_read_page(f, &header, &page)) break;
      mod_page_valid(&page);
      uint16_t words[MOD_PAGE_WORDS];
      mod_unpack_words(page.image, words);
    }
    char digest[65];
    if (mod_file_digest(f, digest) != valid) __builtin_trap();
    char text[51];
    mod_printable_text(text, sizeof text, header.title, sizeof header.title);
  }
  fclose(f);
  return 0;
}
