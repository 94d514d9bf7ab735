// The audited HP-41 translations of the HP-65 cards that come with the
// program, and the digest of the card reader module they are valid for.
#pragma once

struct hp41_audited_translation_t {
  const char* key;  // SHA-256 of the card file, 64 lower-case hex digits
  int status;       // 1 a translation is stored, 0 the card cannot be translated
  int level;        // 0 not tested, 1 examples tried so far, 2 the manual's examples
  const char* file;
  const char* translation;  // HP-41 user code, two hex digits per byte
  const char* message;      // why it cannot be translated (status 0)
};

// The row of a card file's digest, none when the card is not audited.
const hp41_audited_translation_t* hp41_audited_find(const char* key);
// The SHA-256 of the 82104A module file that ships with the program, empty
// while no such file ships (then no plugged reader matches it).
const char* hp41_shipped_reader_digest();
