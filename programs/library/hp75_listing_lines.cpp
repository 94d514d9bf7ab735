/*
 * Cuts a listing into its numbered lines and accepts it only if its header names the expected
 * file. Lines before the first numbered one form the header, and after it each non-empty line must
 * be numbered. On failure the output vector may hold the lines gathered so far.
 */
#include "programs/library/hp75_listing_lines.h"

#include <cctype>
#include <cstring>

namespace {

bool numbered(const std::string& line) {
  size_t digits = 0;
  while (digits < line.size() && isdigit((unsigned char)line[digits])) digits++;
  // "10 PRINT" passes; "12345 X" has too many digits, and a bare "10" lacks the blank.
  return digits >= 1 && digits <= 4 && digits < line.size() && line[digits] == ' ';
}

// The name of a "name:" line: 1 to 8 letters and digits, a letter first.
bool file_name(const std::string& line, std::string* name) {
  // Starts behind the five characters of "name:", which the caller has checked.
  size_t at = 5;
  while (at < line.size() && line[at] == ' ') at++;
  std::string text = line.substr(at);
  if (text.empty() || text.size() > 8 || !isalpha((unsigned char)text[0])) return false;
  for (char c : text)
    if (!isalnum((unsigned char)c)) return false;
  *name = text;
  return true;
}

}  // namespace

hp75_listing_status_t hp75_listing_lines(const std::string& text, const char* name, std::vector<std::string>* lines) {
  lines->clear();
  if (text.find('\0') != std::string::npos) return HP75_LISTING_NOT_TEXT;
  std::string listed_name;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lines->empty() && !numbered(line)) {
      if (line.compare(0, 5, "name:") == 0 && !file_name(line, &listed_name)) return HP75_LISTING_MALFORMED;
      continue;
    }
    if (line.empty()) continue;
    if (!numbered(line) || lines->size() >= HP75_LISTING_LINES_MAX) return HP75_LISTING_MALFORMED;
    lines->push_back(line);
  }
  // With no name line listed_name is empty; with several, the last counts.
  if (lines->empty() || !name || listed_name != name) return HP75_LISTING_MALFORMED;
  return HP75_LISTING_OK;
}
