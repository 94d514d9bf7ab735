// The Ports window on an HP-41 test machine under the window manager: a
// catalog module plugged into an empty port without a question, replaced
// (asked), removed (asked), the Modules Browser opened from a port's list,
// and the two module reports opened by their commands.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <commctrl.h>

#include "instance/calc.h"
#include "instance/testsupport/hp41_port_calc.h"
#include "native/main_window_state.h"
#include "native/modules/win32/module_browser_win32.h"
#include "native/modules/win32/module_commands_win32.h"
#include "native/modules/win32/module_report_window_win32.h"
#include "native/modules/win32/ports_window_win32.h"
#include "native/tool_window_kind.h"
#include "native/win32/shell_win32.h"
#include "native/win32/testsupport/gui_test_window.h"
#include "peripherals/modules/module_catalog.h"

namespace {

// Registers the owner's class, which does nothing of its own, and the Ports window's class with
// modules_wndproc. COLOR_BTNFACE + 1 is the Win32 way to pass a system colour as a class brush.
const wchar_t* owner_class() {
  gui_test_register_class(L"VantrelPortsTestOwner", DefWindowProcW);
  gui_test_register_class(L"VantrelModules", modules_wndproc, (HBRUSH)(COLOR_BTNFACE + 1));
  return L"VantrelPortsTestOwner";
}

void pump() { gui_test_pump(); }

// Answers every message box of the UI thread with Yes and keeps its text.
struct box_answerer_t {
  DWORD thread;
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::vector<std::wstring> texts;
  // Declared last because members are built in declaration order: the thread starts in run() at
  // once, so stop, lock and texts must exist by then.
  std::thread worker;

  explicit box_answerer_t(DWORD ui_thread) : thread(ui_thread), worker([this] { run(); }) {}
  // Ends run() after its current round and waits for it; destroying a thread that can still be
  // joined would terminate the program.
  ~box_answerer_t() {
    stop = true;
    worker.join();
  }
  // Callback of EnumThreadWindows. It returns TRUE in each case so that the enumeration goes on to
  // the thread's other windows.
  static BOOL CALLBACK found(HWND window, LPARAM self) {
    wchar_t name[16];
    // #32770 is the window class of dialogs, message boxes included; other windows of the thread
    // are passed over.
    if (!GetClassNameW(window, name, 16) || wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    wchar_t text[2000] = L"";
    // 0xFFFF is the control id of a message box's text.
    GetDlgItemTextW(window, 0xFFFF, text, 2000);
    auto* me = (box_answerer_t*)self;
    {
      std::lock_guard<std::mutex> g(me->lock);
      me->texts.push_back(text);
    }
    // The text is stored before Yes is posted, so once the box has closed and the test runs on,
    // count() already includes it.
    PostMessageW(window, WM_COMMAND, IDYES, 0);
    // Gives the box time to close; the next round would otherwise find it again and count it
    // twice.
    Sleep(200);
    return TRUE;
  }
  void run() {
    while (!stop) {
      EnumThreadWindows(thread, found, (LPARAM)this);
      Sleep(50);
    }
  }
  size_t count() {
    std::lock_guard<std::mutex> g(lock);
    return texts.size();
  }
  std::wstring last() {
    std::lock_guard<std::mutex> g(lock);
    return texts.empty() ? L"" : texts.back();
  }
};

// The text is cut at 999 characters, so checks on a long report see its beginning only.
std::wstring text_of(HWND window, int id) {
  wchar_t text[1000] = L"";
  GetDlgItemTextW(window, id, text, 1000);
  return text;
}

// Drops the port's list, selects the entry of the item and closes the list.
bool choose(HWND window, int port, int item) {
  // The port number is added to a base id: 200 for the module's name, 210 for the choice list, 220
  // for Load or Replace and 230 for Remove. Port 2 thus has 202, 212, 222 and 232.
  HWND list = GetDlgItem(window, 210 + port);
  // Dropping the list tells the parent with CBN_DROPDOWN, which lets it fill the list; the entries
  // are therefore counted only afterwards.
  SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
  pump();
  const int n = (int)SendMessageW(list, CB_GETCOUNT, 0, 0);
  int at = -1;
  for (int i = 0; i < n; i++)
    if ((int)SendMessageW(list, CB_GETITEMDATA, (WPARAM)i, 0) == item) at = i;
  // When the item is not in the list, at is still -1, which clears the selection, and the function
  // returns false. CB_SETCURSEL itself sends the parent no CBN_SELCHANGE.
  SendMessageW(list, CB_SETCURSEL, (WPARAM)at, 0);
  SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
  pump();
  return at >= 0;
}

// A left click in the middle of a button.
void click(HWND window, int id) {
  HWND button = GetDlgItem(window, id);
  RECT r;
  GetClientRect(button, &r);
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  // Both messages are posted, so a message box that the click opens holds the test inside pump()
  // until box_answerer_t answers from its own thread.
  PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(button, WM_LBUTTONUP, 0, at);
  // Ten rounds of 20 ms also let messages that follow from the click be handled before the caller
  // checks the result.
  for (int i = 0; i < 10; i++) {
    pump();
    Sleep(20);
  }
}

int row_of(const char* file) { return catalog_key_by_file(file, strlen(file)); }

class PortsWindowGui : public Hp41PortTest {};

// The steps build on each other: port 1 is filled, replaced and emptied, port 2 is filled through
// the browser, and port 4 takes the card reader. The box count runs on through the whole test,
// from 0 to 3.
TEST_F(PortsWindowGui, PlugReplaceRemoveBrowseAndReports) {
  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  // The test is skipped only when the window could not be created and DISPLAY is unset; with
  // DISPLAY set the same failure fails the test.
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  const std::string root = dir.path + "/root";
  std::filesystem::create_directories(root + "/modules");
  dir.write("root/modules/MATH.MOD", mod_build_bytes(hp41_rom_module("MATHPAC")));
  dir.write("root/modules/STAT.MOD", mod_build_bytes(hp41_rom_module("STATPAC")));
  // The shell's folder is shared state, so it is copied here and put back at the end.
  const std::string program_folder = shell.program_folder;
  snprintf(shell.program_folder, sizeof shell.program_folder, "%s", root.c_str());
  main_window_state.calc = calc;
  // Message boxes belong to the thread that opens them, so the answerer gets the id of this
  // thread, which also creates the windows.
  box_answerer_t boxes(GetCurrentThreadId());

  ports_window_show(owner);
  HWND window = ports_window_handle();
  ASSERT_NE(window, nullptr);
  wchar_t title[64];
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"HP-41 Modules");
  EXPECT_EQ(text_of(window, 201), L"Empty");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 301)));  // no card reader

  // Plug into the empty port: nothing in memory is lost, so no question.
  ASSERT_TRUE(choose(window, 1, row_of("MATH.MOD")));
  click(window, 221);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(text_of(window, 201), L"MATHPAC ROM");
  EXPECT_EQ(text_of(window, 221), L"Replace");
  EXPECT_EQ(text_of(window, 310), L"MATHPAC ROM is in port 1.");

  // Replacing always asks.
  ASSERT_TRUE(choose(window, 1, row_of("STAT.MOD")));
  click(window, 221);
  ASSERT_EQ(boxes.count(), 1u);
  // rfind with position 0 matches only at the start, so this checks how the question begins and
  // leaves the rest of its text open.
  EXPECT_EQ(boxes.last().rfind(L"Replace the module in port 1 with STATPAC ROM?", 0), 0u);
  EXPECT_EQ(text_of(window, 201), L"STATPAC ROM");

  // Removing asks too.
  click(window, 231);
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().rfind(L"Remove the module in port 1?", 0), 0u);
  EXPECT_EQ(text_of(window, 201), L"Empty");
  EXPECT_EQ(text_of(window, 310), L"Port 1 is empty.");

  // "Browse Modules..." opens the browser, modal to the Ports window.
  ASSERT_TRUE(choose(window, 2, -3));
  // The entry with item data -3 opens the browser, which must be there by the time choose() has
  // pumped the messages.
  HWND browser = module_browser_handle();
  ASSERT_NE(browser, nullptr);
  GetWindowTextW(browser, title, 64);
  EXPECT_STREQ(title, L"HP-41 Modules Browser");
  // Modal means that the Ports window is disabled meanwhile; it is enabled again after Cancel
  // below.
  EXPECT_FALSE(IsWindowEnabled(window));
  EXPECT_GT(ListView_GetItemCount(GetDlgItem(browser, 402)), 0);
  SetDlgItemTextW(browser, 401, L"no module is called this");
  pump();
  EXPECT_EQ(ListView_GetItemCount(GetDlgItem(browser, 402)), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(browser, IDOK)));
  click(browser, IDCANCEL);
  EXPECT_EQ(module_browser_handle(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(window));

  // Picked in the browser among HP's modules, then plugged with Load.
  ASSERT_TRUE(choose(window, 2, -3));
  browser = module_browser_handle();
  ASSERT_NE(browser, nullptr);
  SendDlgItemMessageW(browser, 400, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause is
  // sent by hand.
  SendMessageW(browser, WM_COMMAND, MAKEWPARAM(400, CBN_SELCHANGE), (LPARAM)GetDlgItem(browser, 400));
  SetDlgItemTextW(browser, 401, L"5061-5261");
  pump();
  // The search must leave exactly one row, so that OK can only pick the Math Pac.
  ASSERT_EQ(ListView_GetItemCount(GetDlgItem(browser, 402)), 1);
  click(browser, IDOK);
  EXPECT_EQ(module_browser_handle(), nullptr);
  // Picking only selects the row in the port's list; the module is in the port after the click on
  // 222.
  EXPECT_EQ(text_of(window, 310), L"HP 5061-5261 Math Pac is picked for port 2: Load plugs it in.");
  click(window, 222);
  EXPECT_EQ(text_of(window, 202), L"MATHPAC ROM");

  // The card reader's buttons show while an 82104A is in port 4.
  load(hp41_memory_module("82104A", 0, 0), 4);
  // load() puts the module in without going through the window, so the window has to be told to
  // show it.
  ports_window_refresh();
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, 301)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, 305)));
  EXPECT_EQ(text_of(window, 303).rfind(L"Read Card and Write Card handle HP-41 RAW program dumps.", 0), 0u);
  click(window, 234);
  ASSERT_EQ(boxes.count(), 3u);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 301)));
  EXPECT_EQ(text_of(window, 303).rfind(L"Plug the 82104A Card Reader into port 4", 0), 0u);

  // The two reports.
  module_command(owner, 150);
  HWND pages = module_report_window(TOOL_ROM_PAGE_VIEW);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(text_of(pages, 100).rfind(L"00: ", 0), 0u) << text_of(pages, 100).substr(0, 80).c_str();
  module_command(owner, 151);
  HWND info = module_report_window(TOOL_MODULE_INFORMATION);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(text_of(info, 100).find(L"[page 0 bank 1] * module: (built-in operating system)"), std::wstring::npos);
  // Still three: opening the reports raised no message box.
  EXPECT_EQ(boxes.count(), 3u);

  DestroyWindow(info);
  DestroyWindow(pages);
  DestroyWindow(window);
  EXPECT_EQ(ports_window_handle(), nullptr);
  // Cleared after the windows are gone, so that the shared state does not keep pointing to this
  // test's calculator.
  main_window_state.calc = nullptr;
  snprintf(shell.program_folder, sizeof shell.program_folder, "%s", program_folder.c_str());
  DestroyWindow(owner);
}

}  // namespace
