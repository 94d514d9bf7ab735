// The two board families' firmware images: read once from their files beside
// the definitions, checked for size, expanded into the family flash.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/lp_board/panamatik_board.h"
#include "core/util/file_read.h"
#include "core/util/sha256.h"

namespace {

// Loads a family's firmware on first request and hands the same record to later callers. The load
// splits the image into program words and serial flash contents, fingerprints the raw bytes, and
// builds a reset microcontroller as the comparison state. The table owns the records until the
// images are dropped, so callers hold borrowed pointers.
panamatik_family_t* families[PANAMATIK_FAMILIES];
std::string image_folder;

const char* const image_names[PANAMATIK_FAMILIES] = {"panamatik_woodstock.img", "panamatik_spice.img"};

// 64-bit FNV-1a with this program's own starting value.
const uint64_t generation_basis = 0x56414E5452454C2Bull;
const uint64_t fnv_prime = 0x100000001B3ull;

// Hashing the whole image makes the generation depend on content alone: the same file gives the
// same number in every run.
uint64_t fnv1a(uint64_t hash, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * fnv_prime;
  return hash;
}

std::string folder_of(const char* path) {
  if (!path) return ".";
  std::string p = path;
  size_t slash = p.find_last_of("/\\");
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

const char* panamatik_image_file_name(int family) {
  return family >= 0 && family < PANAMATIK_FAMILIES ? image_names[family] : "";
}

panamatik_family_t* panamatik_loaded_family(int family) {
  return family >= 0 && family < PANAMATIK_FAMILIES ? families[family] : nullptr;
}

// Affects later loads only; a family already in the table keeps its images until they are
// forgotten.
void panamatik_set_image_folder(const char* folder) { image_folder = folder ? folder : ""; }

// Every record pointer handed out earlier becomes invalid here, and the clock registers saved in
// the record go with it.
void panamatik_forget_images() {
  for (panamatik_family_t*& f : families) {
    if (!f) continue;
    std::free(f->flash);
    delete f->pristine;
    delete f;
    f = nullptr;
  }
}

panamatik_family_t* panamatik_family(int family, const char* definition_path, char* error, int error_size) {
  if (family < 0 || family >= PANAMATIK_FAMILIES) return nullptr;
  // A failed load leaves the table entry null, so the next call tries the file again.
  if (families[family]) return families[family];
  std::string folder = image_folder.empty() ? folder_of(definition_path) : image_folder;
  std::string path = folder + "/" + image_names[family];
  char* data = nullptr;
  size_t size = 0;
  file_read_status_t status = file_read_all(path.c_str(), PANAMATIK_IMAGE_BYTES, &data, &size);
  if (status != FILE_READ_OK || size != PANAMATIK_IMAGE_BYTES) {
    if (status == FILE_READ_CANNOT_OPEN)
      std::snprintf(error, static_cast<size_t>(error_size), "the board firmware %s is missing", path.c_str());
    else
      std::snprintf(error, static_cast<size_t>(error_size), "the board firmware %s is not %d bytes long", path.c_str(),
                    PANAMATIK_IMAGE_BYTES);
    std::free(data);
    return nullptr;
  }
  auto* f = new panamatik_family_t{};
  f->flash = static_cast<uint8_t*>(std::malloc(PANAMATIK_FLASH_BYTES));
  if (!f->flash) {
    std::free(data);
    delete f;
    std::snprintf(error, static_cast<size_t>(error_size), "out of memory");
    return nullptr;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
  // Words are stored low byte first and hold 14 bits: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF
  // gives 0x3FFF.
  for (int i = 0; i < PIC16F1_PROGRAM_WORDS; i++)
    f->program[i] = static_cast<uint16_t>((bytes[2 * i] | (bytes[2 * i + 1] << 8)) & 0x3FFF);
  // The image ends at 0x70000, so the fill must come first to leave 0x70001 to 0x7FFFF reading as
  // erased.
  std::memset(f->flash, 0xFF, PANAMATIK_FLASH_BYTES);
  std::memcpy(f->flash, bytes + PANAMATIK_PROGRAM_BYTES, PANAMATIK_FLASH_IMAGE_BYTES);
  f->generation = fnv1a(generation_basis, bytes, PANAMATIK_IMAGE_BYTES);
  uint8_t digest[32];
  sha256_digest(digest, bytes, PANAMATIK_IMAGE_BYTES);
  sha256_hex(digest, f->sha256);
  std::snprintf(f->path, sizeof f->path, "%s", path.c_str());
  std::free(data);
  f->pristine = new pic16f1_t;
  pic16f1_build(f->pristine, nullptr);
  std::memcpy(f->pristine->program, f->program, sizeof f->program);
  f->loaded = true;
  // Entered last, so the table never holds a half-built record.
  families[family] = f;
  return f;
}
