// Small faces and face skins written into a scratch folder, with the
// program's regular font beside them, for the tests of skins built from
// faces.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "instance/calc.h"
#include "instance/face_skin/face_install.h"
#include "render/face/face_raster.h"
#include "skins/kml_skin.h"

struct face_tree_t {
  std::filesystem::path root;  // made empty, with the font f.ttf
  face_tree_t() {
    namespace fs = std::filesystem;
    const int seed = ::testing::UnitTest::GetInstance()->random_seed();
    root = fs::temp_directory_path() / ("vl-face-skin-" + std::to_string(seed));
    fs::remove_all(root);
    fs::create_directories(root);
    const char* source = std::getenv("VL_SOURCE_DIR");
    fs::copy_file(fs::path(source ? source : ".") / "render" / "fonts" / "vantrel_heros_regular.ttf", root / "f.ttf");
    face_raster_install();
  }
  ~face_tree_t() { std::filesystem::remove_all(root); }
  // A face skin in the folder: the KML naming face "t.face" (and "u.face"
  // when `second` is given), the faces and the font; the KML's path.
  std::string face_skin(const std::string& folder, const std::string& model, const std::string& first,
                        const std::string& second = "") {
    std::filesystem::create_directories(root / folder);
    std::filesystem::copy_file(root / "f.ttf", root / folder / "f.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    write(folder + "/t.face", first);
    std::string kml = "global model \"" + model + "\" face \"t.face\"";
    if (!second.empty()) {
      write(folder + "/u.face", second);
      kml += " face \"u.face\"";
    }
    return write(folder + "/" + model + ".kml", kml + " end\n");
  }
  // Writes the file (its folders made); its path.
  std::string write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << text;
    return (root / name).string();
  }
};

// A face of width x height (400 x 300 unless given) with a display 20
// pixels narrower than the face and 80 high at (10, 10), `digits` cells of
// 30 x 50, segments a and g, `annunciators` labels "f", "g", "C", ... and
// keys of the codes.
inline std::string face_text(int digits, int annunciators, int key_a = 1, int key_b = 2, int width = 400,
                             int height = 300) {
  static const char* const labels[] = {"f", "g", "C", "PRGM", "G", "RAD", "USER", "*", "D.MY", "BEGIN",
                                       "x", "y", "z"};
  std::string t = "face 1\nsize " + std::to_string(width) + " " + std::to_string(height) +
                  "\nfont regular \"f.ttf\"\ndisplay 10 10 " + std::to_string(width - 20) + " 80 #000000 #ffffff\n";
  t += "digits " + std::to_string(digits) + " 20 20 30 50\n";
  t += "segment a 4 2 26 2 26 6 4 6\nsegment g 4 23 26 23 26 27 4 27\n";
  for (int i = 0; i < annunciators; i++)
    t += "annunciator " + std::to_string(i) + " " + std::to_string(20 + 28 * i) + " 72 24 14 10 \"" + labels[i] +
         "\"\n";
  t += "key " + std::to_string(key_a) + " 10 120 60 40 cover 6 116 68 48\n";
  t += "key " + std::to_string(key_b) + " 100 120 60 40 cover 96 116 68 48\n";
  t += "rect 10 120 60 40 fill #404040\n";
  return t;
}

inline std::string kml_text(const char* model, bool dm) {
  return std::string("global model \"") + model + "\" face \"t.face\"" + (dm ? " dmstyle" : "") + " end\n";
}

struct skin_calc_t {
  calc_t* calc = calc_alloc();
  explicit skin_calc_t(const std::string& kml) { calc->skin = kml_load(kml.c_str()); }
  ~skin_calc_t() { calc_free(calc); }
};

// Portrait 300 x 400 (t.face) and landscape 400 x 300 (u.face), keys 1 and 2.
struct pair_calc_t {
  face_tree_t tree;
  std::string kml = tree.face_skin("x", "x", face_text(2, 0, 1, 2, 300, 400), face_text(2, 0, 1, 2, 400, 300));
  skin_calc_t c{kml};
  calc_t* calc = c.calc;
  pair_calc_t() { EXPECT_TRUE(face_install_from_kml(calc, kml.c_str())); }
};
