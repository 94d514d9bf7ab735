/*
 * Decides at start-up whether this process goes on or leaves the work to a running window, and
 * answers such requests on the receiving side. single_instance_startup gathers the facts,
 * handoff_decide picks the outcome and the switch carries it out. Requests travel as WM_COPYDATA
 * with a tag and a text, and copydata_handle in the other process replies TRUE or FALSE. The
 * settings must be loaded before start-up calls this, and own_exe must be filled before is_peer
 * can accept a window.
 */
#include "native/win32/single_instance_win32.h"

#include <cstring>

#include "instance/calc_skin.h"
#include "native/settings.h"
#include "native/single_instance.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"

namespace {

// The time to open is longer because the receiver answers only after it has tried to load the
// document.
enum : UINT { QUERY_TIMEOUT_MS = 3000, OPEN_TIMEOUT_MS = 5000 };

wchar_t own_exe[SHELL_PATH_MAX];
bool own_exe_known;

// A main window of this program in another process: its class is ours and
// its process runs the same executable.
bool is_peer(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (!pid || pid == GetCurrentProcessId() || !own_exe_known) return false;
  // The limited right is enough to read the image path and is granted for more processes than the
  // full query right.
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  wchar_t image[SHELL_PATH_MAX];
  DWORD size = SHELL_PATH_MAX;
  // The whole path is compared without regard to case, so a copy of the program in another folder
  // is no peer.
  bool same = QueryFullProcessImageNameW(process, 0, image, &size) && lstrcmpiW(image, own_exe) == 0;
  CloseHandle(process);
  return same;
}

bool send_text(HWND peer, uint32_t tag, const char* text, UINT timeout) {
  COPYDATASTRUCT cd = {};
  cd.dwData = (ULONG_PTR)tag;
  // The count includes the terminating zero: a text of 4 bytes is sent as 5.
  cd.cbData = (DWORD)strlen(text) + 1;
  cd.lpData = (void*)text;
  DWORD_PTR answer = FALSE;
  LRESULT sent = SendMessageTimeoutW(peer, WM_COPYDATA, 0, (LPARAM)&cd, SMTO_BLOCK | SMTO_ABORTIFHUNG, timeout,
                                     &answer);
  // A timeout or a hung window gives sent == 0. Refusal and silence therefore look the same to the
  // caller.
  return sent && answer == TRUE;
}

// Done by the sender, because Windows usually lets a process the user has just started set the
// foreground window, but not one in the background.
void bring_forward(HWND peer) {
  ShowWindow(peer, IsIconic(peer) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(peer);
}

// Asks the peers one after another and stops at the first that shows the model. Each silent peer
// can cost the full query timeout.
HWND per_calculator_match(const char* model) {
  for (HWND w = FindWindowExW(nullptr, nullptr, L"VantrelNative", nullptr); w;
       w = FindWindowExW(nullptr, w, L"VantrelNative", nullptr))
    if (is_peer(w) && send_text(w, HANDOFF_TAG_QUERY_MODEL, model, QUERY_TIMEOUT_MS)) return w;
  return nullptr;
}

}  // namespace

bool single_instance_startup(const startup_request_t* request) {
  DWORD n = GetModuleFileNameW(nullptr, own_exe, SHELL_PATH_MAX);
  // A length equal to the buffer size means the path was cut. It then counts as unknown and no
  // window passes as a peer.
  own_exe_known = n > 0 && n < SHELL_PATH_MAX;
  // Cleared so that an older error code cannot be taken for ERROR_ALREADY_EXISTS. No other API
  // call may come between CreateMutexW and GetLastError.
  SetLastError(0);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"" SINGLE_INSTANCE_MUTEX_NAME);
  handoff_situation_t s = {};
  s.mutex_failed = mutex == nullptr;
  s.mutex_existed = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
  s.single_instance = settings_active.flags & SETTINGS_SINGLE_INSTANCE;
  s.has_document = request->document[0] != 0;
  HWND match = nullptr;
  if (!s.mutex_failed && !s.single_instance && (settings_active.flags & SETTINGS_SINGLE_INSTANCE_PER_MODEL) &&
      request->model[0] && own_exe_known)
    match = per_calculator_match(request->model);
  s.per_calculator_match = match != nullptr;
  HWND first = s.single_instance && s.mutex_existed ? FindWindowW(L"VantrelNative", nullptr) : nullptr;
  s.first_is_peer = first && is_peer(first);
  switch (handoff_decide(&s)) {
    case HANDOFF_CANNOT_ENFORCE:
      message_box_utf8(nullptr, handoff_text_cannot_enforce, "Settings", MB_OK | MB_ICONERROR);
      return false;
    case HANDOFF_NOT_A_PEER:
      message_box_utf8(nullptr, handoff_text_not_a_peer, "Single Instance", MB_OK | MB_ICONINFORMATION);
      return false;
    case HANDOFF_FORWARD_AND_END:
      // first is set only under the single instance setting and match only without it, so at most
      // one of them is not null.
      bring_forward(first ? first : match);
      return false;
    case HANDOFF_SEND_DOCUMENT:
      bring_forward(first);
      if (!send_text(first, HANDOFF_TAG_OPEN, request->document, OPEN_TIMEOUT_MS))
        message_box_utf8(nullptr, handoff_text_no_acknowledgement, "Single Instance", MB_OK | MB_ICONWARNING);
      return false;
    case HANDOFF_GO_ON:
      break;
  }
  return true;  // the mutex stays with this process until it ends
}

BOOL copydata_handle(HWND window, const COPYDATASTRUCT* cd) {
  // The size and content are checked before the data is used as a string.
  if (!cd || !handoff_text_valid(cd->lpData, cd->cbData)) return FALSE;
  const char* text = (const char*)cd->lpData;
  uint32_t tag = (uint32_t)cd->dwData;
  if (tag == HANDOFF_TAG_QUERY_MODEL) {
    const char* model = calc_skin_model(main_window_state.calc);
    if (!model || !model[0] || !str_equal_nocase(model, text)) return FALSE;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    return TRUE;
  }
  if (tag == HANDOFF_TAG_OPEN) {
    // The main window is disabled while a modal window such as Settings is open; a document is
    // refused then.
    if (!IsWindowEnabled(window) || !is_regular_file(text) || !handoff_document_kind(text)) return FALSE;
    calc_t* before = main_window_state.calc;
    file_open_by_extension(window, text);
    // file_open_by_extension returns nothing, so success is read from the calculator pointer: it
    // must have changed and not be null.
    return main_window_state.calc != before && main_window_state.calc != nullptr;
  }
  return FALSE;
}
