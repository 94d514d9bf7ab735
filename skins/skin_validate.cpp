/*
 * Loads a KML skin and runs its record through checks that stop at the first failure: commands,
 * button hooks and model id first, then either the face branch or the bitmap branch. One context
 * carries the running byte total, the size of the last picture and the caller's text buffer
 * through the steps. The result record is filled only once a branch has passed.
 */
#include "skins/skin_validate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "skins/kml_skin.h"
#include "skins/paper_rect.h"

namespace {

const char* command_name(int32_t kind) {
  switch (kind) {
    case KML_CMD_MAP: return "map";
    case KML_CMD_PRESS: return "press";
    case KML_CMD_RELEASE: return "release";
    case KML_CMD_SETFLAG: return "setflag";
    case KML_CMD_RESETFLAG: return "resetflag";
    case KML_CMD_MENUITEM: return "menuitem";
    case KML_CMD_IFFLAG: return "ifflag";
    case KML_CMD_IFPRESSED: return "ifpressed";
    default: return "unknown";
  }
}

bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Zero or negative sides count as no area; cast directly to unsigned they would become huge.
uint64_t area(int32_t w, int32_t h) { return (w > 0 && h > 0) ? uint64_t(w) * uint64_t(h) : 0; }

int defined_segments(const kml_skin_t* skin) {
  int n = 0;
  for (const kml_segment_t* segment : skin->segments)
    if (segment != nullptr) n++;
  return n;
}

bool check_segment_pictures(skin_validate_ctx_t* ctx, const kml_skin_t* skin) {
  if (skin->segments_alpha) {
    // This call must come before the geometry test, which reads the atlas size from ctx->width and
    // ctx->height.
    if (!skin_check_image(ctx, skin->segments_image, nullptr)) return false;
    int n = defined_segments(skin);
    // The atlas stacks one digit cell per defined segment: 20 x 30 digits with 8 segments need a
    // picture of 20 x 240.
    bool fits = n > 0 && skin->segments_size.w == skin->digit_size.w && skin->segments_size.h == skin->digit_size.h &&
                skin->segments_offset.x == 0 && skin->segments_offset.y == 0 && ctx->width == skin->digit_size.w &&
                int64_t(ctx->height) == int64_t(skin->digit_size.h) * n;
    if (!fits) return skin_fail(ctx, "Alpha segment atlas does not match the display geometry.");
    return true;
  }
  // Having no segment picture is accepted only when kml_has_segment_offsets reports true.
  if (skin->segments_image == nullptr) {
    if (!kml_has_segment_offsets(skin)) return skin_fail(ctx, "Skin image must have a plain filename.");
    return true;
  }
  return skin_check_image(ctx, skin->segments_image, nullptr);
}

bool validate_bitmap(skin_validate_ctx_t* ctx, const kml_skin_t* skin, skin_check_t* check) {
  // A positive column count selects the dot matrix display, which skips the digit size limits and
  // the segment pictures.
  bool matrix = skin->matrix_cols > 0;
  if (matrix) {
    if (skin->matrix_cols > 1024 || !in_range(skin->matrix_rows, 1, 256) || !in_range(skin->matrix_width, 1, 4096) ||
        !in_range(skin->matrix_height, 1, 4096))
      return skin_fail(ctx, "Invalid dot matrix display dimensions.");
  } else if (!in_range(skin->digit_size.w, 1, 512) || !in_range(skin->digit_size.h, 1, 512)) {
    return skin_fail(ctx, "Invalid display digit dimensions.");
  }

  uint64_t pixels = 0;
  // The main picture is charged 4 bytes per pixel on top of what skin_check_image already added.
  if (!skin_check_image(ctx, skin->image, &pixels) || !skin_budget_add(ctx, pixels * 4)) return false;
  // Copied now because later picture checks overwrite the context's size; the paper test and the
  // reported size need the main picture's, or its crop.
  int32_t width = ctx->width, height = ctx->height;
  if (kml_background_crop_needed(skin, width, height)) {
    width = skin->background_size.w;
    height = skin->background_size.h;
  }
  if (!paper_rect_valid(skin, width, height, false)) return skin_fail(ctx, "Paper rectangle is outside the skin canvas.");

  if (skin->overlay_default_image != nullptr && !skin_check_image(ctx, skin->overlay_default_image, nullptr))
    return false;
  for (int i = 0; i < skin->button_count; i++)
    if (skin->buttons[i]->image != nullptr && !skin_check_image(ctx, skin->buttons[i]->image, nullptr)) return false;

  if (!matrix && !check_segment_pictures(ctx, skin)) return false;

  if (skin->annunciator_image != nullptr) {
    if (!skin_check_image(ctx, skin->annunciator_image, nullptr)) return false;
  } else {
    if (!in_range(skin->display_size.w, 1, 4096) || !in_range(skin->display_size.h, 1, 4096))
      return skin_fail(ctx, "Invalid annunciator dimensions.");
    // Without an annunciator picture, the display area is charged at 4 bytes per pixel instead.
    if (!skin_budget_add(ctx, area(skin->display_size.w, skin->display_size.h) * 4)) return false;
  }

  uint64_t cell = area(skin->digit_size.w, skin->digit_size.h);
  if (matrix && !skin_budget_add(ctx, area(skin->matrix_width, skin->matrix_height) * 4)) return false;
  // The first charge must pass before the second is computed, which bounds cell so that cell * 17
  // cannot wrap. A 20 x 30 digit adds 2400 and then 10328 bytes.
  if (!skin_budget_add(ctx, cell * 4) || !skin_budget_add(ctx, cell * 17 + 128)) return false;

  for (const kml_switch_t* sw : skin->switches) {
    if (sw == nullptr) continue;
    for (const kml_switch_position_t* position : sw->positions)
      if (position != nullptr && position->image != nullptr && !skin_check_image(ctx, position->image, nullptr))
        return false;
  }

  // Reached only after each check has passed; on an earlier failure the record keeps the zeros set
  // by skin_validate.
  if (check != nullptr) {
    snprintf(check->model, sizeof check->model, "%s", skin->model);
    check->decoded_bytes = ctx->total;
    check->width = width;
    check->height = height;
    check->face_skin = false;
    check->paired_faces = false;
    // An orientation given by the skin wins; otherwise the canvas decides, and a square one counts
    // as landscape.
    if (skin->orientation != KML_ORIENTATION_NONE)
      check->orientation = int32_t(skin->orientation);
    else
      check->orientation = width < height ? 2 : 1;
  }
  return true;
}

// Runs the tests that need no picture or face first, so a skin with an unsupported command is
// rejected before those are opened.
bool validate_record(skin_validate_ctx_t* ctx, const kml_skin_t* skin, skin_check_t* check) {
  for (const kml_scancode_t* binding = skin->scancodes_head; binding != nullptr; binding = binding->next)
    if (!skin_check_commands(ctx, binding->commands, binding->key)) return false;
  for (int i = 0; i < skin->button_count; i++) {
    const kml_button_t* button = skin->buttons[i];
    // When a button has both hooks, ondown is the one reported.
    const char* hook = button->ondown != nullptr ? "ondown" : button->onup != nullptr ? "onup" : nullptr;
    if (hook != nullptr) return skin_fail(ctx, "Unsupported KML hook '%s' in button %d.", hook, button->scancode);
  }
  // At most 63 characters pass, so the later copy into check->model keeps the whole id and its
  // terminator.
  if (skin->model == nullptr || skin->model[0] == 0 || strlen(skin->model) >= SKIN_MODEL_MAX)
    return skin_fail(ctx, "Missing or oversized calculator model identifier.");
  if (skin->face != nullptr) return skin_validate_face(ctx, skin, check);
  return validate_bitmap(ctx, skin, check);
}

}  // namespace

// Returns false in every case, so callers can return its result directly. The text is optional; a
// null or zero-sized buffer only drops the message.
bool skin_fail(skin_validate_ctx_t* ctx, const char* format, ...) {
  if (ctx->text != nullptr && ctx->size > 0) {
    va_list args;
    va_start(args, format);
    vsnprintf(ctx->text, ctx->size, format, args);
    va_end(args);
  }
  return false;
}

// Walks nested lists with an explicit stack instead of recursion, so deep nesting does not use up
// the call stack. Map commands are passed over, ifpressed is opened up, and the first command of
// another kind fails.
bool skin_check_commands(skin_validate_ctx_t* ctx, const kml_command_t* list, int32_t scancode) {
  // Depth first in source order: a test's then list, its else list, then
  // the commands after it.
  std::vector<const kml_command_t*> pending;
  pending.push_back(list);
  while (!pending.empty()) {
    const kml_command_t* c = pending.back();
    pending.pop_back();
    for (; c != nullptr; c = c->next) {
      if (c->kind == KML_CMD_MAP) continue;
      if (c->kind != KML_CMD_IFPRESSED)
        return skin_fail(ctx, "Unsupported KML command '%s' in scancode %d.", command_name(c->kind), scancode);
      // Pushed in reverse, since the last entry is popped first. The rest of the list is on the
      // stack too, so the loop must break or it would be visited twice. Null lists are harmless:
      // the inner loop skips them.
      pending.push_back(c->next);
      pending.push_back(c->else_list);
      pending.push_back(c->then_list);
      break;
    }
  }
  return true;
}

bool skin_validate(const char* path, skin_check_t* check, char* text, size_t size) {
  // Both outputs are cleared before the first possible failure, so callers never read stale
  // results.
  if (check != nullptr) memset(check, 0, sizeof *check);
  if (text != nullptr && size > 0) text[0] = 0;
  skin_validate_ctx_t ctx{path, 0, 0, 0, text, size};
  if (path == nullptr || path[0] == 0 || strlen(path) > SKIN_PATH_MAX) return skin_fail(&ctx, "Invalid KML path.");
  kml_skin_t* skin = kml_load(path);
  if (skin == nullptr) return skin_fail(&ctx, "Invalid KML definition.");
  // The record and the message are written into the caller's buffers while the skin is still
  // loaded, so it can be freed on success and failure alike.
  bool ok = validate_record(&ctx, skin, check);
  kml_free(skin);
  return ok;
}
