// What the debugger windows share: the execution buttons with the function
// keys that press them (Run F5, Break F11, Into F7, Over F8, Out F9, To
// cursor F6, Breakpoint F2: commands 500 to 506), their child controls in
// the UI font, the owner's icons and the text of an owner-drawn list row.
#pragma once
#include <windows.h>

#include <string>

struct debugger_function_key_t {
  int id;
  UINT key;
  const char* label;
};

inline constexpr debugger_function_key_t debugger_function_keys[] = {
    {500, VK_F5, "Run"},  {501, VK_F11, "Break"},     {502, VK_F7, "Into"},        {503, VK_F8, "Over"},
    {504, VK_F9, "Out"}, {505, VK_F6, "To cursor"}, {506, VK_F2, "Breakpoint"}};

// The command of a function key (a plain key-down, or a system key-down
// without Alt), 0 for other messages.
int debugger_function_key_command(const MSG* message);
// A child control of `parent` in the UI font, text in UTF-8.
HWND debugger_make_control(HWND parent, const wchar_t* cls, const char* text, DWORD style, int id, DWORD ex = 0);
// The seven buttons, labelled "%s  F%d".
void debugger_make_function_buttons(HWND parent);
// The owner's big and small icons on the window.
void debugger_copy_owner_icons(HWND owner, HWND window);
// The text of a list box row.
std::wstring debugger_list_row_text(HWND list, UINT row);
