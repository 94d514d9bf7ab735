// Synthetic Panamatik LP firmware images for tests, and a folder of them
// that the board reads its images from while the folder lives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A family image: the PIC program words, then flash bytes with a key-code
// table for model 2 and a model name.
std::vector<uint8_t> panamatik_synthetic_image(const std::vector<uint16_t>& program);

class panamatik_image_folder_t {
 public:
  // With images: one synthetic image of the program for every family.
  explicit panamatik_image_folder_t(const std::vector<uint16_t>& program, bool with_images = true);
  ~panamatik_image_folder_t();
  panamatik_image_folder_t(const panamatik_image_folder_t&) = delete;
  panamatik_image_folder_t& operator=(const panamatik_image_folder_t&) = delete;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};
