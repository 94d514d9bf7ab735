/*
 * Gives the window an icon drawn from the skin of the running calculator. model_icon_update
 * compares the model name with the one it last handled, composes a frame, and has it fitted to a
 * square and packed as icon data for the large and small system sizes.
 */
#include "native/win32/model_icon_win32.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/frame/frame_compose.h"
#include "native/main_window_state.h"
#include "render/icons/window_icon.h"

namespace {

struct model_icon_t {
  char model[64];
  HICON big, small;
} icons;

HICON icon_from_skin_image(const uint32_t* pixels, int32_t width, int32_t height, int size) {
  size = size < 16 ? 16 : size > ICON_SIDE_MAX ? ICON_SIDE_MAX : size;
  std::vector<uint32_t> canvas((size_t)size * size);
  if (!icon_fit_image(pixels, width, height, size, canvas.data())) return nullptr;
  std::vector<uint8_t> dib(icon_dib_size(size));
  if (icon_write_dib(canvas.data(), size, dib.data(), dib.size()) != dib.size()) return nullptr;
  return CreateIconFromResourceEx(dib.data(), (DWORD)dib.size(), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
}

}  // namespace

void model_icon_update(HWND window) {
  calc_t* calc = main_window_state.calc;
  const char* model = calc && calc->skin ? calc_skin_model(calc) : "";
  if (!model) model = "";
  // With no calculator the name is empty, which equals the initial state, so nothing is sent at
  // startup.
  if (strcmp(model, icons.model) == 0) return;
  snprintf(icons.model, sizeof icons.model, "%s", model);
  HICON big = nullptr, small = nullptr;
  if (*model) {
    render_compose_frame(calc);
    const kml_picture_t& base = calc->render.images.base;
    if (calc->render.frame && base.width > 0 && base.height > 0) {
      big = icon_from_skin_image(calc->render.frame, base.width, base.height, GetSystemMetrics(SM_CXICON));
      small = icon_from_skin_image(calc->render.frame, base.width, base.height, GetSystemMetrics(SM_CXSMICON));
    }
  }
  SendMessageW(window, WM_SETICON, ICON_BIG, (LPARAM)big);
  SendMessageW(window, WM_SETICON, ICON_SMALL, (LPARAM)small);
  // The old icons are destroyed only after the window has received their replacements, since until
  // then it still uses them.
  if (icons.big) DestroyIcon(icons.big);
  if (icons.small) DestroyIcon(icons.small);
  icons.big = big, icons.small = small;
}
