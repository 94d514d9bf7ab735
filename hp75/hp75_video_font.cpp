// The Large Screen fonts and the one the process shows.
#include <cstring>

#include "hp75/hp75_options.h"
#include "hp75/hp75_video.h"

namespace {

// The position is the font index: video_font_is_outline and the starting font 3 (JetBrains Mono)
// depend on this order.
const char* const font_names[VIDEO_FONTS] = {"Spleen 8x16",    "Terminal 8x16",         "Inconsolata",
                                             "JetBrains Mono", "Vantrel Terminal Code", "HP-75 LCD"};
int32_t current_font = 3;

}  // namespace

const int32_t hp75_screen_sizes[HP75_SCREEN_SIZES][2] = {{40, 25}, {80, 25}, {80, 43}, {80, 50}, {80, 60}};

// The match is exact and case-sensitive; null or an unknown name gives -1.
int video_font_index(const char* name) {
  if (!name) return -1;
  for (int k = 0; k < VIDEO_FONTS; k++)
    if (strcmp(name, font_names[k]) == 0) return k;
  return -1;
}

const char* video_font_name(int index) { return index >= 0 && index < VIDEO_FONTS ? font_names[index] : nullptr; }

// Covers Inconsolata, JetBrains Mono and Vantrel Terminal Code.
bool video_font_is_outline(int32_t index) { return index >= 2 && index <= 4; }

int32_t video_font() { return current_font; }

// A refused index leaves the current font in place.
bool video_font_select(int32_t index) {
  if (index < 0 || index >= VIDEO_FONTS) return false;
  current_font = index;
  return true;
}
