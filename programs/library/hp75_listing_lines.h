// An HP-75 BASIC listing of the program library as the lines to type in:
// an optional "name:" header before the first numbered line, then lines
// numbered with 1 to 4 digits and a blank.
#pragma once
#include <string>
#include <vector>

enum { HP75_LISTING_LINES_MAX = 4000 };

enum hp75_listing_status_t { HP75_LISTING_OK = 0, HP75_LISTING_NOT_TEXT = 1, HP75_LISTING_MALFORMED = 2 };

// The numbered lines of the text, whose "name:" must equal `name`.
hp75_listing_status_t hp75_listing_lines(const std::string& text, const char* name, std::vector<std::string>* lines);
