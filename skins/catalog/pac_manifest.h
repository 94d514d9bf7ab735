// The manifest of a faceplate pac, as read from its "manifest.xml".
#pragma once

enum { PAC_MANIFEST_FACES = 64, PAC_MANIFEST_VARIANTS = 32, PAC_ID_MAX = 25 };

struct pac_manifest_face_t {
  char model[PAC_ID_MAX];
  int variant_count;
  char variants[PAC_MANIFEST_VARIANTS][PAC_ID_MAX];
};

struct pac_manifest_t {
  char id[PAC_ID_MAX];
  char title[64];
  int face_count;
  pac_manifest_face_t faces[PAC_MANIFEST_FACES];
};

// 1..24 characters of a-z and 0-9.
bool pac_id_valid(const char* s);
// Reads the manifest: false when the file cannot be read or parsed, has a
// document type declaration, or its root is not a "faceplate-pac" of version
// "1" with a valid id. Faces and variants with invalid names are left out.
bool pac_manifest_read(const char* path, pac_manifest_t* out);
