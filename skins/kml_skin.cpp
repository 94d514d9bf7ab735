/*
 * Loads, frees, queries and scales the skin record. kml_load reads a file into memory and
 * kml_load_memory runs the scanner and parser over it, returning either a complete record, which
 * the caller releases with kml_free, or null. The reason for most failures is left in the optional
 * diag record, from which kml_load_failure_text later builds one sentence for the user.
 */
#include "skins/kml_skin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/diagnostics.h"
#include "core/util/file_read.h"
#include "core/util/strings.h"
#include "skins/kml_parser.h"
#include "skins/kml_scanner.h"

// Works without recursion, so deeply nested commands do not use up the call stack. For a node A
// with then list B, else list C and successor D, the chain becomes B, C, D before A is freed.
void kml_command_list_free(kml_command_t* list) {
  while (list != nullptr) {
    kml_command_t* node = list;
    list = node->next;
    // Put the nested lists in front of the rest of the chain.
    kml_command_t* nested[2] = {node->then_list, node->else_list};
    // The else list goes in first so that the then list ends up in front of it.
    for (int i = 1; i >= 0; i--) {
      kml_command_t* head = nested[i];
      if (head == nullptr) continue;
      kml_command_t* tail = head;
      while (tail->next != nullptr) tail = tail->next;
      tail->next = list;
      list = head;
    }
    free(node);
  }
}

void kml_free(kml_skin_t* skin) {
  if (skin == nullptr) return;
  char* texts[] = {skin->title,   skin->label,          skin->author,         skin->model,
                   skin->image,   skin->image_credit,   skin->overlay_default_image,
                   skin->face,    skin->second_face,    skin->hardware,       skin->rom,
                   skin->segments_image, skin->annunciator_image};
  // free accepts null, so slots that were not set need no test. This also holds for a record left
  // half filled by a failed parse, since it started out zeroed.
  for (char* text : texts) free(text);
  for (kml_color_t* color : skin->colors) free(color);
  for (kml_color_t* color : skin->display_colors) free(color);
  for (kml_segment_t* segment : skin->segments) free(segment);
  for (kml_annunciator_t* a : skin->annunciators) free(a);
  for (kml_switch_t* sw : skin->switches) {
    if (sw == nullptr) continue;
    for (kml_switch_position_t* position : sw->positions) {
      if (position == nullptr) continue;
      free(position->image);
      kml_command_list_free(position->command_lists[0]);
      kml_command_list_free(position->command_lists[1]);
      free(position);
    }
    free(sw);
  }
  for (int i = 0; i < skin->button_count; i++) {
    kml_button_t* button = skin->buttons[i];
    free(button->image);
    kml_command_list_free(button->onup);
    kml_command_list_free(button->ondown);
    free(button);
  }
  kml_scancode_t* binding = skin->scancodes_head;
  while (binding != nullptr) {
    kml_scancode_t* next = binding->next;
    kml_command_list_free(binding->commands);
    free(binding);
    binding = next;
  }
  free(skin);
}

kml_skin_t* kml_load_memory(const char* data, size_t size, kml_diag_t* diag) {
  if (size > KML_MAX_FILE_SIZE) return nullptr;
  kml_skin_t* skin = static_cast<kml_skin_t*>(alloc_zeroed(sizeof(kml_skin_t)));
  kml_scanner_t scanner;
  if (!kml_scanner_init(&scanner, data, size, diag)) {
    free(skin);
    if (diag != nullptr) diag->result = KML_PARSE_NO_MEMORY;
    return nullptr;
  }
  int result = kml_parse(&scanner, skin);
  int errors = scanner.error_count;
  kml_scanner_destroy(&scanner);
  if (diag != nullptr) diag->result = result;
  // Both tests are needed. A scanner error after a complete section looks like the end of the text
  // to kml_parse, and "outin" is reported without stopping it, so the result can be KML_PARSE_OK
  // while errors were counted.
  if (result != KML_PARSE_OK || errors != 0) {
    kml_free(skin);
    return nullptr;
  }
  // Scaled segments without an image of their own use the main image. The name is duplicated
  // because kml_free frees both fields.
  if (skin->scaled_segments && skin->segments_image == nullptr && skin->image != nullptr)
    skin->segments_image = new_string(skin->image);
  return skin;
}

kml_skin_t* kml_load(const char* path, kml_diag_t* diag) {
  char* data = nullptr;
  size_t size = 0;
  file_read_status_t status = file_read_all(path, KML_MAX_FILE_SIZE, &data, &size);
  if (diag != nullptr) diag->file_status = status;
  if (status != FILE_READ_OK) return nullptr;
  kml_skin_t* skin = kml_load_memory(data, size, diag);
  // The scanner worked on its own copy and strings were allocated anew, so the record does not
  // point into this buffer.
  free(data);
  return skin;
}

// With room for at least one byte, out is a terminated string on return, and it stays empty when
// diag holds no failure. The file status is tested first, since parse results mean nothing if the
// file was not read.
void kml_load_failure_text(const char* path, const kml_diag_t* diag, char* out, size_t cap) {
  if (cap == 0) return;
  out[0] = 0;
  if (path == nullptr || diag == nullptr) return;
  switch (diag->file_status) {
    case FILE_READ_OK:
      break;
    case FILE_READ_CANNOT_OPEN:
      snprintf(out, cap, "%s: the skin file is missing or cannot be opened.", path);
      return;
    case FILE_READ_TOO_LARGE:
      snprintf(out, cap, "%s: the skin file is larger than %d bytes.", path, KML_MAX_FILE_SIZE);
      return;
    default:
      snprintf(out, cap, "%s: the skin file could not be read.", path);
      return;
  }
  if (diag->error_count > 0) {
    snprintf(out, cap, "%s, line %d: %s.", path, diag->first_line, diag->first_message);
  } else if (diag->result == KML_PARSE_NO_MEMORY) {
    snprintf(out, cap, "%s: there is not enough memory to read the skin.", path);
  } else if (diag->result == KML_PARSE_EXHAUSTED) {
    snprintf(out, cap, "%s: the skin nests too deeply to be read.", path);
  } else if (diag->result != KML_PARSE_OK) {
    snprintf(out, cap, "%s: the file is not a KML skin.", path);
  }
}

// The parser accepts repeated scancodes; the button defined first wins.
int kml_button_index(const kml_skin_t* skin, int32_t scancode) {
  for (int i = 0; i < skin->button_count; i++)
    if (skin->buttons[i]->scancode == scancode) return i;
  return -1;
}

// The picture must cover the given size on both sides and exceed it on at least one. For a size of
// 100 by 200, a picture of 100 by 220 gives true, while 100 by 200 and 90 by 300 give false.
bool kml_background_crop_needed(const kml_skin_t* skin, int32_t picture_width, int32_t picture_height) {
  const kml_given_size_t& size = skin->background_size;
  if (skin->hardware == nullptr || !size.given || size.w <= 0 || size.h <= 0) return false;
  // An offset that was not given is 0 0 in the zeroed record, so it passes like an explicit one.
  if (skin->background_offset.x != 0 || skin->background_offset.y != 0) return false;
  if (picture_width < size.w || picture_height < size.h) return false;
  return picture_width > size.w || picture_height > size.h;
}

bool kml_has_segment_offsets(const kml_skin_t* skin) {
  for (const kml_segment_t* segment : skin->segments)
    if (segment != nullptr && (segment->kind == KML_SEGMENT_LINE || segment->kind == KML_SEGMENT_RECT)) return true;
  return false;
}

namespace {

void scale_point(kml_point_t* p, int32_t f) {
  p->x *= f;
  p->y *= f;
}

void scale_size(kml_size_t* s, int32_t f) {
  s->w *= f;
  s->h *= f;
}

}  // namespace

// Multiplies in place, so a second call scales again: factor 2 twice gives 4. The products must
// fit in int32_t.
void kml_scale_geometry(kml_skin_t* skin, int32_t factor) {
  skin->background_offset.x *= factor;
  skin->background_offset.y *= factor;
  skin->background_size.w *= factor;
  skin->background_size.h *= factor;
  skin->paper.x *= factor;
  skin->paper.y *= factor;
  skin->paper.w *= factor;
  skin->paper.h *= factor;
  scale_size(&skin->display_size, factor);
  scale_point(&skin->display_offset, factor);
  scale_size(&skin->digit_size, factor);
  scale_point(&skin->digit_offset, factor);
  for (kml_annunciator_t* a : skin->annunciators) {
    if (a == nullptr) continue;
    scale_size(&a->size, factor);
    scale_point(&a->offset, factor);
  }
  for (kml_switch_t* sw : skin->switches) {
    if (sw == nullptr) continue;
    scale_size(&sw->size, factor);
    scale_point(&sw->offset, factor);
  }
  for (int i = 0; i < skin->button_count; i++) {
    kml_button_t* b = skin->buttons[i];
    scale_size(&b->size, factor);
    scale_point(&b->offset, factor);
    scale_point(&b->down, factor);
  }
}
