// The About box's text.
#pragma once
#include <cstddef>

enum { ABOUT_TEXT_MAX = 8192 };

// The program's name, version and credits; with `list_pacs` also where the
// faceplate pacs were looked for (`pac_folder`, "" when no calculators root
// was found) and each pac of the catalog once with its manifest. Always
// terminated and cut to cap - 1 bytes on a whole character; the pac list
// stops once the text has reached cap - 2 bytes.
void about_text_build(char* out, size_t cap, bool list_pacs, const char* pac_folder);
