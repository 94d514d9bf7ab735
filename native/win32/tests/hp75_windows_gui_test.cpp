// The HP-75's windows on an HP-75 test machine: the Modules window and the
// HP-IL Devices window open from their commands and each changes a setting
// with a click; the Load Program dialog lists a LIF image's foreign file
// unchecked and keeps it so, and a single HP-75 file goes without it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "hpil/hpil_defaults.h"
#include "hpil/lif/tests/lif_test_volume.h"
#include "instance/calc.h"
#include "instance/hp75_loop_settings.h"
#include "instance/testsupport/hp75_test_calc.h"
#include "native/main_window_state.h"
#include "native/win32/hp75_windows_win32.h"
#include "native/win32/testsupport/gui_test_window.h"

namespace {

// Drives the HP-75 windows with commands and clicks, then checks both what the controls show and
// what changed in the machine behind them. Each test makes an owner window and a test calculator
// and points main_window_state.calc at it until the test ends. The load command blocks in modal
// loops, so a thread timer's modal_tick runs inside them: answer_modal finds the open dialog or
// message box, records it in seen and posts the button that answers it. The test resets seen
// before each load and reads it once the command returns.
HWND make_owner() {
  gui_test_register_class(L"VantrelHp75TestOwner", DefWindowProcW);
  gui_test_register_class(L"VantrelHp75Modules", hp75_modules_wndproc, (HBRUSH)(COLOR_BTNFACE + 1));
  gui_test_register_class(L"VantrelHp75Hpil", hp75_hpil_devices_wndproc, (HBRUSH)(COLOR_BTNFACE + 1));
  return CreateWindowExW(0, L"VantrelHp75TestOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

std::wstring text_of(HWND window) {
  wchar_t t[1024] = L"";
  GetWindowTextW(window, t, 1024);
  return t;
}

TEST(Hp75WindowsGui, ModulesAndDevicesWindowsEachChangeASetting) {
  HWND owner = make_owner();
  // Without a window the test is skipped only when DISPLAY is unset too; with a display set, the
  // next line fails instead.
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  // These defaults go in before the calculator is built, because the checks below expect its loop
  // to start with the printer on and HDRIVE1 off.
  hpil_device_settings_t printer_only = {};
  printer_only.devices = HPIL_DEVICE_PRINTER;
  hpil_set_default_devices(&printer_only);
  hp75_test_calc_t t("hp75_gui_windows");
  ASSERT_TRUE(t.m);
  main_window_state.calc = t.calc;

  ASSERT_TRUE(hp75_command(owner, 196));
  HWND modules = hp75_modules_window();
  ASSERT_NE(modules, nullptr);
  ASSERT_TRUE(hp75_command(owner, 196));
  EXPECT_EQ(hp75_modules_window(), modules);  // made once
  EXPECT_EQ(text_of(modules), L"HP-75 Modules");
  EXPECT_EQ(text_of(GetDlgItem(modules, 450)), L"Empty: 16 KB of memory, built in.");
  EXPECT_EQ(text_of(GetDlgItem(modules, 401)), L"Empty");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(modules, 462)));  // no EXPPOD.BIN in the ROM folder
  // The click is checked in the machine as well as in the texts: 16 KB built in plus the 8 KB
  // module makes 24 KB, and the same button now offers Remove.
  gui_test_click(GetDlgItem(modules, 451));
  EXPECT_EQ(t.m->ram_module, 1u);
  EXPECT_EQ(text_of(GetDlgItem(modules, 440)), L"The 8 KB memory module is in: the HP-75 has 24 KB of memory.");
  EXPECT_EQ(text_of(GetDlgItem(modules, 450)), L"In: 24 KB of memory (16 KB built in and the 8 KB module).");
  EXPECT_EQ(text_of(GetDlgItem(modules, 451)), L"Remove");

  ASSERT_TRUE(hp75_command(owner, 5011));
  HWND devices = hp75_hpil_devices_window();
  ASSERT_NE(devices, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(devices, 520), BST_CHECKED);
  EXPECT_EQ(text_of(GetDlgItem(devices, 500)), L"No medium");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(devices, 504)));  // HDRIVE1 is off the loop
  // The box starts checked, so one click takes the printer off. The change must reach the saved
  // settings bit, the machine's loop flag and the calculator's chip pointer alike.
  gui_test_click(GetDlgItem(devices, 520));
  EXPECT_EQ(t.calc->hpil_settings.devices & HPIL_DEVICE_PRINTER, 0u);
  EXPECT_FALSE(t.m->hpil_device_on[HP75_LOOP_PRINTER]);
  EXPECT_EQ(t.calc->printer_chip, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(devices, 520), BST_UNCHECKED);
  EXPECT_EQ(text_of(GetDlgItem(devices, 540)), L"The printer is off the loop. ASSIGN IO names the devices again.");

  DestroyWindow(modules);
  DestroyWindow(devices);
  EXPECT_EQ(hp75_modules_window(), nullptr);
  EXPECT_EQ(hp75_hpil_devices_window(), nullptr);
  main_window_state.calc = nullptr;
  DestroyWindow(owner);
  hpil_set_default_devices(nullptr);
}

// What the modal windows showed: the dialog's check marks before and after
// an attempt to check the foreign row, and the message boxes' texts.
struct seen_t {
  int dialogs = 0;
  bool checked[2] = {};
  // Starts as true so that the test fails if the attempt on the foreign row never ran.
  bool foreign_after_try = true;
  std::vector<std::wstring> boxes;
} seen;

bool row_checked(HWND list, int row) {
  // A list view keeps the state image index in bits 12 to 15 of the item state: 1 is an empty box,
  // 2 a checked one. 0x2000 >> 12 gives 2, so the row counts as checked.
  return ((SendMessageW(list, LVM_GETITEMSTATE, (WPARAM)row, LVIS_STATEIMAGEMASK) >> 12) & 0xF) == 2;
}

BOOL CALLBACK longest_static(HWND child, LPARAM found) {
  wchar_t name[32] = L"";
  GetClassNameW(child, name, 32);
  std::wstring* text = (std::wstring*)found;
  // A message box can hold more than one static control, such as its icon, so the longest text is
  // taken as the message.
  if (_wcsicmp(name, L"Static") == 0 && text_of(child).size() > text->size()) *text = text_of(child);
  return TRUE;
}

BOOL CALLBACK answer_modal(HWND window, LPARAM) {
  wchar_t name[32] = L"";
  GetClassNameW(window, name, 32);
  // Message boxes and dialogs share the system class #32770; list control 700 is what tells the
  // load dialog from a box.
  if (!IsWindowVisible(window) || wcscmp(name, L"#32770") != 0) return TRUE;
  HWND list = GetDlgItem(window, 700);
  if (list) {
    seen.dialogs++;
    seen.checked[0] = row_checked(list, 0);
    seen.checked[1] = row_checked(list, 1);
    LVITEMW item = {};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(2);
    // The WPARAM is the row: 1 is the foreign file. The state is read back straight after, so a
    // check mark that sticks shows up in foreign_after_try.
    SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&item);
    seen.foreign_after_try = row_checked(list, 1);
    // Posted rather than sent, so this callback returns before the dialog acts on the button.
    // Posted messages are also fetched ahead of WM_TIMER, so the answer is handled before another
    // tick can count the same window.
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  } else {
    std::wstring text;
    EnumChildWindows(window, longest_static, (LPARAM)&text);
    seen.boxes.push_back(text);
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  }
  // FALSE ends the enumeration: one tick answers one window.
  return FALSE;
}

void CALLBACK modal_tick(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), answer_modal, 0); }

// An HP-75 file: its 18-byte header (kind letter, length, name), then data.
std::vector<uint8_t> hp75_file(char letter, const char* name, uint16_t length) {
  std::vector<uint8_t> f(18 + length, 0x55);
  memset(f.data(), 0, 18);
  f[0] = (uint8_t)letter;
  // The length counts the data without the header, low byte first: 20 is stored as 0x14, 0x00.
  f[2] = (uint8_t)length, f[3] = (uint8_t)(length >> 8);
  memset(f.data() + 10, ' ', 8);
  // The name must fit the 8 bytes at 10 to 17; shorter names keep their trailing spaces, and no
  // terminating zero is copied.
  memcpy(f.data() + 10, name, strlen(name));
  return f;
}

TEST(Hp75WindowsGui, LoadProgramDialogKeepsAForeignFileUnchecked) {
  HWND owner = make_owner();
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  hp75_test_calc_t t("hp75_gui_load");
  ASSERT_TRUE(t.m);
  main_window_state.calc = t.calc;

  lif_test_volume_t v = lif_test_volume(64);
  std::vector<uint8_t> basic = hp75_file('B', "GOOD", 20);
  lif_test_entry(v, 0, "GOOD", 0xE088, 4, 1);
  // The file is 18 + 20 = 38 bytes, so it fits the single 256-byte sector its entry gives. Start
  // sector 4 is byte 1024 of the volume.
  memcpy(v.at(4 * 256), basic.data(), basic.size());
  // The foreign row differs in its type, 0xE080 against 0xE088. Its directory entry is enough
  // here, so the test writes no data to sector 5.
  lif_test_entry(v, 1, "PROG41", 0xE080, 5, 1);
  std::string image = (t.dir / "two.lif").string(), listing = (t.dir / "one.txt").string();
  // The unnamed stream is closed at the end of the statement, so the image is complete on disk
  // before the load opens it.
  std::ofstream(image, std::ios::binary).write((const char*)v.bytes.data(), (std::streamsize)v.bytes.size());
  std::ofstream(listing) << "10 PRINT 1\n20 END\n";

  seen = seen_t{};
  // Must start before the load, which does not return until its dialog is answered. With no
  // window, SetTimer picks the id itself, and KillTimer needs that returned value.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, modal_tick);
  hp75_load_program_command(owner, image.c_str());
  EXPECT_EQ(seen.dialogs, 1);
  EXPECT_TRUE(seen.checked[0]);
  EXPECT_FALSE(seen.checked[1]);
  EXPECT_FALSE(seen.foreign_after_try);
  EXPECT_TRUE(seen.boxes.empty());  // cancelled: nothing loaded, nothing said

  // One HP-75 file: no dialog, straight to loading (this firmware never
  // shows the prompt, so the load reports the HP-75 busy).
  seen = seen_t{};
  hp75_load_program_command(owner, listing.c_str());
  // Stopped only after the second load, whose message box needs the timer's answer too.
  KillTimer(nullptr, timer);
  EXPECT_EQ(seen.dialogs, 0);
  ASSERT_EQ(seen.boxes.size(), 1u);
  EXPECT_EQ(seen.boxes[0], L"The HP-75 is busy: stop it with ATTN, then load again.");
  main_window_state.calc = nullptr;
  DestroyWindow(owner);
}

}  // namespace
