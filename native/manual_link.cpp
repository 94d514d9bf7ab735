#include "native/manuals.h"

#include <cstring>

bool manual_link_allowed(const char* link) {
  static const char scheme[] = "https://";
  if (!link || strncmp(link, scheme, sizeof scheme - 1) != 0) return false;
  const char* host = link + sizeof scheme - 1;
  if (!*host || *host == '/' || *host == '.') return false;
  // Unsigned bytes keep values from 0x80 up from comparing as negative, which would count them as
  // blanks.
  for (const unsigned char* p = (const unsigned char*)link; *p; p++)
    if (*p <= ' ' || *p == 0x7F || *p == '"' || *p == '\'' || *p == '<' || *p == '>' || *p == '`' || *p == '\\')
      return false;
  return true;
}
