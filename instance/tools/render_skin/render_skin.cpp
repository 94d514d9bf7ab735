// Test support: renders a bitmap KML skin with given display words, pressed
// keys and switch positions into a PNG file, through the same composition
// (and, with --size, the same Lanczos scaling) as the calculator window.
//
//   vl_render_skin SKIN.kml OUT.png [options]
//     --word N=VALUE     display word N (0..14), decimal or 0x hexadecimal;
//                        bits 0..16 are segments a..q, bit 17 the annunciator
//     --segments N=LETTERS  the same from segment letters a..q, '*' for the annunciator
//     --key CODE         a key held down (repeatable): the first as held with
//                        the mouse, the others in the key queue
//     --printer-key      the paper button held down
//     --switch N=P       slide switch N in position P
//     --theme dark|light the theme background behind transparent pixels
//     --size WxH         scale the frame to W x H pixels (Lanczos, white matte)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "instance/frame/frame_compose.h"
#include "instance/testsupport/calc_scene.h"
#include "render/frame/render_state.h"
#include "image/png/png_color.h"
#include "image/png/png_file.h"
#include "render/scale/scaled_image.h"
#include "skins/kml_skin.h"

namespace {

int usage(const char* why) {
  fprintf(stderr, "vl_render_skin: %s\n", why);
  fprintf(stderr,
          "usage: vl_render_skin SKIN.kml OUT.png [--word N=VALUE] [--segments N=LETTERS] [--key CODE]\n"
          "       [--printer-key] [--switch N=P] [--theme dark|light] [--size WxH]\n");
  return 2;
}

bool parse_pair(const char* text, long* a, std::string* b) {
  const char* eq = strchr(text, '=');
  if (!eq) return false;
  char* end;
  *a = strtol(text, &end, 10);
  if (end != eq) return false;
  *b = eq + 1;
  return true;
}

bool parse_number(const std::string& text, unsigned long long* value) {
  if (text.empty()) return false;
  char* end;
  *value = strtoull(text.c_str(), &end, 0);
  return *end == 0;
}

bool parse_letters(const std::string& text, unsigned long long* value) {
  *value = 0;
  for (char c : text) {
    if (c >= 'a' && c <= 'q') *value |= 1ull << (c - 'a');
    else if (c == '*') *value |= 1ull << 17;
    else return false;
  }
  return true;
}

bool write_png(const char* path, const uint32_t* pixels, int32_t width, int32_t height) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < size_t(width) * size_t(height); i++) {
    const uint32_t p = pixels[i];
    rgba[i * 4 + 0] = uint8_t(p >> 16);
    rgba[i * 4 + 1] = uint8_t(p >> 8);
    rgba[i * 4 + 2] = uint8_t(p);
    rgba[i * 4 + 3] = uint8_t(p >> 24);
  }
  return png_encode_file(path, rgba.data(), uint32_t(width), uint32_t(height), PNG_COLOR_RGBA, 8) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage("a skin and an output file are needed");
  const char* kml_path = argv[1];
  const char* out_path = argv[2];
  std::string error;
  calc_t* calc = calc_scene_open_skin(kml_path, &error);
  if (!calc) {
    fprintf(stderr, "vl_render_skin: %s: %s\n", kml_path, error.c_str());
    return 1;
  }
  calc_scene_attach_sim(calc);
  int32_t target_w = 0, target_h = 0;
  int status = 0;
  for (int i = 3; i < argc && status == 0; i++) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long n;
    std::string rest;
    unsigned long long bits;
    if ((arg == "--word" || arg == "--segments") && value) {
      i++;
      bool ok = parse_pair(value, &n, &rest) && n >= 0 && n < SIM_DISPLAY_WORDS &&
                (arg == "--word" ? parse_number(rest, &bits) : parse_letters(rest, &bits));
      if (!ok) status = usage("bad display word");
      else {
        calc->display_words[n] = bits;
        calc->display_words_synced = 0;
      }
    } else if (arg == "--key" && value) {
      i++;
      char* end;
      long code = strtol(value, &end, 0);
      if (*end) status = usage("bad key code");
      else if (calc->mouse_key == CALC_NO_KEY) calc->mouse_key = int32_t(code);
      else calc_scene_hold_key(calc, int32_t(code));
    } else if (arg == "--printer-key") {
      calc->printer_pending = 1;
    } else if (arg == "--switch" && value) {
      i++;
      if (!parse_pair(value, &n, &rest) || !parse_number(rest, &bits) || n < 0 || n >= SIM_SWITCHES || bits > 3)
        status = usage("bad switch position");
      else calc->sim->switches[n] = uint8_t(bits);
    } else if (arg == "--theme" && value) {
      i++;
      calc->render.theme_background = strcmp(value, "dark") == 0 ? 0xFF000000 : 0xFFFFFFFF;
    } else if (arg == "--size" && value) {
      i++;
      if (sscanf(value, "%dx%d", &target_w, &target_h) != 2 || target_w < 1 || target_h < 1)
        status = usage("bad size");
    } else {
      status = usage(("unknown option " + arg).c_str());
    }
  }
  if (status == 0) {
    calc->repaint = 1;
    render_compose_frame(calc);
    const kml_picture_t& base = calc->render.images.base;
    const uint32_t* out = calc->render.frame;
    int32_t w = base.width, h = base.height;
    scaled_image_t cache = {};
    if (target_w > 0) {
      const scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
      out = scaled_image_get(&cache, calc->render.frame, w, h, calc->render.frame_version, target_w, target_h, &matte);
      w = target_w;
      h = target_h;
    }
    if (!out) {
      fprintf(stderr, "vl_render_skin: the frame cannot be scaled to %dx%d\n", target_w, target_h);
      status = 1;
    } else if (!write_png(out_path, out, w, h)) {
      fprintf(stderr, "vl_render_skin: %s cannot be written\n", out_path);
      status = 1;
    } else {
      printf("%s: %dx%d\n", out_path, w, h);
    }
    scaled_image_free(&cache);
  }
  calc_scene_free(calc);
  return status;
}
