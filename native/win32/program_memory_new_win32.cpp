// The New Program dialog of the Program Memory window: a name for a new
// HP-41 program, started in the draft on Create.
#include <string>

#include "native/win32/program_memory_state_win32.h"
#include "native/win32/win32_util.h"
#include "programs/memory/program_draft.h"

namespace {

enum { ID_NAME = 10, ID_MESSAGE = 11, NAME_MAX = 63 };

// Controls get pixel positions inside the client area. Labels that are never looked up pass -1 as
// their id.
void create_control(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int w,
                    int h) {
  HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog, (HMENU)(INT_PTR)id,
                           GetModuleHandleW(nullptr), nullptr);
  if (pm.font) SendMessageW(c, WM_SETFONT, (WPARAM)pm.font, FALSE);
}

// A client area of 314 by 150 pixels, centred on the owner.
void place_dialog(HWND dialog) {
  RECT r = {0, 0, 314, 150};
  // Grows the client size by the frame and caption of the dialog's actual styles, since
  // SetWindowPos takes the outer size.
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrW(dialog, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongPtrW(dialog, GWL_EXSTYLE));
  RECT owner;
  GetWindowRect(GetParent(dialog) ? GetParent(dialog) : GetDesktopWindow(), &owner);
  int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dialog, nullptr, owner.left + (owner.right - owner.left - w) / 2,
               owner.top + (owner.bottom - owner.top - h) / 2, w, h, SWP_NOZORDER);
}

// Create: the name goes to the draft; a refused name leaves its reason in
// the message area and the dialog open.
void create(HWND dialog) {
  HWND field = GetDlgItem(dialog, ID_NAME);
  int n = GetWindowTextLengthW(field);
  wchar_t wide[NAME_MAX + 2] = L"";
  char name[NAME_MAX * 4 + 1] = "";
  // The buffer has room for one character beyond the limit plus the terminator, so a longer text
  // shows up as a length mismatch instead of being cut silently. Four bytes per character leave
  // ample room for the UTF-8 form.
  bool taken = n <= NAME_MAX && GetWindowTextW(field, wide, NAME_MAX + 2) == n && wide_to_utf8(wide, name, sizeof name);
  if (!taken) {
    SetDlgItemTextW(dialog, ID_MESSAGE, L"Enter an HP-41 program name of 1 to 7 characters.");
    return;
  }
  // IDOK is the result that pm_new_program_dialog turns into true.
  if (program_view_new_program(&pm.view, name)) return (void)EndDialog(dialog, IDOK);
  SetDlgItemTextW(dialog, ID_MESSAGE, pm_wide(pm.view.message).c_str());
}

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      place_dialog(dialog);
      create_control(dialog, L"STATIC", L"Program name (optional)", SS_LEFT, -1, 12, 12, 290, 20);
      create_control(dialog, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, ID_NAME, 12, 34, 290, 25);
      create_control(dialog, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, ID_MESSAGE, 12, 65, 290, 42);
      // The standard IDOK and IDCANCEL ids let Enter and Esc arrive as the same WM_COMMAND as a
      // click.
      create_control(dialog, L"BUTTON", L"Create", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 122, 111, 86, 27);
      create_control(dialog, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 216, 111, 86, 27);
      SendDlgItemMessageW(dialog, ID_NAME, EM_LIMITTEXT, NAME_MAX, 0);
      SetFocus(GetDlgItem(dialog, ID_NAME));
      // FALSE keeps the focus just set on the name field; TRUE would let the dialog manager choose
      // the control.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) create(dialog);
      else if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool pm_new_program_dialog() {
  // A dialog template built in memory: the header is followed directly by the menu, class and
  // title words. Zero for the first two means no menu and the standard dialog class. The 11
  // letters of the title and its terminator fill the 12 words exactly.
  struct {
    DLGTEMPLATE t;
    WORD menu, window_class, title[12];
  } tpl = {};
  tpl.t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // A provisional size in dialog units; place_dialog sets the real one in pixels. The template
  // lists no controls because WM_INITDIALOG creates them.
  tpl.t.cx = 200;
  tpl.t.cy = 100;
  const wchar_t* title = L"New Program";
  for (int i = 0; title[i]; i++) tpl.title[i] = (WORD)title[i];
  // Runs modally, so the draft is already changed when this returns true. Cancel and a dialog that
  // could not be created both give false.
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tpl.t, pm.window, dialog_proc, 0) == IDOK;
}
