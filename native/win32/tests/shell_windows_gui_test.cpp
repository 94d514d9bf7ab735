// The shell's own windows on the window manager, from the main menu of a
// main window whose commands go through the shell's dispatch: the Settings
// window worked with the mouse, the back label of an HP-41C test machine,
// the switch to the system's dark theme and back, and the menu's grayed
// commands, each of which the README must explain.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/nut/testsupport/nut_test_sim.h"
#include "instance/calc.h"
#include "instance/testsupport/calc_scene.h"
#include "native/main_window_state.h"
#include "native/menu_model.h"
#include "native/settings.h"
#include "native/settings_dialog.h"
#include "native/tests/native_test_files.h"
#include "native/win32/back_label_window_win32.h"
#include "native/win32/commands_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/settings_window_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/theme_win32.h"
#include "native/win32/win32_util.h"
#include "render/backlabel/backlabel.h"

namespace {

LRESULT CALLBACK main_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    shell_command(window, LOWORD(wparam));
    return 0;
  }
  if (message == WM_INITMENUPOPUP) {
    menu_popup_refresh(window, (HMENU)wparam);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void classes_register() {
  static bool registered = false;
  if (registered) return;
  struct row_t {
    const wchar_t* name;
    WNDPROC proc;
    HBRUSH brush;
  } rows[] = {{L"VantrelShellTestMain", main_proc, nullptr},
              {L"VantrelSettings", settings_wnd_proc, (HBRUSH)(COLOR_BTNFACE + 1)},
              {L"VantrelBackLabel", back_label_wnd_proc, nullptr}};
  for (const row_t& r : rows) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = r.proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = r.brush;
    wc.lpszClassName = r.name;
    RegisterClassW(&wc);
  }
  registered = true;
}

void pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// A main window with the program's menu bar; the fixture keeps the process
// state the windows read (APPDATA, the current calculator) and puts it back.
class ShellWindowsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    classes_register();
    if (!shell.instance) shell.instance = GetModuleHandleW(nullptr);
    window = CreateWindowExW(0, L"VantrelShellTestMain", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    if (!shell.menu_bar) menus_build();
    SetMenu(window, shell.menu_bar);
    old_appdata = getenv("APPDATA") ? getenv("APPDATA") : "";
    set_test_appdata(appdata.root);
    old_settings = settings_active;
  }
  void TearDown() override {
    main_window_state.calc = nullptr;
    settings_active = old_settings;
    set_test_appdata(old_appdata);
    if (window) {
      SetMenu(window, nullptr);
      DestroyWindow(window);
    }
    pump();
  }
  // A 41C picture with an HP-41 test machine in it.
  void open_41c(calc_scene* scene) {
    ASSERT_TRUE(scene->ok()) << scene->error();
    scene->calc()->sim = nut_test_sim(PLATFORM_COCONUT);
    ASSERT_NE(scene->calc()->sim, nullptr);
    main_window_state.calc = scene->calc();
    menu_bar_refresh(window);
  }

  HWND window = nullptr;
  test_folder_t appdata{"vl-shell-windows-gui"};
  std::string old_appdata;
  settings_t old_settings{};
};

struct item_t {
  int id = -1;
  std::wstring text;
  bool enabled = false, checked = false;
};

// Every command item of the menu (at any depth), as the user finds it: each
// popup refreshed as it is opened.
void collect_items(HWND window, HMENU menu, std::vector<item_t>* out) {
  SendMessageW(window, WM_INITMENUPOPUP, (WPARAM)menu, 0);
  for (int i = 0; i < GetMenuItemCount(menu); i++) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      collect_items(window, sub, out);
      continue;
    }
    MENUITEMINFOW mi = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu, UINT(i), TRUE, &mi);
    if (mi.fType & MFT_SEPARATOR) continue;
    wchar_t label[256] = L"";
    GetMenuStringW(menu, UINT(i), label, 256, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    item_t it;
    it.id = int(GetMenuItemID(menu, i));
    it.text = label;
    it.enabled = !(state & (MF_GRAYED | MF_DISABLED));
    it.checked = state & MF_CHECKED;
    out->push_back(it);
  }
}

item_t find_item(HWND window, const wchar_t* text) {
  std::vector<item_t> items;
  collect_items(window, shell.menu_bar, &items);
  for (const item_t& it : items)
    if (it.text == text) return it;
  ADD_FAILURE() << "no menu item";
  return {};
}

// Chooses a menu item as the window manager does: its command goes to the window.
void choose(HWND window, const wchar_t* text) {
  const item_t it = find_item(window, text);
  ASSERT_GT(it.id, 0);
  ASSERT_TRUE(it.enabled);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(it.id, 0), 0);
  pump();
}

// A left click inside a control, through the control's own mouse handling.
void click(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
  pump();
}

COLORREF pixel_at(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF p = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return p;
}

TEST_F(ShellWindowsGui, SettingsWindowStoresAChangedValue) {
  // No calculator: no Allow Beep box, 773 pixels high.
  choose(window, L"&Settings...");
  HWND settings = settings_window_handle();
  ASSERT_NE(settings, nullptr);
  RECT r;
  GetWindowRect(settings, &r);
  EXPECT_EQ(r.bottom - r.top, 773);
  EXPECT_EQ(GetDlgItem(settings, SETTINGS_CTRL_BEEP), nullptr);
  EXPECT_FALSE(IsWindowEnabled(window));  // modal
  SendMessageW(window, WM_COMMAND, 173, 0);  // a second open brings the one window forward
  EXPECT_EQ(settings_window_handle(), settings);

  // Auto Save On Exit clicked, then OK: the flag is active and in the file.
  HWND box = GetDlgItem(settings, 15);
  ASSERT_NE(box, nullptr);
  const uint32_t before = settings_active.flags;
  const bool was_checked = IsDlgButtonChecked(settings, 15) == BST_CHECKED;
  click(box);
  EXPECT_NE(IsDlgButtonChecked(settings, 15) == BST_CHECKED, was_checked);
  click(GetDlgItem(settings, IDOK));
  EXPECT_EQ(settings_window_handle(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(settings_active.flags & SETTINGS_AUTO_SAVE_ON_EXIT, ~before & SETTINGS_AUTO_SAVE_ON_EXIT);
  char path[SETTINGS_PATH_MAX];
  ASSERT_TRUE(settings_path(path, sizeof path));
  settings_t saved{};
  ASSERT_EQ(settings_read_file(path, &saved), SETTINGS_FILE_GOOD);
  EXPECT_EQ(saved.flags, settings_active.flags);

  // Cancel changes nothing.
  choose(window, L"&Settings...");
  settings = settings_window_handle();
  ASSERT_NE(settings, nullptr);
  click(GetDlgItem(settings, 15));
  click(GetDlgItem(settings, IDCANCEL));
  EXPECT_EQ(settings_window_handle(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(window));
  ASSERT_EQ(settings_read_file(path, &saved), SETTINGS_FILE_GOOD);
  EXPECT_EQ(saved.flags, settings_active.flags);
}

TEST_F(ShellWindowsGui, BackLabelOfA41cKeepsItsProportions) {
  calc_scene scene("global model \"41c\" end\n", 200, 200, 0xFF406080);
  open_41c(&scene);
  ASSERT_TRUE(back_label_has_picture());
  // No saved place: the label opens beside a main window tall enough for a
  // label above the minimum size.
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VantrelPlus\\BackLabelWindow", 0, KEY_SET_VALUE, &key) ==
      ERROR_SUCCESS) {
    RegDeleteValueW(key, L"41c");
    RegCloseKey(key);
  }
  SetWindowPos(window, nullptr, 0, 0, 400, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(find_item(window, L"&Back Label").checked);
  choose(window, L"&Back Label");
  HWND label = back_label_window_handle();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(find_item(window, L"&Back Label").checked);
  wchar_t title[64];
  GetWindowTextW(label, title, 64);
  EXPECT_STREQ(title, L"Back Label");
  RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  // The label is drawn: its middle holds more than one colour.
  RECT c;
  GetClientRect(label, &c);
  ASSERT_GT(c.right, 20);
  std::vector<COLORREF> seen;
  for (int x = 0; x < c.right; x += 3) {
    const COLORREF p = pixel_at(label, x, c.bottom / 2);
    if (p != CLR_INVALID && std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
  }
  EXPECT_GT(seen.size(), 2u);

  // Dragging the right edge keeps the label's proportions: the height
  // follows the width; the bottom-right corner's drag keeps them too.
  RECT w;
  GetWindowRect(label, &w);
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
  const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  int32_t natural_w = 0, natural_h = 0;
  ASSERT_TRUE(backlabel_size("41c", &natural_w, &natural_h));
  const double aspect = double(natural_w) / double(natural_h);
  EXPECT_NEAR(double(c.right) / double(c.bottom), aspect, 0.03);  // the default place keeps them too
  RECT proposed = {w.left, w.top, w.left + 600, w.bottom};
  SendMessageW(label, WM_SIZING, WMSZ_RIGHT, (LPARAM)&proposed);
  EXPECT_EQ(proposed.left, w.left);
  EXPECT_EQ(proposed.top, w.top);
  EXPECT_EQ(proposed.right - proposed.left, 600);
  EXPECT_NEAR(double(600 - fw) / double(proposed.bottom - proposed.top - fh), aspect, 0.03);
  // Below the 180 x 120 minimum the window stays at least that large.
  proposed = {w.left, w.top, w.left + 50, w.top + 30};
  SendMessageW(label, WM_SIZING, WMSZ_BOTTOMRIGHT, (LPARAM)&proposed);
  EXPECT_GE(proposed.right - proposed.left, 180);
  EXPECT_GE(proposed.bottom - proposed.top, 120);

  // Closed, its place is remembered for the model.
  DestroyWindow(label);
  EXPECT_EQ(back_label_window_handle(), nullptr);
  char saved[96] = "";
  EXPECT_TRUE(registry_read_text("BackLabelWindow", "41c", saved, sizeof saved));
  int32_t l = 0, t = 0, rr = 0, b = 0;
  EXPECT_EQ(sscanf(saved, "%d %d %d %d", &l, &t, &rr, &b), 4) << saved;
  EXPECT_EQ(l, w.left);
  EXPECT_EQ(t, w.top);
}

// The system's app theme as the Personalize key holds it (none: removed).
void set_apps_light_theme(const DWORD* value) {
  HKEY key;
  const wchar_t* path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (value)
    RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, (const BYTE*)value, sizeof *value);
  else
    RegDeleteValueW(key, L"AppsUseLightTheme");
  RegCloseKey(key);
}

TEST_F(ShellWindowsGui, ThemeFollowsTheSystemsAppTheme) {
  if (!shell.dark_brush) shell.dark_brush = CreateSolidBrush(RGB(0x24, 0x24, 0x24));
  if (!shell.dark_brush_deep) shell.dark_brush_deep = CreateSolidBrush(RGB(0x1C, 0x1C, 0x1C));
  ASSERT_FALSE(shell.dark_mode);
  choose(window, L"&Settings...");
  HWND settings = settings_window_handle();
  ASSERT_NE(settings, nullptr);
  // A spot of the window's background: right of the group boxes.
  const int x = 592, y = 300;
  RedrawWindow(settings, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  const COLORREF light = pixel_at(settings, x, y);
  EXPECT_EQ(light, GetSysColor(COLOR_BTNFACE));

  // The system switches to dark apps: the program's windows turn dark.
  const DWORD dark_apps = 0, light_apps = 1;
  set_apps_light_theme(&dark_apps);
  theme_settings_changed(window, 0, (LPARAM)L"ImmersiveColorSet");
  EXPECT_TRUE(shell.dark_mode);
  RedrawWindow(settings, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  EXPECT_EQ(pixel_at(settings, x, y), RGB(0x24, 0x24, 0x24));
  // Another section of the settings change leaves the theme alone.
  set_apps_light_theme(&light_apps);
  theme_settings_changed(window, 0, (LPARAM)L"Environment");
  EXPECT_TRUE(shell.dark_mode);

  // Back to light apps, noticed at a change of the high-contrast setting.
  theme_settings_changed(window, SPI_SETHIGHCONTRAST, (LPARAM)L"Environment");
  EXPECT_FALSE(shell.dark_mode);
  RedrawWindow(settings, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  EXPECT_EQ(pixel_at(settings, x, y), light);
  set_apps_light_theme(nullptr);
  click(GetDlgItem(settings, IDCANCEL));
  EXPECT_EQ(settings_window_handle(), nullptr);
}

// The README's table rows: the lines that begin with '|'.
std::vector<std::string> readme_rows() {
  std::vector<std::string> rows;
  const char* dir = getenv("VL_SOURCE_DIR");
  if (!dir) return rows;
  const std::vector<uint8_t> bytes = read_test_file(test_path(dir, "README.md"));
  std::string line;
  for (size_t i = 0; i <= bytes.size(); i++) {
    const char ch = i < bytes.size() ? char(bytes[i]) : '\n';
    if (ch != '\n') {
      line += ch;
      continue;
    }
    size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line[start] == '|') rows.push_back(line.substr(start));
    line.clear();
  }
  return rows;
}

// A menu text as the README names it: no '&' mnemonics, no accelerator, no
// "..." of a command that asks for more; every zoom step is a "Zoom step".
std::string readme_name(const item_t& it) {
  if (it.id >= 6000 && it.id <= 6064) return "Zoom step";
  std::string out;
  for (wchar_t ch : it.text) {
    if (ch == L'\t') break;
    if (ch != L'&' && ch < 0x80) out += char(ch);
  }
  if (out.size() > 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
  return out;
}

// The names of a row's first column, separated by ", ".
bool row_names(const std::string& row, const std::string& name) {
  const size_t bar = row.find('|', 1);
  if (bar == std::string::npos) return false;
  std::string cell = row.substr(1, bar - 1) + ",";
  size_t start = 0;
  for (size_t comma; (comma = cell.find(',', start)) != std::string::npos; start = comma + 1) {
    std::string one = cell.substr(start, comma - start);
    one.erase(0, one.find_first_not_of(' '));
    one.erase(one.find_last_not_of(' ') + 1);
    if (one == name) return true;
  }
  return false;
}

TEST_F(ShellWindowsGui, EveryGrayedCommandHasItsReasonInTheReadme) {
  const std::vector<std::string> rows = readme_rows();
  ASSERT_FALSE(rows.empty()) << "README.md not found (VL_SOURCE_DIR)";
  calc_scene scene("global model \"41c\" end\n", 200, 200, 0xFF406080);
  open_41c(&scene);
  std::vector<item_t> items;
  collect_items(window, shell.menu_bar, &items);
  ASSERT_GT(items.size(), 50u);
  int grayed = 0;
  for (const item_t& it : items) {
    if (it.enabled) continue;
    grayed++;
    const std::string text = readme_name(it);
    // A row of the README that names the command in its first column.
    bool explained = false;
    for (const std::string& row : rows)
      if (row_names(row, text)) explained = true;
    EXPECT_TRUE(explained) << "grayed without a reason in the README: \"" << text << "\" (" << it.id << ")";
  }
  EXPECT_GT(grayed, 0);
}

}  // namespace
