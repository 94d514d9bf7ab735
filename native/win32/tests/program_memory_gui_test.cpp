// The Program Memory window on an HP-41 test machine: its listing shown, a
// step inserted with the chooser and the Insert Step button, applied, and
// read back from the calculator's RAM; the program typed as text, converted
// to steps, applied and read back; rows changed in their cells; a new
// program made with New... and applied; and a listing window shown twice
// and closed.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/testsupport/report_machine.h"
#include "instance/calc.h"
#include "instance/calc_program_calc.h"
#include "instance/testsupport/calc_scene.h"
#include "native/main_window_state.h"
#include "native/win32/listing_window_win32.h"
#include "native/win32/program_memory_win32.h"
#include "programs/hp41/hp41_memory.h"

namespace {

const wchar_t* owner_class() {
  static bool registered = false;
  if (!registered) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const struct {
      const wchar_t* name;
      WNDPROC proc;
    } classes[] = {{L"VantrelProgramTestOwner", DefWindowProcW},
                   {L"VantrelProgramMemory", program_memory_proc},
                   {L"VantrelListing", listing_window_proc}};
    for (const auto& c : classes) {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = c.proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
      wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
      wc.lpszClassName = c.name;
      RegisterClassW(&wc);
    }
    registered = true;
  }
  return L"VantrelProgramTestOwner";
}

void pump(int rounds = 5) {
  for (int i = 0; i < rounds; i++) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(10);
  }
}

// A click in the middle of a button.
void click(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(control, WM_LBUTTONUP, 0, at);
  pump();
}

std::wstring cell(HWND list, int row, int column) {
  wchar_t text[128] = L"";
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  SendMessageW(list, LVM_GETITEMTEXTW, row, (LPARAM)&item);
  return text;
}

std::string text_of(HWND control) {
  char text[320] = "";
  GetWindowTextA(control, text, sizeof text);
  return text;
}

// The Program Memory window open on an HP-41 test machine whose memory
// holds LBL "AB", CLX, END below the curtain at register 0x100, then the
// .END.; closed again with its owner.
struct hp41_window_t {
  HWND owner = nullptr, window = nullptr, list = nullptr, status = nullptr;
  calc_scene scene{"global model \"41cx\" end\n", 100, 100, 0xFF000000};
  bool open() {
    owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (!owner || !scene.ok()) return false;
    auto* machine = new report_machine_t("coconut", "41CX", "41cx", 512);
    scene.calc()->sim = machine->sim;
    main_window_state.calc = scene.calc();
    scene.calc()->key_down = CALC_NO_KEY;  // no calculator key held
    scene.calc()->key_queue_length = 0;
    machine->set_ram(0xFF, 0xC000F300414277ull);
    machine->set_ram(0xFE, 0xC0000D00C0002Dull);
    machine->set_ram(HP41_REG_CHAIN, 0xFEull | (0x100ull << 12));
    program_memory_open(owner, nullptr);
    pump();
    window = program_memory_handle();
    list = GetDlgItem(window, 2307);
    status = GetDlgItem(window, 2306);
    return window != nullptr;
  }
  ~hp41_window_t() {
    program_memory_window_close();
    main_window_state.calc = nullptr;
    if (owner) DestroyWindow(owner);
  }
};

TEST(ProgramMemoryGui, InsertsAStepAndAppliesIt) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  hp41_window_t w;
  ASSERT_TRUE(w.open());
  HWND window = w.window;
  EXPECT_EQ(text_of(window), "Program Memory");
  HWND list = GetDlgItem(window, 2307);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3) << text_of(GetDlgItem(window, 2306));
  EXPECT_EQ(cell(list, 1, 1), L"77");
  EXPECT_EQ(cell(list, 1, 2), L"CLX");
  EXPECT_EQ(cell(list, 2, 2), L"END");

  HWND chooser = GetDlgItem(window, 2309);
  LRESULT sin = SendMessageW(chooser, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"59: SIN");
  ASSERT_GE(sin, 1);
  SendMessageW(chooser, CB_SETCURSEL, sin, 0);
  click(GetDlgItem(window, 2302));  // Insert Step, no row selected: before the END
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(cell(list, 2, 2), L"SIN");
  EXPECT_EQ(text_of(GetDlgItem(window, 2306)).rfind("Pending insert step 3.", 0), 0u);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 2317)));  // Undo

  click(GetDlgItem(window, 2305));  // Apply
  program_calc_t calc = calc_program_calc(w.scene.calc());
  std::vector<uint8_t> bytes(HP41_MAX_CODE);
  bytes.resize(hp41_program_bytes(&calc.hp41, 0, bytes.data(), bytes.size()));
  ASSERT_GE(bytes.size(), 8u) << text_of(GetDlgItem(window, 2306));
  EXPECT_EQ(bytes[6], 0x77);
  EXPECT_EQ(bytes[7], 0x59) << text_of(GetDlgItem(window, 2306));  // SIN read back from RAM
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 2317)));  // reloaded: no history

  program_memory_window_close();
  EXPECT_EQ(program_memory_handle(), nullptr);
}

// Typed into a control as the keyboard would: a key-down, its character and
// a key-up for each character (a newline is Enter).
void type(HWND control, const char* text) {
  for (const char* p = text; *p; p++) {
    WPARAM key = *p == '\n' ? VK_RETURN : (WPARAM)VkKeyScanW((wchar_t)*p) & 0xFF;
    SendMessageW(control, WM_KEYDOWN, key, 1);
    SendMessageW(control, WM_CHAR, *p == '\n' ? '\r' : (WPARAM)(unsigned char)*p, 1);
    SendMessageW(control, WM_KEYUP, key, 0xC0000001);
  }
  pump(1);
}

bool put_clipboard(HWND owner, const wchar_t* text) {
  size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return false;
  memcpy(GlobalLock(block), text, bytes);
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) return GlobalFree(block), false;
  EmptyClipboard();
  bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  if (!placed) GlobalFree(block);
  return placed;
}

TEST(ProgramMemoryGui, EditsAsTextConvertsAndApplies) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  hp41_window_t w;
  ASSERT_TRUE(w.open());
  HWND window = w.window, list = w.list, status = w.status;
  HWND convert = GetDlgItem(window, 2315), cancel = GetDlgItem(window, 2320);
  EXPECT_FALSE(IsWindowVisible(convert));
  click(GetDlgItem(window, 2310));  // Edit as Text
  ASSERT_TRUE(IsWindowVisible(convert)) << text_of(status);
  EXPECT_TRUE(IsWindowVisible(cancel));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 2301)));  // Reload waits for the editor
  HWND editor = GetFocus();
  ASSERT_TRUE(IsChild(window, editor));
  // The draft's edit text with CR LF line ends.
  EXPECT_NE(text_of(editor).find("CLX\r\n"), std::string::npos) << text_of(editor);

  // Cancel hides the editor and leaves the draft alone.
  click(cancel);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_FALSE(IsWindowVisible(convert));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);

  click(GetDlgItem(window, 2310));
  SetFocus(editor);
  // Text from another program with lone LF line ends pastes with CR LF.
  ASSERT_TRUE(put_clipboard(window, L"01 SIN\n02 END\n"));
  SendMessageW(editor, EM_SETSEL, 0, -1);
  SendMessageW(editor, WM_PASTE, 0, 0);
  EXPECT_EQ(text_of(editor), "01 SIN\r\n02 END\r\n");
  SendMessageW(editor, EM_SETSEL, 0, -1);
  type(editor, "LBL \"AB\"\nCOS\nEND\n");
  click(convert);
  EXPECT_FALSE(IsWindowVisible(convert)) << text_of(status);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3) << text_of(status);
  EXPECT_EQ(cell(list, 1, 1), L"5A");
  EXPECT_EQ(cell(list, 1, 2), L"COS");
  EXPECT_EQ(text_of(status).rfind("Pending import listing.", 0), 0u) << text_of(status);

  click(GetDlgItem(window, 2305));  // Apply
  program_calc_t calc = calc_program_calc(w.scene.calc());
  std::vector<uint8_t> bytes(HP41_MAX_CODE);
  bytes.resize(hp41_program_bytes(&calc.hp41, 0, bytes.data(), bytes.size()));
  ASSERT_EQ(bytes.size(), 10u) << text_of(status);
  EXPECT_EQ(bytes[6], 0x5A) << text_of(status);  // COS read back from RAM
}

TEST(ProgramMemoryGui, EditsCellsInPlace) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  hp41_window_t w;
  ASSERT_TRUE(w.open());
  HWND window = w.window, list = w.list, status = w.status;
  // F2 on the CLX row: its key codes in an edit field; Enter applies them.
  LVITEMW item = {};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&item);
  SetFocus(list);
  SendMessageW(list, WM_KEYDOWN, VK_F2, 1);
  pump(1);
  HWND edit = GetFocus();
  ASSERT_NE(edit, list);
  EXPECT_EQ(text_of(edit), "77");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  type(edit, "59\n");
  EXPECT_EQ(cell(list, 1, 2), L"SIN") << text_of(status);
  EXPECT_EQ(text_of(status).rfind("Pending replace step 2.", 0), 0u) << text_of(status);
  EXPECT_EQ(GetFocus(), list);
  // A double-click on the Mnemonic cell: the instruction combo; a typed
  // HP-41 instruction is assembled; Escape first leaves the row alone.
  RECT r = {};
  r.top = 2;
  r.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETSUBITEMRECT, 1, (LPARAM)&r);
  LPARAM at = MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  pump(1);
  HWND combo = GetDlgItem(window, 2316);
  ASSERT_NE(combo, nullptr);
  HWND typed = GetFocus();
  type(typed, "cos");
  // Only the entries holding "cos": fewer than the chooser has, COS among them.
  LRESULT shown = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, SendMessageW(GetDlgItem(window, 2309), CB_GETCOUNT, 0, 0) - 1);
  EXPECT_GE(SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"5A: COS"), 0);
  SendMessageW(typed, WM_KEYDOWN, VK_ESCAPE, 1);
  pump(1);
  EXPECT_EQ(GetDlgItem(window, 2316), nullptr);
  EXPECT_EQ(cell(list, 1, 2), L"SIN");
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  pump(1);
  typed = GetFocus();
  ASSERT_NE(GetDlgItem(window, 2316), nullptr);
  SetWindowTextW(GetDlgItem(window, 2316), L"");
  type(typed, "COS");
  EXPECT_EQ(text_of(GetDlgItem(window, 2316)), "COS");
  type(typed, "\n");
  EXPECT_EQ(GetDlgItem(window, 2316), nullptr);
  EXPECT_EQ(cell(list, 1, 1), L"5A") << text_of(status);
  EXPECT_EQ(cell(list, 1, 2), L"COS");
}

// The New Program dialog, driven from a timer while it runs modally: a name
// with a comma first (refused, the dialog stays), then a good one.
std::string new_dialog_message;
void CALLBACK fill_new_dialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowW(L"#32770", L"New Program");
  if (!dialog) return;
  KillTimer(nullptr, timer);
  HWND name = GetDlgItem(dialog, 10);
  type(name, "A,B");
  click(GetDlgItem(dialog, IDOK));
  new_dialog_message = text_of(GetDlgItem(dialog, 11));
  SendMessageW(name, EM_SETSEL, 0, -1);
  type(name, "XY");
  click(GetDlgItem(dialog, IDOK));
}

TEST(ProgramMemoryGui, NewMakesAnHp41Program) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  hp41_window_t w;
  ASSERT_TRUE(w.open());
  HWND window = w.window, list = w.list, status = w.status, picker = GetDlgItem(window, 2308);
  ASSERT_EQ(SendMessageW(picker, CB_GETCOUNT, 0, 0), 1);
  UINT_PTR timer = SetTimer(nullptr, 0, 50, fill_new_dialog);
  click(GetDlgItem(window, 2321));  // New...
  KillTimer(nullptr, timer);
  EXPECT_EQ(new_dialog_message, "A program name cannot contain a comma, period, or colon.");
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2) << text_of(status);
  EXPECT_EQ(cell(list, 0, 2), L"LBL \"XY\"");
  EXPECT_EQ(cell(list, 1, 2), L"END");
  // The picker shows the new program until it is applied, and waits meanwhile.
  EXPECT_EQ(SendMessageW(picker, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(picker, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(IsWindowEnabled(picker));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 2321)));

  click(GetDlgItem(window, 2305));  // Apply
  program_calc_t calc = calc_program_calc(w.scene.calc());
  program_entry_t entries[4];
  ASSERT_EQ(hp41_list_programs(&calc.hp41, entries, 4), 2u) << text_of(status);
  EXPECT_STREQ(entries[1].name, "XY");
  // The real program list replaces the picker's extra entry.
  ASSERT_EQ(SendMessageW(picker, CB_GETCOUNT, 0, 0), 2);
  wchar_t entry[64] = L"";
  SendMessageW(picker, CB_GETLBTEXT, SendMessageW(picker, CB_GETCURSEL, 0, 0), (LPARAM)entry);
  EXPECT_EQ(std::wstring(entry).rfind(L"XY (", 0), 0u);
  EXPECT_TRUE(IsWindowEnabled(picker));
}

TEST(ListingWindowGui, OneWindowPerVariable) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  HWND handle = nullptr;
  HWND first = listing_window_show(owner, &handle, L"First", 50, 50, 400, 300, WS_HSCROLL);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(handle, first);
  HWND edit = GetDlgItem(first, 1);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY);
  SetWindowTextW(edit, L"01 LBL \"AB\"\r\n02 END\r\n");
  HWND second = listing_window_show(owner, &handle, L"Second", 60, 60, 400, 300, 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(text_of(first), "Second");
  // Typing into the read-only text changes nothing.
  SetFocus(first);
  pump();
  SendMessageW(edit, WM_CHAR, 'x', 1);
  EXPECT_EQ(text_of(edit), "01 LBL \"AB\"\r\n02 END\r\n");
  // A variable reused for another window is left alone.
  HWND other = CreateWindowExW(0, owner_class(), L"other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  handle = other;
  DestroyWindow(first);
  EXPECT_EQ(handle, other);
  DestroyWindow(other);
  handle = nullptr;
  HWND third = listing_window_show(owner, &handle, L"Third", 50, 50, 400, 300, 0);
  ASSERT_NE(third, nullptr);
  DestroyWindow(third);
  EXPECT_EQ(handle, nullptr);
  DestroyWindow(owner);
}

}  // namespace
