// The Program Library window on a library made in a temporary folder and an
// HP-41 test machine: the book and its program listed, the program selected
// and loaded with the Load button, and the outcome read back; closing the
// window hides it.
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
#include "native/library/program_library_store.h"
#include "native/main_window_state.h"
#include "native/win32/program_library_win32.h"
#include "native/win32/testsupport/gui_test_window.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/library/testsupport/library_folder.h"

namespace {

struct box_call_t {
  std::string text, caption;
  UINT flags;
};
std::vector<box_call_t> boxes;

int answering_box(HWND, const char* text, const char* caption, UINT flags) {
  boxes.push_back({text, caption, flags});
  return IDOK;
}

const wchar_t* owner_class() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  gui_test_register_class(L"VantrelLibraryTestOwner", DefWindowProcW);
  return L"VantrelLibraryTestOwner";
}

std::string text_of(HWND control) {
  char text[2048] = "";
  GetWindowTextA(control, text, sizeof text);
  return text;
}

std::wstring cell(HWND list, int row, int column) {
  wchar_t text[256] = L"";
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, row, (LPARAM)&item);
  return text;
}

TEST(ProgramLibraryGui, LoadsTheSelectedProgram) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // LBL "AB", CLX, END as raw user code, and a catalogue that names it.
  const std::string code("\xC0\x00\xF3\x00\x41\x42\x77\xC0\x00\x0D", 10);
  hp41_raw_check_t check;
  ASSERT_TRUE(hp41_check_raw(nullptr, (const uint8_t*)code.data(), code.size(), &check));
  library_folder_t dir("gui");
  dir.write("hp41/ab.raw", code);
  std::string catalogue = dir.write_catalogue(
      "<program-library version=\"1\"><book id=\"t\" title=\"Test Book\" part=\"1\">"
      "<program model=\"41cx\" title=\"Clear X\" file=\"hp41/ab.raw\" format=\"raw\" bytes=\"" +
      std::to_string(check.code.byte_count) + "\" sha256=\"" + library_sha256_text(code) +
      "\"/>"
      "<program model=\"25\" title=\"Other model\" file=\"p.txt\" sha256=\"" +
      std::string(64, '0') + "\"/></book></program-library>");
  program_library_use_path(catalogue.c_str());
  program_library_set_message_box(answering_box);
  boxes.clear();

  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  calc_scene scene("global model \"41cx\" end\n", 100, 100, 0xFF000000);
  ASSERT_TRUE(scene.ok());
  auto* machine = new report_machine_t("coconut", "41CX", "41cx", 512);
  scene.calc()->sim = machine->sim;
  main_window_state.calc = scene.calc();
  scene.calc()->key_down = CALC_NO_KEY;
  scene.calc()->key_queue_length = 0;
  // An empty program memory: the .END. at 0xFF below the curtain at 0x100.
  machine->set_ram(0xFF, 0x00000000C0002Dull);
  machine->set_ram(HP41_REG_CHAIN, 0xFFull | (0x100ull << 12));

  program_library_open(owner, nullptr);
  gui_test_pump();
  HWND window = program_library_handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(text_of(window), "Program Library");
  HWND status = GetDlgItem(window, 2204);
  EXPECT_EQ(text_of(status), "1 book, 1 programs for this calculator.");
  HWND combo = GetDlgItem(window, 2200);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
  HWND list = GetDlgItem(window, 2201);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(cell(list, 0, 0), L"Clear X");
  EXPECT_EQ(cell(list, 0, 1), std::to_wstring(check.code.byte_count) + L" bytes");
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 0);
  EXPECT_EQ(text_of(GetDlgItem(window, 2202)).rfind("Clear X\r\n\r\nBook: Test Book\r\n", 0), 0u);

  // Ticking "Show programs for all models" lists the other model's program too.
  gui_test_click(GetDlgItem(window, 2206));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  gui_test_click(GetDlgItem(window, 2206));
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);

  HWND load = GetDlgItem(window, 2203);
  EXPECT_TRUE(IsWindowEnabled(load));
  gui_test_click(load);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Program Library");
  EXPECT_EQ(boxes[0].text,
            "Import \"Clear X\" into program memory?\n\nSIZE none; the program is appended to the catalog.");
  EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, (UINT)MB_OKCANCEL);
  EXPECT_EQ(text_of(status), "Loaded into program memory.") << boxes[1].text;
  EXPECT_EQ(boxes[1].flags & MB_ICONMASK, (UINT)MB_ICONINFORMATION);
  program_calc_t calc = calc_program_calc(scene.calc());
  std::vector<uint8_t> bytes(HP41_MAX_CODE);
  bytes.resize(hp41_program_bytes(&calc.hp41, 0, bytes.data(), bytes.size()));
  ASSERT_GE(bytes.size(), 7u);
  EXPECT_EQ(bytes[6], 0x77);  // CLX read back from RAM

  // Enter in the window runs Load on the selected row as well.
  SetFocus(list);
  MSG enter = {list, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
  EXPECT_TRUE(program_library_dialog_message(&enter));
  gui_test_pump();
  EXPECT_EQ(boxes.size(), 4u);

  // Closing hides the window; opening it again shows the same one.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window));
  program_library_open(owner, nullptr);
  EXPECT_EQ(program_library_handle(), window);
  EXPECT_TRUE(IsWindowVisible(window));

  DestroyWindow(window);
  EXPECT_EQ(program_library_handle(), nullptr);
  program_library_set_message_box(nullptr);
  program_library_use_path(nullptr);
  main_window_state.calc = nullptr;
  DestroyWindow(owner);
}

}  // namespace
