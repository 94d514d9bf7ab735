/*
 * Turns the tab-separated text of a stack report into rows, and those rows into either a window
 * layout or a plain text listing. For the layout, the rows are first reduced to a signature of
 * counts and flags, from which the positions are computed without the report itself. The listing
 * fetches its own report and walks the same parsed rows in order.
 */
#include "debugger/user_registers_view.h"

#include <cstdio>
#include <cstdlib>

#include "debugger/register_report.h"

namespace {

// The characters of a UTF-8 text (continuation bytes not counted).
int visible_length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

const char* section_heading(char section) {
  return section == 'S' ? "Stack" : section == 'F' ? "Flags" : section == 'R' ? "Registers" : "";
}

}  // namespace

// A row is a section letter, a tab, a label, a tab and the value. Lines with fewer than two tabs
// are dropped, and further tabs stay in the value.
std::vector<report_line_t> report_lines_of(const std::string& text) {
  std::vector<report_line_t> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? std::string::npos : line.find('\t', t1 + 1);
    if (line.empty() || t2 == std::string::npos) continue;
    lines.push_back({line[0], line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
  }
  return lines;
}

report_signature_t report_signature(const std::vector<report_line_t>& lines) {
  report_signature_t s;
  for (const report_line_t& l : lines) {
    if (l.section == 'S') s.stack_rows++;
    if (l.section == 'N') s.note = true;
    if (l.section == 'R') s.registers = true;
    if (l.section != 'F') continue;
    if (s.flags == 0) s.first_flag = atoi(l.label.c_str());
    // One label of two or more characters is enough to choose the ten-column grid for all flags.
    if (l.label.size() >= 2) s.flag_grid = true;
    s.flags++;
  }
  return s;
}

// Matches R only at the start of a line and returns everything from there to the end, including
// any sections that follow.
std::string report_register_section(const std::string& text) {
  if (text.compare(0, 2, "R\t") == 0) return text;
  size_t at = text.find("\nR\t");
  return at == std::string::npos ? std::string() : text.substr(at + 1);
}

void user_registers_layout(const report_signature_t& shape, bool edit_mode, int alpha_row, int client_width,
                           int client_height, user_registers_layout_t* out) {
  user_registers_layout_t& l = *out;
  l = user_registers_layout_t{};
  const bool g = shape.flag_grid, m = edit_mode;
  // A grid without edit mode gives 394 - 104 = 290; with neither, 252 is raised to 256.
  int d = 394 - (g ? 0 : 38) - (m ? 0 : 104);
  l.column_width = d < 256 ? 256 : d;
  const int D = l.column_width, shift = g ? 38 : 0;
  int rows = shape.stack_rows < USER_REGISTERS_STACK_ROWS ? shape.stack_rows : USER_REGISTERS_STACK_ROWS;
  for (int j = 0; j < rows; j++) {
    int y = 30 * j + 12;
    l.label[j] = {12, 30 * j + 16, 46, 22};
    // In edit mode the alpha row's field runs on to 368 + shift, the right edge of the set column,
    // so it covers that row's undo and set places.
    int w = (j == alpha_row && m ? 308 : 204) + shift;
    l.field[j] = {60, y, w, 24};
    l.undo[j] = {268 + shift, y, 52, 24};
    l.set[j] = {324 + shift, y, 44, 24};
  }
  int y = 30 * rows + 12;
  if (shape.note) {
    l.note = {12, y, D, 22};
    y += 22;
  }
  int flags = shape.flags < USER_REGISTERS_FLAGS ? shape.flags : USER_REGISTERS_FLAGS;
  if (flags > 0) {
    l.flags_title = {12, y + 4, D, 20};
    if (g) {
      for (int c = 0; c < 10; c++) l.column_head[c] = {44 + 26 * c, y + 28, 16, 20};
      // Rounds up: 13 flags take two lines, the second holding three.
      int lines = (flags + 9) / 10;
      for (int r = 0; r < lines && r < 7; r++) l.row_head[r] = {12, y + 50 + 22 * r, 28, 20};
      for (int k = 0; k < flags; k++) l.flag[k] = {45 + 26 * (k % 10), y + 50 + 22 * (k / 10), 16, 19};
      y += 50 + 22 * lines;
    } else {
      for (int k = 0; k < flags; k++) l.flag[k] = {12 + 48 * (k % 5), y + 28 + 22 * (k / 5), 44, 19};
      y += 28 + 22 * ((flags + 4) / 5);
    }
  }
  l.copy = {12, y + 10, 150, 26};
  l.edit_mode = {172, y + 13, 96, 20};
  // The extra 236 leaves the register list 196 wide at the minimum width, after its offset of 28
  // and margin of 12.
  l.min_width = shape.registers ? D + 236 : D + 24;
  l.min_height = y + 50;
  if (shape.registers && l.min_height < 208) l.min_height = 208;
  if (!shape.registers) return;
  int x = D + 28, w = client_width - x - 12;
  l.registers_title = {x, 12, w, 20};
  // Edit mode ends the list 48 above the bottom, leaving a gap of 10 over the edit row.
  l.list = {x, 36, w, client_height - (m ? 84 : 48)};
  l.register_edit = {x, client_height - 38, w - 50, 26};
  l.register_set = {x + w - 44, client_height - 38, 44, 26};
}

std::string user_registers_text(const debug_target_t* target, const char* title) {
  register_report_t report = register_stack_report(target, false);
  std::string out;
  if (!report.ok) return out;
  const char* name = title && title[0] ? title : target->skin_model;
  out += name;
  out += ": Stack and Registers\r\n";
  char section = 0;
  std::string set_flags;
  // Flags are gathered into one "Set:" line, which can be written only once their section is over;
  // for other sections this does nothing.
  auto end_flags = [&] {
    if (section != 'F') return;
    out += "  Set: " + (set_flags.empty() ? std::string("none") : set_flags) + "\r\n";
    set_flags.clear();
  };
  for (const report_line_t& l : report_lines_of(report.text)) {
    if (l.section == 'N') {
      out += "  " + l.value + "\r\n";
      continue;
    }
    if (l.section != section) {
      end_flags();
      section = l.section;
      out += "\r\n";
      out += section_heading(section);
      out += "\r\n";
    }
    if (section == 'F') {
      if (l.value == "1") set_flags += (set_flags.empty() ? "" : " ") + l.label;
      continue;
    }
    // Pads by visible characters, since bytes would misalign labels with multibyte symbols. A
    // negative pad must not reach the string constructor, where it would become a huge count.
    int pad = 12 - visible_length(l.label);
    out += "  " + l.label + std::string(pad > 0 ? pad : 0, ' ') + " " + l.value + "\r\n";
  }
  // Flags may be the last section, with no section change after them to write their line.
  end_flags();
  return out;
}
