/*
 * Builds a synthetic firmware image in memory and, for the lifetime of a folder object, offers it
 * to the board from a fresh temporary directory. The constructor names the directory, points the
 * board at it and writes the same image under each family's file name. The destructor sets the
 * board's folder to null, not back to an earlier one, so two of these objects should not overlap.
 */
#include "core/lp_board/testsupport/panamatik_images.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "core/lp_board/panamatik.h"
#include "core/lp_board/panamatik_board.h"

std::vector<uint8_t> panamatik_synthetic_image(const std::vector<uint16_t>& program) {
  std::vector<uint8_t> image(PANAMATIK_IMAGE_BYTES, 0xFF);
  // Words are stored low byte first, so 0x1234 becomes 34 12. A short program is padded with
  // 0x3FFF, and words beyond PIC16F1_PROGRAM_WORDS are dropped.
  for (size_t i = 0; i < PIC16F1_PROGRAM_WORDS; i++) {
    uint16_t w = i < program.size() ? program[i] : 0x3FFF;
    image[2 * i] = static_cast<uint8_t>(w);
    image[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  }
  uint8_t* flash = image.data() + PANAMATIK_PROGRAM_BYTES;
  flash[2 * 128 + 7] = 34;   // key code 34 at row 1, column 3
  flash[2 * 128 + 39] = 12;  // key code 12 at row 7, column 5
  // Exactly twelve characters are copied, without a terminating NUL.
  std::memcpy(flash + 0x37D5C, " HP-00C     ", 12);
  flash[0x4000 + 2] = 0x25;
  return image;
}

panamatik_image_folder_t::panamatik_image_folder_t(const std::vector<uint16_t>& program, bool with_images) {
  static int serial = 0;
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vl_panamatik_" + std::to_string(serial++) + "_" + std::to_string(std::random_device{}()));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  folder_ = dir.string();
  panamatik_forget_images();
  panamatik_set_image_folder(folder_.c_str());
  if (!with_images) return;
  std::vector<uint8_t> image = panamatik_synthetic_image(program);
  for (int family = 0; family < PANAMATIK_FAMILIES; family++) {
    std::string path = folder_ + "/" + panamatik_image_file_name(family);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(image.data(), 1, image.size(), f);
      std::fclose(f);
    }
  }
}

panamatik_image_folder_t::~panamatik_image_folder_t() {
  panamatik_forget_images();
  panamatik_set_image_folder(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}
