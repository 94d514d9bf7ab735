// The names of PC keys in the key hints and the keyboard help.
#include <cstdio>

#include "programs/keymap/keymap.h"

namespace {

struct pc_key_name_row_t {
  int32_t code;
  const char* name;
};

const pc_key_name_row_t k_short_names[] = {
    {8, "Bksp"},     {127, "Del"},   {4353, "⇧Tab"},   {4352, "PgDn"},  {32, "Space"},  {4354, "←"},
    {4355, "→"},     {4356, "↑"},    {4357, "↓"},      {4360, "PgUp"},  {4361, "Ins"},  {4362, "^Bksp"},
    {4363, "^Del"},  {10, "^Enter"}, {4864, "⇧"},      {4865, "Ctrl"},  {4866, "Caps"},
};

const pc_key_name_row_t k_long_names[] = {
    {8, "Backspace"},       {9, "Tab"},          {13, "Enter"},         {27, "Esc"},
    {32, "Space"},          {127, "Delete"},     {4353, "Shift+Tab"},   {4352, "Page Down"},
    {4354, "Left"},         {4355, "Right"},     {4356, "Up"},          {4357, "Down"},
    {4358, "Home"},         {4359, "End"},       {4360, "Page Up"},     {4361, "Insert"},
    {4362, "Ctrl+Backspace"}, {4363, "Ctrl+Delete"}, {10, "Ctrl+Enter"}, {4864, "Shift"},
    {4865, "Ctrl"},         {4866, "Caps Lock"}, {4867, "Caps Lock"},
};

template <size_t N>
const char* row_name(const pc_key_name_row_t (&rows)[N], int32_t code) {
  for (const pc_key_name_row_t& row : rows)
    if (row.code == code) return row.name;
  return nullptr;
}

bool is_ctrl_letter(int32_t code) { return code >= 1 && code <= 26 && code != 8 && code != 9 && code != 13; }

}  // namespace

const char* pc_key_name(int32_t code, char* out, size_t size) {
  if (!out || size == 0) return out;
  if (const char* name = row_name(k_long_names, code)) {
    snprintf(out, size, "%s", name);
  } else if (code >= PC_KEY_F1 && code <= PC_KEY_F12) {
    snprintf(out, size, "F%d", (int)(code - 4096));
  } else if (code >= PC_KEY_SHIFT_F1 && code <= PC_KEY_SHIFT_F1 + 11) {
    snprintf(out, size, "Shift+F%d", (int)(code - 4608));
  } else if (is_ctrl_letter(code)) {
    snprintf(out, size, "Ctrl+%c", (char)(code + 64));
  } else if (code >= 'a' && code <= 'z') {
    snprintf(out, size, "%c", (char)(code - 32));
  } else if (code >= 33 && code <= 126) {
    snprintf(out, size, "%c", (char)code);
  } else {
    snprintf(out, size, "#%d", (int)code);
  }
  return out;
}

const char* pc_key_short_name(int32_t code, char* out, size_t size) {
  if (!out || size == 0) return nullptr;
  if (const char* name = row_name(k_short_names, code)) {
    snprintf(out, size, "%s", name);
  } else if (code >= PC_KEY_SHIFT_F1 && code <= PC_KEY_SHIFT_F1 + 11) {
    snprintf(out, size, "⇧F%d", (int)(code - 4608));
  } else if (is_ctrl_letter(code)) {
    snprintf(out, size, "^%c", (char)(code + 64));
  } else {
    pc_key_name(code, out, size);
    if (out[0] == '#') {
      out[0] = 0;
      return nullptr;
    }
  }
  return out;
}
