// The branch of skin validation for skins built from faces: the face (and
// its paired face) must load, describe the same calculator, lay out at its
// design size and fit the decoded-image budget.
#include <algorithm>
#include <cstdio>

#include "skins/face/face.h"
#include "skins/face/face_layout.h"
#include "skins/face_services.h"
#include "skins/kml_skin.h"
#include "skins/skin_validate.h"

namespace {

struct owned_face {
  face_t* face = nullptr;
  ~owned_face() { face_destroy(face); }
};

// The decoded bytes a face skin will hold, from its layout at design size;
// false when it cannot be laid out.
bool face_estimate(const face_t* face, uint64_t* bytes) {
  face_layout_t layout{};
  if (!face_layout(face, face_content_width(face), face_content_height(face), &layout)) return false;
  auto area = [](int64_t w, int64_t h) { return uint64_t(std::max<int64_t>(w, 0) * std::max<int64_t>(h, 0)); };
  *bytes = 85 * area(layout.digit_cell.w, layout.digit_cell.h) + 4 * area(layout.display.w, layout.display.h) +
           8 * area(layout.width, layout.height);
  face_drop_layout_data(&layout);
  return true;
}

}  // namespace

bool skin_validate_face(skin_validate_ctx_t* ctx, const kml_skin_t* skin, skin_check_t* check) {
  char error[FACE_ERROR_MAX];
  owned_face first, second;
  first.face = face_load_beside(ctx->kml_path, skin->face, error, sizeof error);
  if (first.face == nullptr) return skin_fail(ctx, "%s", error);
  if (skin->image != nullptr || skin->button_count > 0 || skin->digit_count > 0 || skin->paper.given)
    return skin_fail(ctx, "A face skin must not also declare images, buttons, a display or paper.");
  if (skin->second_face != nullptr) {
    second.face = face_load_beside(ctx->kml_path, skin->second_face, error, sizeof error);
    if (second.face == nullptr) return skin_fail(ctx, "%s", error);
    if (!face_pair_check(first.face, second.face, error, sizeof error)) return skin_fail(ctx, "%s", error);
  }
  uint64_t estimate = 0;
  for (const face_t* face : {first.face, second.face}) {
    if (face == nullptr) continue;
    uint64_t bytes = 0;
    if (!face_estimate(face, &bytes)) return skin_fail(ctx, "The face cannot be laid out at its design size.");
    estimate = std::max(estimate, bytes);
  }
  if (!skin_budget_add(ctx, estimate)) return false;
  if (check != nullptr) {
    snprintf(check->model, sizeof check->model, "%s", skin->model);
    check->decoded_bytes = ctx->total;
    check->face_skin = true;
    check->paired_faces = skin->second_face != nullptr;
    check->width = face_content_width(first.face);
    check->height = face_content_height(first.face);
    check->orientation = first.face->width < first.face->height ? 2 : 1;
  }
  return true;
}
