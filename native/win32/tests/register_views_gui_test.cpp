// The register and memory windows on the window manager: each is opened on
// a test machine and an edit is typed and confirmed with keys and clicks;
// the new value is then read back from the calculator's RAM.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "core/sim/sim.h"
#include "debugger/testsupport/report_machine.h"
#include "instance/calc.h"
#include "instance/testsupport/calc_scene.h"
#include "instance/testsupport/fake_settings_store.h"
#include "native/main_window_state.h"
#include "native/win32/register_views_win32.h"

namespace {

// Drives three register and memory windows by sending input messages straight to their controls,
// then compares the simulated RAM with the expected bits. A test first calls the fixture's open,
// which creates the owner window and joins a simulator to the calculator in main_window_state;
// only then can it show a view and look up its controls by ID. The input helpers end by pumping,
// so posted follow-up work is done before the next check. TearDown undoes the shared state, since
// main_window_state and the view handles outlive a test.
const wchar_t* owner_class() {
  static bool registered = false;
  if (!registered) {
    // The tree-view class is needed by the Nut RAM test, and the common-control classes must exist
    // before a window creates such a child.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const struct {
      const wchar_t* name;
      WNDPROC proc;
    } classes[] = {{L"VantrelRegisterTestOwner", DefWindowProcW},
                   {L"VantrelUserRegisters", user_registers_wndproc},
                   {L"VantrelMemoryEdit", memedit_wndproc},
                   {L"VantrelNutRam", nut_ram_wndproc}};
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
  return L"VantrelRegisterTestOwner";
}

void pump(int rounds = 5) {
  // One drain is not enough: handling a message can post another or start a timer. The default
  // five rounds with 10 ms sleeps give such work about 50 ms to arrive.
  for (int i = 0; i < rounds; i++) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(10);
  }
}

// A click in the middle of a control.
void click(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  // A client rectangle starts at 0,0, so half of right and bottom is the centre. A control 80 by
  // 20 is clicked at 40,10.
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(control, WM_LBUTTONUP, 0, at);
  pump();
}

// Replaces an edit control's text by typing it.
void type_into(HWND edit, const char* text) {
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // Delete removes the selected text first, so an empty string leaves the field empty.
  SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
  SendMessageW(edit, WM_KEYUP, VK_DELETE, 0);
  // Characters go directly as WM_CHAR; no key-down is sent for them, so a handler that relies on
  // key-downs would not see this typing.
  for (const char* p = text; *p; p++) SendMessageW(edit, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
  pump();
}

void key(HWND control, WPARAM vk) {
  SendMessageW(control, WM_KEYDOWN, vk, 1);
  SendMessageW(control, WM_KEYUP, vk, 1);
  pump();
}

std::string text_of(HWND control) {
  // Text beyond 255 characters is cut off, which matters when a comparison searches a long
  // display.
  char text[256] = "";
  GetWindowTextA(control, text, sizeof text);
  return text;
}

struct RegisterViewsGui : ::testing::Test {
  HWND owner = nullptr;
  fake_store_t store;
  // Declared after store because it points to store.table: members are destroyed in reverse order,
  // so the scope ends while the table still exists.
  store_scope_t scope{&store.table};
  std::unique_ptr<calc_scene> scene;
  report_machine_t* machine = nullptr;

  // A window of the skin model on a test machine of the platform.
  bool open(const char* skin_model, const char* platform, const char* model, uint32_t ram) {
    owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // An early return leaves later members null, and TearDown tests the owner and machine pointers
    // before using them.
    if (!owner) return false;
    scene = std::make_unique<calc_scene>(std::string("global model \"") + skin_model + "\" end\n", 100, 100,
                                         0xFF000000);
    if (!scene->ok()) return false;
    machine = new report_machine_t(platform, model, skin_model, ram);
    scene->calc()->sim = machine->sim;
    main_window_state.calc = scene->calc();
    return true;
  }
  void TearDown() override {
    // The views are destroyed before the calculator pointer is cleared and the scene freed, so
    // their closing code still finds a live calculator.
    for (HWND w : {user_registers_handle(), memory_editor_handle(), nut_ram_handle()})
      if (w) DestroyWindow(w);
    if (owner) DestroyWindow(owner);
    main_window_state.calc = nullptr;
    if (machine) machine->sim = nullptr;  // the scene's calculator frees it
    delete machine;
    scene.reset();
  }
};

TEST_F(RegisterViewsGui, StackAndRegistersEditsXInEditMode) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_TRUE(open("41cx", "coconut", "41CX", 64));
  machine->set_named("awake", 0);
  show_user_registers(owner);
  HWND window = user_registers_handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(text_of(window), "Stack and Registers");
  EXPECT_EQ(text_of(GetDlgItem(window, 13)), "X");  // the labels of rows T, Z, Y, X
  HWND field = GetDlgItem(window, 23);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY);
  click(GetDlgItem(window, 8));  // Edit Mode
  // The mode is also saved as a setting; it lands in the fixture's fake store, where the test can
  // read it.
  EXPECT_EQ(store.dwords["Software\\VantrelPlus|StackEditMode"], 1u);
  EXPECT_FALSE(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY);
  type_into(field, "42");
  // Typing alone makes Undo available; Set then writes the register and disables Undo again.
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 133)));  // Undo
  click(GetDlgItem(window, 123));                          // Set
  // X is RAM register 3, holding 14 BCD digits: sign 0, mantissa 4200000000, exponent 001. That is
  // 4.2 times 10 to the 1, or 42.
  EXPECT_EQ(machine->ram(3), 0x04200000000001ull);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 133)));
  // A flag box writes its flag: flag 05 of the grid.
  click(GetDlgItem(window, 35));
  // Flag 00 is the top bit, 55, of register 14, so flag 05 is bit 55 - 5 = 50.
  EXPECT_EQ((machine->ram(14) >> 50) & 1, 1u);
}

TEST_F(RegisterViewsGui, MemoryEditorWritesARegisterByAddress) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_TRUE(open("41cx", "coconut", "41CX", 64));
  show_memory_editor(owner);
  HWND window = memory_editor_handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(text_of(window), "HP-41 Memory Editor");
  EXPECT_TRUE(main_window_state.paused);
  type_into(GetDlgItem(window, 1), "020");
  type_into(GetDlgItem(window, 2), "0123456789ABCD");
  click(GetDlgItem(window, 4));  // Write
  // The address is read as hexadecimal, so 020 is register 32 of the 64 installed. Fourteen hex
  // digits fill the 56-bit register exactly.
  EXPECT_EQ(machine->ram(0x20), 0x0123456789ABCDull);
  EXPECT_EQ(text_of(GetDlgItem(window, 13)), "ok");
  // 3FF is 1023, well past the 64 registers of this machine, so the read must report an error.
  type_into(GetDlgItem(window, 1), "3FF");
  click(GetDlgItem(window, 3));  // Read: not installed
  EXPECT_EQ(text_of(GetDlgItem(window, 13)), "register not installed or out of range");
  type_into(GetDlgItem(window, 7), "HELLO");
  click(GetDlgItem(window, 9));  // Write ALPHA
  // One byte per character, right-aligned: H E L L O is 48 45 4C 4C 4F, with the two upper bytes
  // of register 5 zero.
  EXPECT_EQ(machine->ram(5), 0x48454C4C4Full);
  EXPECT_NE(text_of(GetDlgItem(window, 20)).find("ALPHA: \"HELLO\""), std::string::npos);
}

// The tree item whose parameter is the register's.
HTREEITEM find_item(HWND tree, HTREEITEM from, LPARAM parameter) {
  // Depth-first search: an item is compared before its children, and the loop moves on to its
  // siblings. A null start, as in an empty tree, returns null.
  for (HTREEITEM h = from; h; h = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)h)) {
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = h;
    SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&item);
    if (item.lParam == parameter) return h;
    HTREEITEM child = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)h);
    if (HTREEITEM found = child ? find_item(tree, child, parameter) : nullptr) return found;
  }
  return nullptr;
}

TEST_F(RegisterViewsGui, NutRamEditorEditsARegisterInPlace) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_TRUE(open("15c", "voyager", "15C", 64));
  show_nut_ram_editor(owner);
  HWND window = nut_ram_handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(text_of(window), "Nut RAM Editor");
  HWND tree = GetDlgItem(window, 1);
  // The parameter sought is 0x10012, the register address 0x12 with bit 16 set.
  HTREEITEM item = find_item(tree, (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0x10000 | 0x12);
  ASSERT_NE(item, nullptr);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
  SetFocus(tree);
  // F2 acts on the caret item of the focused tree, so selection and focus come first; the edit
  // control exists only while the label is being edited.
  key(tree, VK_F2);
  HWND edit = (HWND)SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(text_of(edit), "00 00 00 00 00 00 00");
  type_into(edit, "07 00 00 00 00 00 00");
  key(edit, VK_RETURN);
  pump(10);
  EXPECT_EQ(machine->ram(0x12), 0x07000000000000ull);
  // The tree shows the new value after its refresh.
  item = find_item(tree, (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0x10000 | 0x12);
  ASSERT_NE(item, nullptr);
  wchar_t text[256];
  TVITEMW info = {};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = 256;
  SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&info);
  // The prefix is 24 characters: 4 for the address part, 14 hex digits and 6 spaces. Anything the
  // tree shows after it is ignored.
  EXPECT_EQ(std::wstring(text).substr(0, 24), L"12: 07 00 00 00 00 00 00");
}

}  // namespace
