/*
 * Composes the window's picture in layers: base picture, paper, display background, dot matrix or
 * machine display, digits with annunciators, switches, pressed keys and finally the theme. Later
 * layers draw over earlier ones, so their order matters. The repaint flag asks for a full
 * composition, while a change of the paper alone is painted onto the existing frame. Painters
 * report whether they finished, and the frame's content version is set from that.
 */
#include "instance/frame/frame_compose.h"

#include <cstring>

#include "instance/machine_services.h"
#include "instance/calc.h"
#include "instance/frame/frame_compose_steps.h"
#include "peripherals/printer/paper_face.h"
#include "instance/frame/dm_update.h"
#include "render/dm/dm_display.h"
#include "render/frame/frame_paint.h"
#include "render/frame/render_state.h"
#include "render/pixel_blend.h"
#include "render/scale/scaled_image.h"
#include "render/segments/segment_atlas.h"
#include "skins/kml_skin.h"

namespace {

// The painters of the machines' own displays, by their tables' display kind
// (none for the skin's alone); false when one could not finish.
typedef bool (*machine_display_painter_fn)(calc_t* calc, uint32_t background, uint32_t foreground);
// The index is the display kind, so the entries follow the enum's order. A kind added without an
// entry here would get a null pointer, and render_compose_frame would call it.
const machine_display_painter_fn machine_display_painters[MACHINE_DISPLAYS] = {
    nullptr,             // MACHINE_DISPLAY_SKIN
    frame_compose_hp75,  // MACHINE_DISPLAY_HP75
};

frame_paper_painter_fn paper_painter = paper_render_in_face;

uint32_t skin_color(const kml_color_t* color, uint32_t fallback) {
  return color ? argb_from_rgb(color->red, color->green, color->blue) : fallback;
}

// Digits, then their annunciators, for the digits the skin shows.
void compose_digits(calc_t* calc, uint32_t foreground) {
  render_state_t* r = &calc->render;
  const kml_skin_t* skin = calc->skin;
  const int32_t width = r->images.base.width, height = r->images.base.height;
  const kml_picture_t& annunciators = r->images.annunciators;
  // Both limits are needed: the skin may show fewer digits than there are display words, or ask
  // for more.
  for (int32_t i = 0; i < SIM_DISPLAY_WORDS && i < skin->digit_count; i++) {
    const uint64_t word = calc->display_words[i];
    // In a dot-matrix skin the digits are already in the dot picture, so only the annunciators are
    // drawn here.
    if (!skin->dm_style) {
      const int32_t dx = frame_digit_offset(i, skin->digit_count, skin->digit_span, skin->digit_pitch,
                                            skin->digit_size.w);
      uint32_t mask = uint32_t(word);
      // Bit 6 of the first digit moves to the skin's sign segment, which counts from 1: with
      // sign_segment 9, a mask of 0x41 becomes 0x101. Values outside 1 to KML_SEGMENTS leave the
      // mask alone.
      if (i == 0 && skin->sign_segment >= 1 && skin->sign_segment <= KML_SEGMENTS && (mask & (1u << 6)))
        mask = (mask & ~(1u << 6)) | 1u << (skin->sign_segment - 1);
      segment_atlas_draw(r->atlas, mask, r->frame, width, height,
                         skin->display_offset.x + skin->digit_offset.x + dx,
                         skin->display_offset.y + skin->digit_offset.y, foreground);
    }
    const kml_annunciator_t* a = i < KML_ANNUNCIATORS ? skin->annunciators[i] : nullptr;
    // Bit 17 of digit word i switches annunciator i, independently of the segments: a word of
    // 0x20000 shows the annunciator alone.
    if (a && (word >> 17 & 1))
      frame_draw_annunciator(r->frame, width, height, annunciators.pixels, annunciators.width, annunciators.height,
                             a->offset.x, a->offset.y, a->size.w, a->size.h, skin->display_offset.x,
                             skin->display_offset.y, foreground, r->face == nullptr);
  }
}

void compose_switches(calc_t* calc) {
  render_state_t* r = &calc->render;
  const kml_skin_t* skin = calc->skin;
  if (!calc->sim) return;
  for (int s = 0; s < KML_SWITCHES; s++) {
    const kml_switch_t* sw = skin->switches[s];
    uint8_t position = 0;
    // The position comes from the simulator, so it is checked before it indexes the picture table;
    // past the last one it would pick a picture of the next switch.
    if (!sw || !sim_get_switch(calc->sim, s, &position) || position >= KML_SWITCH_POSITIONS) continue;
    // The pictures lie in one flat array, KML_SWITCH_POSITIONS per switch, so position 0 of switch
    // 1 comes right after the last position of switch 0.
    const kml_picture_t& image = r->images.switch_positions[s * KML_SWITCH_POSITIONS + position];
    frame_draw_switch(r->frame, r->images.base.width, r->images.base.height, image.pixels, image.width, image.height,
                      r->switch_offset_x[s] + sw->offset.x, r->switch_offset_y[s] + sw->offset.y);
  }
}

// The frame is done: a fresh content version, or 0 and another composition
// at the next paint when a painter could not finish.
void frame_done(calc_t* calc, bool whole) {
  calc->render.frame_version = whole ? picture_version_new() : 0;
  if (!whole) calc->repaint = 1;
}

}  // namespace

frame_paper_painter_fn render_set_paper_painter(frame_paper_painter_fn painter) {
  frame_paper_painter_fn previous = paper_painter;
  // The stored painter is never null, so the composition calls it without a check.
  paper_painter = painter ? painter : paper_render_in_face;
  return previous;
}

uint32_t render_display_background(const calc_t* calc) {
  return skin_color(calc && calc->skin ? calc->skin->display_colors[0] : nullptr, 0xFFA5AF91);
}

uint32_t render_display_foreground(const calc_t* calc) {
  return skin_color(calc && calc->skin ? calc->skin->display_colors[2] : nullptr, 0xFF000000);
}

bool render_compose_frame(calc_t* calc) {
  if (!calc || !calc->skin) return false;
  render_state_t* r = &calc->render;
  kml_skin_t* skin = calc->skin;
  // This comes before the repaint test because a changed dot picture sets the repaint flag.
  if (skin->dm_style && r->dm) dm_update(calc);
  const kml_picture_t& base = r->images.base;
  if (!r->frame || !base.pixels) return false;
  // A paper that needs a full repaint raises the window's flag, since its surroundings have to be
  // restored from the base picture too.
  if (calc->paper.repaint) {
    calc->paper.repaint = 0;
    calc->repaint = 1;
  }
  if (!calc->repaint) {
    if (!calc->paper.redraw) return false;
    frame_done(calc, paper_painter(&calc->paper, skin, r, &calc->faces.paper));
    return true;
  }
  // The flag is cleared before painting, so that frame_done can set it again for an unfinished
  // frame without losing that request.
  calc->repaint = 0;
  // The copy wipes the previous composition. It takes 4 bytes per pixel and needs a frame as large
  // as the base picture.
  memcpy(r->frame, base.pixels, size_t(base.width) * size_t(base.height) * 4);
  bool whole = paper_painter(&calc->paper, skin, r, &calc->faces.paper);

  const uint32_t background = render_display_background(calc);
  const uint32_t foreground = render_display_foreground(calc);
  if (!skin->display_transparent)
    frame_fill_rect(r->frame, base.width, base.height, skin->display_offset.x, skin->display_offset.y,
                    skin->display_size.w, skin->display_size.h, background);
  // The &= form runs each painter even after an earlier one failed, so an unfinished frame still
  // shows as much as possible.
  if (skin->dm_style)
    whole &= dm_paint(r->dm, r->frame, base.width, base.height, r->digits.x, r->digits.y, r->digits.w, r->digits.h,
                      background, foreground);
  const machine_display_t display = calc_machine(calc)->display;
  if (display > MACHINE_DISPLAY_SKIN && display < MACHINE_DISPLAYS)
    whole &= machine_display_painters[display](calc, background, foreground);
  compose_digits(calc, foreground);
  compose_switches(calc);
  frame_compose_pressed_keys(calc);
  // The theme works on the finished pixels, so it follows all the layers.
  frame_apply_theme(r->frame, int64_t(base.width) * base.height, r->theme_background);
  frame_done(calc, whole);
  return true;
}
