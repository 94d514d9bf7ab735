// The Program Memory window on an HP-41 test machine: its listing shown, a
// step inserted with the chooser and the Insert Step button, applied, and
// read back from the calculator's RAM; and a listing window shown twice and
// closed.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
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

TEST(ProgramMemoryGui, InsertsAStepAndAppliesIt) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  owner_class();
  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  calc_scene scene("global model \"41cx\" end\n", 100, 100, 0xFF000000);
  ASSERT_TRUE(scene.ok());
  auto* machine = new report_machine_t("coconut", "41CX", "41cx", 512);
  scene.calc()->sim = machine->sim;
  main_window_state.calc = scene.calc();
  scene.calc()->key_down = CALC_NO_KEY;  // no calculator key held
  scene.calc()->key_queue_length = 0;
  // LBL "AB", CLX, END below the curtain at register 0x100, then the .END..
  machine->set_ram(0xFF, 0xC000F300414277ull);
  machine->set_ram(0xFE, 0xC0000D00C0002Dull);
  machine->set_ram(HP41_REG_CHAIN, 0xFEull | (0x100ull << 12));

  program_memory_open(owner, nullptr);
  pump();
  HWND window = program_memory_handle();
  ASSERT_NE(window, nullptr);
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
  program_calc_t calc = calc_program_calc(scene.calc());
  std::vector<uint8_t> bytes(HP41_MAX_CODE);
  bytes.resize(hp41_program_bytes(&calc.hp41, 0, bytes.data(), bytes.size()));
  ASSERT_GE(bytes.size(), 8u) << text_of(GetDlgItem(window, 2306));
  EXPECT_EQ(bytes[6], 0x77);
  EXPECT_EQ(bytes[7], 0x59) << text_of(GetDlgItem(window, 2306));  // SIN read back from RAM
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 2317)));  // reloaded: no history

  program_memory_window_close();
  EXPECT_EQ(program_memory_handle(), nullptr);
  main_window_state.calc = nullptr;
  DestroyWindow(owner);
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
