// The modules a port's choice list offers: HP's own catalog modules, the
// port's present module when it is not one of them, and the recently used
// non-HP modules, kept as a text of catalog file names, newest first.
#pragma once
#include <cstddef>

struct module_file_info_t;

enum {
  RECENT_MODULES_MAX = 10,
  RECENT_MODULES_TEXT = 1024,
  PORT_CHOICES_MAX = 127,
  PORT_CHOICE_OWN_MODULE = -3  // the port's module, not a catalog row
};

// Catalog rows named by the text's lines (CR or LF ends a line), non-HP and
// each once, at most the capacity and never more than RECENT_MODULES_MAX.
int recent_modules_parse(const char* text, int* rows, int cap);
// The text with the file's row first (a non-HP catalog row only), then the
// old text's rows, each file name followed by a line feed.
void recent_modules_add(const char* old_text, const char* file_name, char* text, size_t cap);
// The candidate rows of a port's choice list (record: the port's module, or none).
int catalog_port_choices(const module_file_info_t* record, const char* recent, int* rows, int cap);
