/*
 * Gives each test its own folder under the system's temporary directory, named from the tag, the
 * process id and a counter so that parallel runs do not meet, and deletes it with the object.
 */
#include "programs/library/testsupport/library_folder.h"

#include <unistd.h>

#include <fstream>

#include "core/util/sha256.h"

library_folder_t::library_folder_t(const std::string& tag) {
  static int serial = 0;
  dir_ = std::filesystem::temp_directory_path() /
         ("vl-library-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(dir_);
}

library_folder_t::~library_folder_t() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string library_folder_t::write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path p = dir_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return p.string();
}

std::string library_sha256_text(const std::string& bytes) {
  uint8_t digest[32];
  char text[65];
  sha256_digest(digest, bytes.data(), bytes.size());
  sha256_hex(digest, text);
  return text;
}
