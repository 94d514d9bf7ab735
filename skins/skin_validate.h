// Checking a KML skin and everything it names before it is offered or
// opened: commands, model id, display geometry and the pictures, within a
// budget of 64 MiB of decoded image data.
#pragma once
#include <cstddef>
#include <cstdint>

struct kml_skin_t;
struct kml_command_t;

enum { SKIN_MODEL_MAX = 64, SKIN_PATH_MAX = 4000 };
constexpr uint64_t SKIN_IMAGE_BUDGET = 67108864;  // 64 MiB

struct skin_check_t {
  char model[SKIN_MODEL_MAX];
  uint64_t decoded_bytes;
  bool face_skin;
  bool paired_faces;
  int32_t orientation;  // 1 landscape, 2 portrait
  int32_t width, height;
};

// True when the skin at path can be used; otherwise false with one sentence
// in text (when given and size is not 0). check may be none.
bool skin_validate(const char* path, skin_check_t* check, char* text, size_t size);

// The running state of one validation.
struct skin_validate_ctx_t {
  const char* kml_path;
  uint64_t total;  // decoded bytes so far
  int32_t width, height;  // of the last picture checked
  char* text;
  size_t size;
};

// Each step writes its sentence into the context's text and returns false
// on failure.
bool skin_fail(skin_validate_ctx_t* ctx, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
bool skin_budget_add(skin_validate_ctx_t* ctx, uint64_t bytes);
bool skin_check_image(skin_validate_ctx_t* ctx, const char* name, uint64_t* pixels);
bool skin_check_commands(skin_validate_ctx_t* ctx, const kml_command_t* list, int32_t scancode);
// The branch for skins built from faces.
bool skin_validate_face(skin_validate_ctx_t* ctx, const kml_skin_t* skin, skin_check_t* check);
