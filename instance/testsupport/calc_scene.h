// Calculator windows for tests and test tools, without a calculator
// definition: a calc_t with a skin parsed from KML text (or loaded with its
// pictures from a KML file) and a frame to compose into.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "skins/kml_images.h"

// A picture of the C heap (kml_image_set_free frees it), filled with one
// colour or copied from words.
kml_picture_t scene_picture(int32_t width, int32_t height, uint32_t fill);
kml_picture_t scene_picture(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);

class calc_scene {
 public:
  // The skin from KML text over a base picture of width x height of one
  // colour; the repaint flag is set. ok() tells whether the text parsed.
  calc_scene(const std::string& kml, int32_t width, int32_t height, uint32_t fill);
  ~calc_scene();
  calc_scene(const calc_scene&) = delete;
  calc_scene& operator=(const calc_scene&) = delete;

  bool ok() const { return calc_ && calc_->skin; }
  calc_t* calc() { return calc_; }
  const std::string& error() const { return error_; }
  uint32_t pixel(int32_t x, int32_t y) const;
  // Gives the window a fake simulator (for slide switches and held keys).
  sim_t* add_sim();
  // Puts a key into the key queue, as held by id.
  void hold_key(int32_t code);

 private:
  calc_t* calc_ = nullptr;
  std::string error_;
};

// A bitmap skin from its KML file with its pictures, laid out and with its
// display atlas, as the calculator open prepares it; none (with the reason)
// on failure. Free with calc_scene_free.
calc_t* calc_scene_open_skin(const char* kml_path, std::string* error);
void calc_scene_free(calc_t* calc);
// Gives a window a fake simulator (slide switches, held keys), once.
sim_t* calc_scene_attach_sim(calc_t* calc);
// Puts a key into the window's key queue.
void calc_scene_hold_key(calc_t* calc, int32_t code);
