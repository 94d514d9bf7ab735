// Start-up and exit of the program: the process-wide state in its order,
// the command line, the window classes, the main window, the first
// calculator and the message loop.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/debug/disasm_style.h"
#include "core/lp_board/panamatik.h"
#include "core/nut/phineas_clock.h"
#include "core/sim/sim.h"
#include "core/sound/beeper.h"
#include "core/util/clock.h"
#include "core/util/diagnostics.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "native/win32/child_window.h"
#include "native/win32/listing_window_win32.h"
#include "native/win32/program_debugger_win32.h"
#include "native/win32/program_library_win32.h"
#include "native/win32/program_memory_win32.h"
#include "hp75/hp75_options.h"
#include "skins/overlay/overlay_index.h"
#include "hpil/hpil_defaults.h"
#include "hpil/win32/link_windows_win32.h"
#include "instance/card_reader_services.h"
#include "instance/calc.h"
#include "native/choose_calculator.h"
#include "native/claims/claim.h"
#include "hpil/lif/lif_image_file.h"
#include "instance/hp75_loop_settings.h"
#include "native/win32/hp75_windows_win32.h"
#include "native/cmdline.h"
#include "native/diagnostic_log.h"
#include "native/link_window_source.h"
#include "native/recent_list.h"
#include "native/recovery/win32/recovery_shell.h"
#include "native/settings.h"
#include "instance/settings_store.h"
#include "instance/win32/settings_store_win32.h"
#include "render/face/face_raster.h"
#include "native/startup_request.h"
#include "native/win32/menus_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/exchange_commands_win32.h"
#include "native/win32/single_instance_win32.h"
#include "native/modules/win32/ports_window_win32.h"
#include "native/win32/paper_window_win32.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/register_views_win32.h"
#include "native/theme.h"
#include "native/win32/back_label_window_win32.h"
#include "native/win32/settings_window_win32.h"
#include "native/win32/theme_win32.h"
#include "native/win32/trace_window_win32.h"
#include "native/win32/win32_util.h"
#include "peripherals/peripheral_services_table.h"

// Has static storage, so members without an initializer of their own start at zero. fonts_create
// relies on that when it tests its handles for null.
shell_process_t shell;

namespace {

// Filled once by command_line_parse. shell_main reads it before the window exists, for the error
// text and the single-instance check, and again afterwards to choose what to open.
startup_request_t startup_request;

// Step 1: the optional theming functions, from the system folder only.
void theming_load(theming_t* t) {
  // A library that fails to load leaves a null handle. The lookups below test for it, so the
  // program then runs without those theming functions.
  t->uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  t->dwmapi = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  typedef LONG(WINAPI * rtl_get_version_fn)(OSVERSIONINFOW*);
  // RtlGetVersion gives the real system version, where GetVersionEx may answer with an older one
  // for a program whose manifest does not name the newer system.
  rtl_get_version_fn get_version = ntdll ? (rtl_get_version_fn)(void*)GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
  OSVERSIONINFOW v = {};
  v.dwOSVersionInfoSize = sizeof v;
  // Zero is the success status. Windows 11 also reports major version 10, so its builds, such as
  // 22000, are recorded too; on older systems build keeps its initial value.
  if (get_version && get_version(&v) == 0 && v.dwMajorVersion == 10) t->build = v.dwBuildNumber;
  t->wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
  if (t->dwmapi) t->dwm_set_window_attribute = GetProcAddress(t->dwmapi, "DwmSetWindowAttribute");
  if (t->uxtheme) t->set_window_theme = GetProcAddress(t->uxtheme, "SetWindowTheme");
  theme_switch_form_t form = theme_switch_form(t->build, t->wine);
  if (t->uxtheme && form != THEME_SWITCH_NONE) {
    // The same ordinal is stored in one of two fields, chosen by form, and the other field is not
    // set here. Code that calls it must use the field that is filled.
    FARPROC app_switch = GetProcAddress(t->uxtheme, MAKEINTRESOURCEA(135));
    (form == THEME_SWITCH_1809 ? t->allow_dark_mode_for_app : t->set_preferred_app_mode) = app_switch;
    // The two companion functions are looked up only once the application switch was found, but
    // each of them can still be null on its own.
    if (app_switch) {
      t->allow_dark_mode_for_window = GetProcAddress(t->uxtheme, MAKEINTRESOURCEA(133));
      t->flush_menu_themes = GetProcAddress(t->uxtheme, MAKEINTRESOURCEA(136));
    }
  }
}

// Step 3: the settings record; a file that exists but cannot be taken is
// left alone and the defaults stay. On a first start (no file yet) the
// defaults are written, so that the file is there to be found.
void settings_load() {
  // Set first, so that each early return below leaves a complete record in use.
  settings_active = settings_defaults();
  char path[SETTINGS_PATH_MAX];
  if (!settings_path(path, sizeof path)) return;
  settings_t read;
  settings_read_t r = settings_read_file(path, &read);
  if (r == SETTINGS_FILE_MISSING) {
    settings_write(path, &settings_active);
    return;
  }
  // Only a good read is copied. After any other result the contents of read are not used.
  if (r == SETTINGS_FILE_GOOD) {
    settings_active = read;
  } else {
    char text[SETTINGS_PATH_MAX + 200];
    settings_unreadable_text(path, text, sizeof text);
    message_box_utf8(nullptr, text, "Settings", MB_OK | MB_ICONWARNING);
  }
  mnemonic_style_set((int)settings_active.dialect);
}

// Step 4: the HP-75 folder and the default HP-IL loop devices.
void hp75_hpil_defaults() {
  hpil_device_settings_t d = {};
  char folder[SETTINGS_PATH_MAX], hp75[SETTINGS_PATH_MAX] = "";
  if (data_folder_create("APPDATA", folder, sizeof folder)) {
    int n = snprintf(hp75, sizeof hp75, "%s\\HP-75", folder);
    // snprintf returns the length it needed, so n at or above the buffer size means a cut path,
    // which would name a different folder. A cut path, or a folder that cannot be made, is
    // cleared.
    if (n <= 0 || (size_t)n >= sizeof hp75 || !(is_directory(hp75) || make_directory(hp75))) hp75[0] = 0;
  }
  hpil_device_defaults_read(hp75, '\\', &d);
  char text[HPIL_DEVICE_PATH_MAX];
  hpil_set_default_devices(&d);
  // On unless the text begins with 0: a missing value or "1" gives on, "0" and also "01" give off.
  hp75_set_host_clock(!(registry_read_text("HP75", "HostClock", text, sizeof text) && text[0] == '0'));
  if (registry_read_text("HP75", "ScreenFont", text, sizeof text)) {
    int font = video_font_index(text);
    // A font name that is not known gives a negative index and leaves the current font alone.
    if (font >= 0) video_set_font(nullptr, font);
  }
}

// A Panamatik option: "1" on, any other text off, missing the default.
bool mcu_registry_read_flag(const char* name, bool fallback) {
  char text[HPIL_DEVICE_PATH_MAX];  // room for a long text, which reads as off
  // An empty text counts as missing as well. Only the exact text "1" is on, so "01" or "true" read
  // as off.
  if (!registry_read_text("Panamatik", name, text, sizeof text) || !text[0]) return fallback;
  return strcmp(text, "1") == 0;
}

// Steps 5 to 8.
void device_options() {
  panamatik_set_sleep_disabled(mcu_registry_read_flag("DisableSleep", false));
  panamatik_set_show_keys(mcu_registry_read_flag("ShowKeys", true));
  char text[4];
  hp41_set_host_clock(!(registry_read_text("HP41", "HostClock", text, sizeof text) && text[0] == '0'));
  char path[SHELL_PATH_MAX];
  // Needs shell.program_folder, so program_folder_find has to run before this. A path that does
  // not fit skips the overlays and leaves overlay_status as it was.
  int n = snprintf(path, sizeof path, "%s\\overlays\\overlays.xml", shell.program_folder);
  if (n > 0 && n < (int)sizeof path) {
    if (!is_regular_file(path))
      str_copy_bounded(shell.overlay_status, "No overlays\\overlays.xml beside vantrel.exe", sizeof shell.overlay_status);
    else
      overlay_index_load(path, shell.overlay_status, sizeof shell.overlay_status);
  }
}

// Step 9: the wide command line split, each entry checked against the
// system code page and kept as UTF-8.
void command_line_parse() {
  int argc = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // One UTF-16 unit becomes at most three UTF-8 bytes (the euro sign takes three; a surrogate pair
  // takes four for two units), hence the factor. argv points into this array, so it must outlive
  // the loop.
  static char storage[CMDLINE_ENTRIES_MAX][CMDLINE_TARGET_MAX * 3];
  const char* argv[CMDLINE_ENTRIES_MAX + 1] = {};
  // Too many entries make the whole command line unusable; it is not cut down to the first ones.
  bool usable = wargv && argc >= 1 && argc <= CMDLINE_ENTRIES_MAX;
  UINT acp = GetACP();
  for (int i = 0; usable && i < argc; i++) {
    // With UTF-8 as the system code page each valid character can be represented, and
    // WideCharToMultiByte refuses this flag and the used_default argument for that code page.
    if (acp != CP_UTF8) {
      static char ansi[CMDLINE_TARGET_MAX];
      BOOL used_default = FALSE;
      // The converted text is thrown away; only the outcome counts. Without best-fit mapping, a
      // character lacking an exact equivalent sets used_default instead of turning into a
      // lookalike: a Cyrillic letter under code page 1252 makes the command line unusable. An
      // entry too long for the buffer returns 0.
      int n = WideCharToMultiByte(acp, WC_NO_BEST_FIT_CHARS, wargv[i], -1, ansi, sizeof ansi, nullptr, &used_default);
      if (n <= 0 || used_default) usable = false;
    }
    if (usable && !wide_to_utf8(wargv[i], storage[i], sizeof storage[i])) usable = false;
    argv[i] = storage[i];
  }
  // The array and its strings are one block, so a single LocalFree releases both. The entries have
  // been copied to storage by now.
  if (wargv) LocalFree(wargv);
  cmdline_t c;
  // cmdline_parse is never given a partly converted argv; one bad entry passes CMDLINE_UNUSABLE on
  // to startup_request_resolve instead.
  cmdline_parse_t parsed = usable ? cmdline_parse(&c, argc, argv) : CMDLINE_UNUSABLE;
  startup_request_resolve(&startup_request, &c, parsed, shell.program_folder);
  shell.debug_pacs = startup_request.debug_pacs;
}

// Step 13: the UI font and the fixed-pitch font.
void fonts_create() {
  NONCLIENTMETRICSW m = {};
  m.cbSize = sizeof m;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) shell.ui_font = CreateFontIndirectW(&m.lfMessageFont);
  if (!shell.ui_font) shell.ui_font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  child_window_set_font(shell.ui_font);
  // A negative height asks for the character height in pixels, so a message font of -12 gives a
  // fixed font of -12. If the metrics call failed, m is still zero and -15 is used.
  LONG height = m.lfMessageFont.lfHeight ? m.lfMessageFont.lfHeight : -15;
  HDC dc = GetDC(nullptr);
  for (const wchar_t* face : {L"Consolas", L"Courier New"}) {
    // CreateFontW succeeds even for a face that is not installed, because GDI substitutes another.
    // So the font is selected and the name of the face really in use is compared with the one
    // asked for.
    HFONT f = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          CLEARTYPE_QUALITY, FF_MODERN | FIXED_PITCH, face);
    if (!f) continue;
    HGDIOBJ old = SelectObject(dc, f);
    wchar_t got[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, got);
    // A font must not be deleted while it is selected into a device context, so the old one goes
    // back before the DeleteObject below.
    SelectObject(dc, old);
    if (lstrcmpiW(got, face) == 0) {
      shell.fixed_font = f;
      break;
    }
    DeleteObject(f);
  }
  ReleaseDC(nullptr, dc);
  if (!shell.fixed_font) shell.fixed_font = (HFONT)GetStockObject(ANSI_FIXED_FONT);
}

// Steps 15 and 17: the window classes. Classes whose windows the program
// does not have yet are registered with the default window procedure.
void classes_register() {
  struct class_row_t {
    const wchar_t* name;
    WNDPROC proc;
    int brush;  // system colour index + 1, 0 none
  };
  const class_row_t rows[] = {
      {L"VantrelNative", main_wnd_proc, COLOR_BTNFACE + 1},   {L"VantrelPaper", paper_wndproc, 0},
      {L"VantrelBreakpoints", breakpoints_wndproc, COLOR_BTNFACE + 1}, {L"VantrelHpil", hpil_tcp_wndproc, COLOR_BTNFACE + 1},
      {L"VantrelInfrared", udp_printer_wndproc, COLOR_BTNFACE + 1}, {L"VantrelSerial", serial_link_wndproc, COLOR_BTNFACE + 1},
      {L"VantrelModules", modules_wndproc, COLOR_BTNFACE + 1},  {L"VantrelHp75Modules", hp75_modules_wndproc, COLOR_BTNFACE + 1},
      {L"VantrelHp75Hpil", hp75_hpil_devices_wndproc, COLOR_BTNFACE + 1}, {L"VantrelProgramMemory", program_memory_proc, COLOR_BTNFACE + 1},
      {L"VantrelTrace", trace_wndproc, COLOR_BTNFACE + 1},    {L"VantrelStepN", step_n_wndproc, COLOR_BTNFACE + 1},
      {L"VantrelMemoryEdit", memedit_wndproc, COLOR_BTNFACE + 1}, {L"VantrelBackLabel", back_label_wnd_proc, 0},
      {L"VantrelUserRegisters", user_registers_wndproc, COLOR_BTNFACE + 1},
      {L"VantrelNutRam", nut_ram_wndproc, COLOR_BTNFACE + 1},
      {L"VantrelDebugger", debugger_wndproc, 0},             {L"VantrelDragPreview", drag_preview_wndproc, 0},
      {L"VantrelListing", listing_window_proc, COLOR_WINDOW + 1},   {L"VantrelSettings", settings_wnd_proc, COLOR_BTNFACE + 1},
  };
  link_window_source_install();
  for (const class_row_t& r : rows) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = r.proc;
    wc.hInstance = shell.instance;
    wc.hIcon = LoadIconW(shell.instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    // Windows accepts a system colour index plus one in place of a brush handle; the one added
    // keeps index 0 apart from null. With null nothing erases the background, so the window
    // procedure has to paint all of it.
    wc.hbrBackground = r.brush ? (HBRUSH)(INT_PTR)r.brush : nullptr;
    wc.lpszClassName = r.name;
    RegisterClassExW(&wc);
  }
}

}  // namespace

// Step 20: title bar, menu bar and always-on-top from the settings.
void window_chrome_apply(HWND window) {
  bool title = settings_active.flags & SETTINGS_SHOW_TITLE_BAR;
  bool menu = settings_active.flags & SETTINGS_SHOW_MENU_BAR;
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  style = title ? (style | WS_CAPTION) : (style & ~(LONG_PTR)WS_CAPTION);
  SetWindowLongPtrW(window, GWL_STYLE, style);
  // A menu taken off the window stays loaded in shell.menu_bar, so it can be put back, but it is
  // no longer destroyed along with the window. The end of shell_main frees it in that case.
  SetMenu(window, menu ? shell.menu_bar : nullptr);
  // SWP_FRAMECHANGED makes Windows work out the frame again; without it the new style may not
  // show. The zeros are ignored because of the no-move and no-size flags, while the z-order flag
  // is left out so that the topmost choice takes effect.
  SetWindowPos(window, (settings_active.flags & SETTINGS_ALWAYS_ON_TOP) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  window_shape_apply(window);
}

namespace {

void program_folder_find() {
  wchar_t path[SHELL_PATH_MAX];
  DWORD n = GetModuleFileNameW(nullptr, path, SHELL_PATH_MAX);
  char utf8[SHELL_PATH_MAX];
  // A return equal to the buffer size means the path was cut. On failure program_folder is left
  // unchanged.
  if (n == 0 || n >= SHELL_PATH_MAX || !wide_to_utf8(path, utf8, sizeof utf8)) return;
  // Drops the file name and its backslash: "C:\Apps\vantrel.exe" gives "C:\Apps". Code that joins
  // a name to the folder adds its own backslash, as device_options does.
  char* cut = strrchr(utf8, '\\');
  if (cut) *cut = 0;
  str_copy_bounded(shell.program_folder, utf8, sizeof shell.program_folder);
}

// Step 26: the message loop. Keys in the register views work as in a
// dialog; every other message is translated and dispatched, except the key
// left of 1 (scan code 0x29 without the extended bit), which is never
// translated.
int message_loop() {
  MSG msg;
  BOOL got;
  // GetMessageW has three outcomes: 0 for WM_QUIT, -1 for an error, and anything else for a
  // message. On an error msg holds nothing to dispatch, so the loop ends.
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) break;
    if (register_views_dialog_message(&msg) || program_memory_dialog_message(&msg) ||
        program_library_dialog_message(&msg))
      continue;
    // A hook that returns true has used up the message, so it must not be dispatched again. The
    // order of the hooks decides who gets a key first.
    if (debugger_translate_key(&msg)) continue;
    if (progdbg_translate_key(&msg)) continue;
    bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP;
    // Bits 16 to 23 of lParam hold the scan code and bit 24 the extended flag: 0x00290001 matches,
    // 0x01290001 does not.
    bool grave = key && ((msg.lParam >> 16) & 0xFF) == 0x29 && !(msg.lParam & (1 << 24));
    // Asked for on each message, since the settings window can open and close while the loop runs.
    HWND settings = settings_window_handle();
    // IsDialogMessageW translates and dispatches what it accepts. As it comes before the test of
    // grave, that key still types characters in the settings window.
    if (settings && IsDialogMessageW(settings, &msg)) continue;
    // An untranslated key produces no WM_CHAR, but its WM_KEYDOWN and WM_KEYUP are still
    // dispatched.
    if (!grave) TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // For WM_QUIT, wParam is the exit code given to PostQuitMessage.
  return got == -1 ? 0 : (int)msg.wParam;
}

// The program's diagnostics, for the debugger's log view.
diagnostic_log_t shell_diagnostics;

// A fatal condition the core reported: its message is the newest line of the
// log; the program shows it and ends with the condition's status.
// Claims on the files of the HP-75's drives and DOSLINK, and on new images.
const lif_claim_ops_t file_claims = {
    .claim = [](const char* path) -> void* { return claim_file(path); },
    .release = [](void* claim) { claim_release((claim_t*)claim); },
};

// Does not return to the core. exit skips the clean-up that follows message_loop in shell_main.
void shell_fatal(int status) {
  const char* text = diagnostic_log_line(&shell_diagnostics, shell_diagnostics.count - 1);
  message_box_utf8(nullptr, text ? text : "fatal error", "Vantrel+", MB_OK | MB_ICONERROR);
  exit(status);
}

}  // namespace

// Prepares state that needs no window, then creates the main window, then opens a calculator and
// runs the loop. Returns 0 when single_instance_startup declines to go on, 1 when there is no main
// window, and otherwise the code from message_loop.
int shell_main(HINSTANCE instance, int show) {
  shell.instance = instance;
  timer_init();
  program_folder_find();
  theming_load(&shell.theming);
  shell.dark_brush = CreateSolidBrush(RGB(0x24, 0x24, 0x24));
  shell.dark_brush_deep = CreateSolidBrush(RGB(0x1C, 0x1C, 0x1C));
  shell.dark_mode = false;
  // Runs once the theming functions are loaded and both dark brushes exist.
  if (theme_is_dark_preferred()) theme_set_dark(true);
  calc_set_claim_release(claim_release);
  lif_set_claim_ops(&file_claims);
  settings_store_install(settings_store_registry());
  face_raster_install();  // faces are loaded with their fonts checked
  peripherals_install_services();
  card_reader_services_install();
  // The sink is set before the fatal handler, because shell_fatal takes its text from the log the
  // sink writes to.
  diag_set_sink(diagnostic_log_sink, &shell_diagnostics);
  diag_set_fatal_handler(shell_fatal);
  settings_load();
  hp75_hpil_defaults();
  device_options();
  command_line_parse();
  // An error does not end start-up. It does keep the console option from opening an empty
  // configuration further down.
  if (startup_request.error[0])
    message_box_utf8(nullptr, startup_request.error, "Command line", MB_OK | MB_ICONERROR);
  if (!single_instance_startup(&startup_request)) return 0;

  // Precedes fonts_create and the main window, so that font heights and window sizes are in real
  // pixels and not scaled by the system.
  SetProcessDPIAware();
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES |
                                              ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  fonts_create();
  beeper_open();
  classes_register();
  menus_build();
  theme_hook_install();

  // The class is found by name, so classes_register must have run. Messages such as WM_CREATE
  // reach main_wnd_proc inside this call, while shell.main_window is not yet set.
  HWND window = CreateWindowExW(0, L"VantrelNative", L"Vantrel+", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                640, 480, nullptr, shell.menu_bar, instance, nullptr);
  if (!window) {
    // No screen to show the window on (under Wine: no X display).
    fprintf(stderr, "vantrel: cannot create the main window (error %lu); is there a display to show it on?\n",
            (unsigned long)GetLastError());
    return 1;
  }
  shell.main_window = window;
  // Done before ShowWindow, so that the window first appears with the frame and menu bar from the
  // settings.
  window_chrome_apply(window);
  ShowWindow(window, show);
  // Paints at once instead of waiting for the message loop, and GdiFlush sends out batched
  // drawing, so the window has its contents during the scan below.
  UpdateWindow(window);
  GdiFlush();
  // With no handles and a zero timeout this only polls the queue; it neither waits nor removes a
  // message.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);

  // The scan runs on this thread before the message loop starts, so the cursor is changed and put
  // back by hand.
  HCURSOR old_cursor = SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_WAIT));
  choose_calculator_scan(shell.program_folder);
  SetCursor(old_cursor);
  recent_list_read();
  menu_bar_refresh(window);

  if (startup_request.entry_taken)
    recovery_open_entry(window, &startup_request.entry);
  else if (startup_request.document[0])
    file_open_by_extension(window, startup_request.document);
  else if (startup_request.console && !startup_request.error[0])
    v41_config_open(window, "");
  // A calculator is there only if one of the branches above opened it, and it may have no
  // simulator. As sim_stop is called directly, the paused flag and the menu tick have to be set to
  // match.
  if (main_window_state.calc && startup_request.console && main_window_state.calc->sim) {
    sim_stop(main_window_state.calc->sim);
    main_window_state.paused = true;
    CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | MF_CHECKED);
    // Sent and not posted, so the command has been handled before message_loop starts.
    SendMessageW(window, WM_COMMAND, CMD_INTERNAL_DEBUGGER, 0);
  }

  int code = message_loop();

  // A window destroys the menu attached to it, but not one that window_chrome_apply left off.
  if (!(settings_active.flags & SETTINGS_SHOW_MENU_BAR) && shell.menu_bar) DestroyMenu(shell.menu_bar);
  shell.menu_bar = nullptr;
  theme_hook_remove();
  DeleteObject(shell.dark_brush);
  DeleteObject(shell.dark_brush_deep);
  // The fallback is a stock object, which the program does not own.
  if (shell.ui_font && shell.ui_font != (HFONT)GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(shell.ui_font);
  return code;
}
