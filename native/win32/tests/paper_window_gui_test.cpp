// The printer paper on the window manager: an HP-41 test machine prints
// through its printer chip; the paper shows in the calculator's picture and
// in the paper window, which scrolls under the mouse wheel and exports. The
// printer commands are chosen from the main menu and the paper window's
// popup, and a skin's paper rectangle is painted at window scale.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/chips/chip.h"
#include "core/nut/helios_printer.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/printer/printed_line.h"
#include "instance/calc.h"
#include "instance/frame/frame_compose.h"
#include "instance/paper_area.h"
#include "instance/testsupport/calc_scene.h"
#include "native/main_window_state.h"
#include "native/settings.h"
#include "native/tool_window_kind.h"
#include "native/win32/commands_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/paper_window_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/testsupport/gui_test_window.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_export.h"
#include "peripherals/printer/paper_face.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/printer/printer_view.h"
#include "peripherals/printer/win32/skin_paper_win32.h"
#include "image/deflate/byte_buffer.h"
#include "image/png/png_file.h"

namespace {

const wchar_t* owner_class() {
  gui_test_register_class(L"VantrelPaperTestOwner", DefWindowProcW);
  gui_test_register_class(L"VantrelPaper", paper_wndproc);
  return L"VantrelPaperTestOwner";
}

void pump() { gui_test_pump(); }

// Ink in the window's client area (a pixel darker than mid grey).
int dark_pixels(HWND window) {
  RECT c;
  GetClientRect(window, &c);
  HDC dc = GetDC(window);
  int dark = 0;
  for (int y = 0; y < c.bottom; y += 1)
    for (int x = 0; x < c.right; x += 1) {
      COLORREF p = GetPixel(dc, x, y);
      if (p != CLR_INVALID && GetRValue(p) + GetGValue(p) + GetBValue(p) < 384) dark++;
    }
  ReleaseDC(window, dc);
  return dark;
}

// Gives the picture's calculator an HP-41 test machine with the printer chip.
bool plug_printer(calc_t* calc) {
  calc->sim = nut_test_sim(PLATFORM_COCONUT);
  if (!helios_create(calc->sim, nullptr, CHIP_KIND_HELIOS, 0, 0)) return false;
  calc_bind_chips(calc);
  return calc->printer_chip != nullptr;
}

TEST(PaperWindowGui, PrintedPaperInTheFaceTheWindowAndTheExports) {
  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  // A 200 x 200 HP-41 picture with a paper rectangle of 168 x 100 at (16, 10).
  calc_scene scene("global model \"41cx\" end\npaper offset 16 10 size 168 100 end\n", 200, 200, 0xFF406080);
  ASSERT_TRUE(scene.ok()) << scene.error();
  calc_t* calc = scene.calc();
  ASSERT_TRUE(plug_printer(calc));
  for (int i = 0; i < 60; i++) ASSERT_TRUE(nut_test_print(calc->sim, "HELLO\xE0"));
  ASSERT_EQ(calc->paper.row_count, 60);

  // The face: the newest line's dots at the bottom of the paper rectangle.
  calc->repaint = 1;
  ASSERT_TRUE(render_compose_frame(calc));
  int ink = 0, paper = 0;
  for (int y = 10; y < 110; y++)
    for (int x = 16; x < 184; x++) {
      ink += scene.pixel(x, y) == PAPER_FACE_INK;
      paper += scene.pixel(x, y) == PAPER_FACE_PAPER;
    }
  EXPECT_GT(ink, 0);
  EXPECT_GT(paper, ink);
  EXPECT_EQ(scene.pixel(5, 5), 0xFF406080u);

  // The paper window: made once, showing the print, following the bottom.
  main_window_state.calc = calc;
  paper_window_show(owner);
  HWND window = paper_window_handle();
  ASSERT_NE(window, nullptr);
  paper_window_show(owner);
  EXPECT_EQ(paper_window_handle(), window);
  wchar_t title[64];
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Printer Paper");
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  EXPECT_GT(dark_pixels(window), 0);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &info));
  const int bottom = info.nPos;
  EXPECT_GT(bottom, 0);
  EXPECT_EQ(bottom, info.nMax + 1 - int(info.nPage));
  // One notch of the wheel up scrolls 40 pixels.
  SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  GetScrollInfo(window, SB_VERT, &info);
  EXPECT_EQ(info.nPos, bottom - 40);

  // The exports of what was printed.
  const std::string png = (std::filesystem::temp_directory_path() / "vl-paper-gui.png").string();
  ASSERT_TRUE(paper_export_png(&calc->paper, png.c_str(), false));
  uint8_t* pixels = nullptr;
  uint32_t w = 0, h = 0;
  EXPECT_EQ(png_decode_file(&pixels, &w, &h, png.c_str(), 6, 8), 0u);
  EXPECT_EQ(w, 168u);
  EXPECT_EQ(h, 610u);
  png_free(pixels);
  std::filesystem::remove(png);

  // Torn off, the window turns white at its next refresh.
  paper_clear(&calc->paper);
  SendMessageW(window, WM_TIMER, 1, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  EXPECT_EQ(dark_pixels(window), 0);
  main_window_state.calc = nullptr;
  DestroyWindow(window);
  EXPECT_EQ(paper_window_handle(), nullptr);
  DestroyWindow(owner);
}

// A main window: its commands go through the shell's dispatch.
LRESULT CALLBACK main_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    shell_command(window, LOWORD(wparam));
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

const wchar_t* main_class() {
  static bool registered = false;
  if (!registered) {
    owner_class();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = main_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VantrelPaperTestMain";
    RegisterClassW(&wc);
    registered = true;
  }
  return L"VantrelPaperTestMain";
}

// What answers the modal loops of this thread: a thread timer fires inside
// a message box's loop and a popup menu's, reads the box and presses its
// button, or picks the menu's item with keys.
struct modal_script_t {
  int answer = IDOK;             // the button pressed in a box
  std::vector<WPARAM> menu_keys;  // keys typed into a popup menu
  std::vector<std::wstring> boxes;  // caption "|" text of each box seen
};
modal_script_t script;

std::wstring window_text(HWND window) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  return text;
}

BOOL CALLBACK longest_static(HWND child, LPARAM found) {
  wchar_t name[32] = L"";
  GetClassNameW(child, name, 32);
  std::wstring* text = (std::wstring*)found;
  if (_wcsicmp(name, L"Static") == 0 && window_text(child).size() > text->size()) *text = window_text(child);
  return TRUE;
}

BOOL CALLBACK answer_modal(HWND window, LPARAM) {
  wchar_t name[32] = L"";
  GetClassNameW(window, name, 32);
  if (!IsWindowVisible(window)) return TRUE;
  if (wcscmp(name, L"#32770") == 0) {
    std::wstring text;
    EnumChildWindows(window, longest_static, LPARAM(&text));
    script.boxes.push_back(window_text(window) + L"|" + text);
    PostMessageW(window, WM_COMMAND, WPARAM(script.answer), 0);
    return FALSE;
  }
  if (wcscmp(name, L"#32768") == 0 && !script.menu_keys.empty()) {
    for (WPARAM key : script.menu_keys) PostMessageW(window, WM_KEYDOWN, key, 0);
    script.menu_keys.clear();
    return FALSE;
  }
  return TRUE;
}

void CALLBACK modal_tick(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), answer_modal, 0); }

// The item of the menu bar (at any depth) with this text: its id, and
// whether it is enabled and checked.
struct found_item_t {
  int id = -1;
  bool enabled = false, checked = false;
};
bool find_item(HMENU menu, const wchar_t* text, found_item_t* out) {
  for (int i = 0; i < GetMenuItemCount(menu); i++) {
    wchar_t label[128] = L"";
    GetMenuStringW(menu, UINT(i), label, 128, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (find_item(sub, text, out)) return true;
      continue;
    }
    if (wcscmp(label, text) != 0) continue;
    const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    out->id = int(GetMenuItemID(menu, i));
    out->enabled = !(state & (MF_GRAYED | MF_DISABLED));
    out->checked = state & MF_CHECKED;
    return true;
  }
  return false;
}

found_item_t item(const wchar_t* text) {
  found_item_t found;
  EXPECT_TRUE(find_item(shell.menu_bar, text, &found)) << "no menu item";
  return found;
}

// Chooses the menu bar's item as the window manager does: the command of its
// id goes to the window.
void choose(HWND window, const wchar_t* text) {
  const found_item_t found = item(text);
  ASSERT_GT(found.id, 0);
  ASSERT_TRUE(found.enabled);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(found.id, 0), 0);
  pump();
}

TEST(PaperWindowGui, PrinterCommandsFromTheMainMenuAndThePopup) {
  HWND window = CreateWindowExW(0, main_class(), L"main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(window, nullptr);
  calc_scene scene("global model \"41cx\" end\npaper offset 16 10 size 168 100 end\n", 200, 200, 0xFF406080);
  ASSERT_TRUE(scene.ok()) << scene.error();
  calc_t* calc = scene.calc();
  ASSERT_TRUE(plug_printer(calc));
  for (int i = 0; i < 3; i++) ASSERT_TRUE(nut_test_print(calc->sim, "HELLO\xE0"));
  ASSERT_EQ(calc->paper.row_count, 3);
  main_window_state.calc = calc;
  if (!shell.menu_bar) menus_build();
  SetMenu(window, shell.menu_bar);
  menu_bar_refresh(window);
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, modal_tick);
  script = {};

  // Tools > Clear Printer Paper asks; No keeps the paper.
  script.answer = IDNO;
  choose(window, L"Clear Printer Paper");
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0], L"Printer|Tear off the printed paper?");
  EXPECT_EQ(calc->paper.row_count, 3);

  // Tools > 82143A switch: the chosen position is the chip's and is checked.
  printer_view_t view = calc_printer_view(calc);
  struct mode_row_t {
    const wchar_t* text;
    int mode;
  } modes[] = {{L"TRACE", 1}, {L"NORM (normal)", 2}, {L"MAN (manual)", 0}};
  for (const mode_row_t& m : modes) {
    choose(window, m.text);
    EXPECT_EQ(printer_mode(&view, -1), m.mode);
    for (const mode_row_t& other : modes) EXPECT_EQ(item(other.text).checked, other.text == m.text);
  }
  EXPECT_EQ(script.boxes.size(), 1u);  // no refusal with the printer there

  // View > Blue Print Color saves the flag into the settings file and checks
  // the item; choosing it again takes it back.
  wchar_t appdata[4096] = L"";
  const DWORD had = GetEnvironmentVariableW(L"APPDATA", appdata, 4096);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vl-paper-gui-appdata";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  SetEnvironmentVariableW(L"APPDATA", folder.wstring().c_str());
  const uint32_t flags = settings_active.flags;
  choose(window, L"Blue Print Color");
  EXPECT_EQ(settings_active.flags, flags ^ SETTINGS_BLUE_PRINT);
  EXPECT_EQ(item(L"Blue Print Color").checked, (settings_active.flags & SETTINGS_BLUE_PRINT) != 0);
  settings_t saved{};
  char path[SHELL_PATH_MAX];
  ASSERT_TRUE(settings_path(path, sizeof path));
  EXPECT_EQ(settings_read_file(path, &saved), SETTINGS_FILE_GOOD);
  EXPECT_EQ(saved.flags, settings_active.flags);
  choose(window, L"Blue Print Color");
  EXPECT_EQ(settings_active.flags, flags);
  SetEnvironmentVariableW(L"APPDATA", had ? appdata : nullptr);
  std::filesystem::remove_all(folder);

  // The paper window's popup, from the keyboard: Tear Off Paper, answered Yes.
  choose(window, L"Printer Paper");
  HWND paper = paper_window_handle();
  ASSERT_NE(paper, nullptr);
  script.answer = IDYES;
  script.menu_keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};  // past the separator to the fourth item
  SendMessageW(paper, WM_CONTEXTMENU, WPARAM(paper), LPARAM(-1));
  pump();
  ASSERT_EQ(script.boxes.size(), 2u);
  EXPECT_EQ(script.boxes[1], L"Printer|Tear off the printed paper?");
  EXPECT_EQ(calc->paper.row_count, 0);

  // Tools > Copy Printer Paper as Text, with nothing printed, says why.
  script.answer = IDOK;
  choose(window, L"Copy Printer Paper as Text");
  ASSERT_EQ(script.boxes.size(), 3u);
  EXPECT_EQ(script.boxes[2], L"Printer|There is no printed paper.");

  KillTimer(nullptr, timer);
  main_window_state.calc = nullptr;
  DestroyWindow(paper);
  SetMenu(window, nullptr);
  DestroyWindow(window);
}

// A 32-bit top-down memory picture that GDI paints into.
struct dib_t {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr, old = nullptr;
  uint32_t* bits = nullptr;
  int width, height;
  dib_t(int w, int h, uint32_t fill) : width(w), height(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
    if (bitmap) old = (HBITMAP)SelectObject(dc, bitmap);
    for (int i = 0; bits && i < w * h; i++) bits[i] = fill;
  }
  ~dib_t() {
    if (old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  uint32_t at(int x, int y) const {
    GdiFlush();
    return bits[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu;
  }
};

TEST(PaperWindowGui, SkinPaperAtWindowScaleShowsEveryColumn) {
  // An 84 x 50 paper rectangle at (16, 10) of a 200 x 200 picture: the
  // picture keeps every second dot column, the window-scale painting all.
  calc_scene scene("global model \"41cx\" end\npaper offset 16 10 size 84 50 end\n", 200, 200, 0xFF406080);
  ASSERT_TRUE(scene.ok()) << scene.error();
  calc_t* calc = scene.calc();
  ASSERT_TRUE(paper_alloc(&calc->paper));
  std::vector<uint8_t> odd(168, 0);
  for (int j = 1; j < 168; j += 2) odd[j] = 0x01;  // dot row 0 of the odd columns only
  printed_line_t* line = printed_line_new(168);
  memcpy(printed_line_dots(line), odd.data(), odd.size());
  paper_append_line_cb(nullptr, nullptr, &calc->paper, line);
  ASSERT_EQ(calc->paper.row_count, 1);
  printer_view_t view = calc_printer_view(calc);
  const uint32_t outside = 0x123456;

  // Drawn twice as large with nearest neighbours: 168 window pixels for 168
  // columns, 20 dot rows at the rectangle's bottom (window rows 100 to 119),
  // dot row 0 of the line in window row 112.
  struct style_row_t {
    bool blue;
    uint32_t ink;
  } styles[] = {{false, 0x202020}, {true, 0x000080}};
  for (const style_row_t& st : styles) {
    dib_t d(400, 400, outside);
    ASSERT_NE(d.bits, nullptr);
    const skin_paper_style_t style{st.blue, false, 2};
    render_skin_paper(d.dc, &view, calc->skin, false, 200, 200, 0, 0, 400, 400, &style);
    for (int j = 0; j < 168; j++) {
      EXPECT_EQ(d.at(32 + j, 112), j % 2 ? st.ink : 0xFFFFF8u) << j;
      EXPECT_EQ(d.at(32 + j, 113), 0xFFFFF8u) << j;
      EXPECT_EQ(d.at(32 + j, 100), 0xFFFFF8u) << j;  // the paper's blank top rows
      EXPECT_EQ(d.at(32 + j, 99), outside) << j;     // above the paper's top
    }
    EXPECT_EQ(d.at(31, 112), outside);  // left and right of the rectangle
    EXPECT_EQ(d.at(200, 112), outside);
  }

  // At the picture's own size, smoothly scaled: 84 pixels for 168 columns,
  // and the odd columns still leave ink in the line's pixel row.
  dib_t d(200, 200, outside);
  ASSERT_NE(d.bits, nullptr);
  const skin_paper_style_t smooth{false, false, 0};
  render_skin_paper(d.dc, &view, calc->skin, false, 200, 200, 0, 0, 200, 200, &smooth);
  int inked = 0;
  for (int j = 0; j < 84; j++) {
    const uint32_t p = d.at(16 + j, 56);  // dot row 0 in the 10 shown pixel rows 50 to 59
    inked += (p & 0xFF) < 0xF0;
  }
  EXPECT_GT(inked, 70);
  EXPECT_EQ(d.at(16, 49), outside);
}

}  // namespace
