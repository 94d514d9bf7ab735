// The Label Card dialog, built as an in-memory dialog template.
#include <cstring>
#include <vector>

#include "instance/calc.h"
#include "instance/calc_card.h"
#include "native/label_card_text.h"
#include "native/main_window_state.h"
#include "native/win32/card_library_win32.h"
#include "native/win32/win32_util.h"

namespace {

// The title and the five key edits have consecutive ids, 410 to 415, because OK reads all six as
// ID_TITLE + i. An id put between them would break that loop.
enum { ID_TITLE = 410, ID_KEY_FIRST = 411, ID_HINT = 416, EDIT_UNITS = 256 };

// A DLGTEMPLATE with its items, each DWORD-aligned.
struct template_builder_t {
  std::vector<WORD> words;
  // The words are 16 bits wide, so an even count means the next item starts on a 32-bit boundary,
  // as the dialog format requires.
  void align() {
    if (words.size() % 2) words.push_back(0);
  }
  void text(const wchar_t* s) {
    for (; *s; s++) words.push_back((WORD)*s);
    words.push_back(0);
  }
  void dword(DWORD d) {
    words.push_back(LOWORD(d));
    words.push_back(HIWORD(d));
  }
  // Writes the fixed order of a DLGTEMPLATE: styles, item count, position and size, menu, class,
  // title. The point size and font name follow only because DS_SETFONT is set. count must equal
  // the number of item calls made afterwards.
  void header(DWORD style, int count, int w, int h, const wchar_t* caption) {
    dword(style | DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);
    words.push_back((WORD)count);
    for (int v : {0, 0, w, h}) words.push_back((WORD)v);
    words.push_back(0);  // menu
    words.push_back(0);  // class
    text(caption);
    words.push_back(9);
    text(L"Segoe UI");
  }
  void item(WORD kind, DWORD style, int x, int y, int w, int h, int id, const wchar_t* caption) {
    align();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (int v : {x, y, w, h}) words.push_back((WORD)v);
    words.push_back((WORD)id);
    // 0xFFFF says that a predefined class number follows in place of a class name.
    words.push_back(0xFFFF);
    words.push_back(kind);
    text(caption);
    // No creation data follows the item.
    words.push_back(0);
  }
};

enum : WORD { BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82 };

// Text that does not convert empties the control.
void set_utf8(HWND dialog, int id, const char* text) {
  wchar_t wide[EDIT_UNITS * 2];
  if (!win32_utf8_to_wide(text, wide, EDIT_UNITS * 2)) wide[0] = 0;
  SetDlgItemTextW(dialog, id, wide);
}

INT_PTR CALLBACK label_card_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  calc_t* calc = (calc_t*)GetWindowLongPtrW(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      calc = (calc_t*)lparam;
      // info may be null; the title then stays empty and the keys are filled from empty labels.
      const card_info_t* info = card_slot_info(calc);
      SendDlgItemMessageW(dialog, ID_TITLE, EM_SETLIMITTEXT, LABEL_CARD_TITLE_CHARS, 0);
      set_utf8(dialog, ID_HINT, label_card_hint(card_is_hp65_kind(calc)));
      if (info) set_utf8(dialog, ID_TITLE, info->title);
      for (int k = 0; k < CARD_LABELS; k++) {
        SendDlgItemMessageW(dialog, ID_KEY_FIRST + k, EM_SETLIMITTEXT, LABEL_CARD_LABEL_CHARS, 0);
        char shown[LABEL_CARD_EDIT_MAX];
        label_card_edit_text(info ? info->labels[k] : "", shown, sizeof shown);
        set_utf8(dialog, ID_KEY_FIRST + k, shown);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        char texts[6][4 * EDIT_UNITS];
        const char* edits[6];
        for (int i = 0; i < 6; i++) {
          wchar_t wide[LABEL_CARD_TITLE_CHARS + 1];
          GetDlgItemTextW(dialog, ID_TITLE + i, wide, LABEL_CARD_TITLE_CHARS + 1);
          // A text that cannot be converted leaves the dialog open and stores nothing.
          if (!wide_to_utf8(wide, texts[i], sizeof texts[i])) return TRUE;
          edits[i] = texts[i];
        }
        const char* refusal = nullptr;
        // The texts go in as the title and then keys A to E. A refusal shows its reason and keeps
        // the dialog open, so what was typed is not lost.
        if (!label_card_store(calc, edits, &refusal)) {
          message_box_utf8(dialog, refusal, "Label Card", MB_OK | MB_ICONWARNING);
          return TRUE;
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// Returns true only after the card was stored. No card in the slot, Cancel and a dialog that could
// not be created all give false.
bool label_card_dialog(HWND owner) {
  calc_t* calc = main_window_state.calc;
  if (!calc || !card_slot_info(calc)) return false;
  template_builder_t t;
  // 15 items: title label, title edit and hint, a letter and an edit for each of five keys, and
  // two buttons.
  t.header(DS_CENTER, 15, 220, 240, L"Label Card");
  t.item(STATIC, 0, 7, 7, 206, 9, -1, L"Title");
  t.item(EDIT, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 18, 206, 13, ID_TITLE, L"");
  t.item(STATIC, 0, 7, 36, 206, 9, ID_HINT, L"");
  const wchar_t* letters[CARD_LABELS] = {L"A", L"B", L"C", L"D", L"E"};
  for (int k = 0; k < CARD_LABELS; k++) {
    t.item(STATIC, 0, 7, 50 + 32 * k, 10, 9, -1, letters[k]);
    // ES_WANTRETURN lets Enter start a new line in a label where it would otherwise press OK. The
    // rows are 32 units apart, so the last edit spans 176 to 204 and clears the buttons at 218.
    t.item(EDIT, WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 20, 48 + 32 * k, 193, 28,
           ID_KEY_FIRST + k, L"");
  }
  t.item(BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 106, 218, 50, 14, IDOK, L"OK");
  t.item(BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 163, 218, 50, 14, IDCANCEL, L"Cancel");
  t.align();
  const INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), (LPCDLGTEMPLATEW)t.words.data(), owner,
                                            label_card_dlgproc, (LPARAM)calc);
  if (r != IDOK) return false;
  card_library_refresh();
  return true;
}
