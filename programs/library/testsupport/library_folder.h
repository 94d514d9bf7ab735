// A temporary folder holding a program library for tests: the catalogue
// and its program files, with the digests the catalogue names.
#pragma once
#include <filesystem>
#include <string>

class library_folder_t {
 public:
  explicit library_folder_t(const std::string& tag);
  ~library_folder_t();
  library_folder_t(const library_folder_t&) = delete;
  library_folder_t& operator=(const library_folder_t&) = delete;

  // Writes a file below the folder (creating its folders); the path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  // Writes library.xml; its path.
  std::string write_catalogue(const std::string& xml) const { return write("library.xml", xml); }
  std::string path(const std::string& relative) const { return (dir_ / relative).string(); }
  // The folder with its trailing separator, as the library records it.
  std::string folder() const { return (dir_ / "").string(); }

 private:
  std::filesystem::path dir_;
};

// The 64 lower-case hexadecimal digits of the bytes' SHA-256 digest.
std::string library_sha256_text(const std::string& bytes);
