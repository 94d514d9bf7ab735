// Card collections: a folder of card files with a manifest.xml describing
// every card, and the process-wide card library of the collections in the
// cards folder beside the executable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/cards/card_image.h"
#include "peripherals/cards/card_info.h"

struct _xmlDoc;

enum {
  CARD_COLLECTION_CARDS_MAX = 512,
  CARD_LIBRARY_COLLECTIONS_MAX = 128,
  CARD_LIBRARY_CARDS_MAX = 8192,
  CARD_LIBRARY_FOLDERS_MAX = 4096,
  CARD_LIBRARY_MESSAGE_MAX = 1024,
  CARD_MANIFEST_MAX = 0x100000,
  CARD_PATH_MAX = 4096,
  CARD_PAC_LABEL_MAX = 169
};

enum card_kind_t { CARD_KIND_HP65 = 0, CARD_KIND_HP67 = 1 };

struct card_library_entry_t {
  int kind;  // card_kind_t
  char pac[32];
  char pac_name[160];
  char id[24];
  char name[32];
  char title[80];
  char file[256];
  char provenance[256];
  unsigned steps;
  bool start_resume;
  bool angle_rad;
  char labels[CARD_LABELS][40];
  char first_track[24];
};

struct card_collection_t {
  _xmlDoc* tree;  // the parsed manifest
  char prefix[CARD_PATH_MAX];  // the manifest's folder with its separator
  int count;
  card_library_entry_t* cards;
};

// None when the file breaks any rule of the manifest.
card_collection_t* card_collection_load(const char* manifest_path);
card_collection_t* card_collection_load_memory(const char* data, size_t len, const char* manifest_path);
void card_collection_free(card_collection_t* collection);
const card_library_entry_t* card_collection_entry(const card_collection_t* collection, int index);
// The root's media="user": the collection is the user's own.
bool card_collection_is_user(const card_collection_t* collection);
// The name of the first pac element with that id (at most 159 bytes), empty when none.
void card_pac_name(_xmlDoc* tree, const char* pac, char dest[160]);
// The folder prefix and the card's file name; false when the name holds a
// separator or is empty, the path does not fit, or the file cannot be read.
bool card_entry_path(const card_collection_t* collection, int index, char* dest, size_t cap);

// --- names and order ---
// The card's name, else its id.
const char* card_display_name(const card_library_entry_t* card);
int natural_compare(const char* a, const char* b);
// The Pac column text for the model (none: no model); false hides the card.
bool card_entry_pac_label(const card_library_entry_t* card, const char* model, char* dest, size_t cap);
int card_entry_compare(const card_library_entry_t* a, const card_library_entry_t* b, const char* model);
// The card of the same kind and pac with that display name, or -1.
int card_collection_find(const card_collection_t* collection, const card_library_entry_t* card, const char* name);
// The other card of a numbered pair ("-1" and "-2" ...), or -1; side out 1 or 2.
int card_side_partner(const card_collection_t* collection, int index, int* side);
size_t card_name_stem_length(const char* name);
// The card holding side 1 or 2 of the same HP-67/97 program, read as a program track.
bool card_find_program_side(const card_collection_t* collection, int index, int side, card_image_t* track);
size_t card_program_stem(const char* pac, const char* name, int kind);
bool card_same_program(const card_info_t* slot_card, const card_library_entry_t* card);
int digest_compare(const char* a, const char* b);

// --- the card library of the process ---
// Fills the library once from <program_folder>/cards and models.json.
void card_library_discover(const char* program_folder);
int card_library_count();
card_collection_t* card_library_collection(int index);
bool card_library_listed(int index);
const char* card_library_path(int index);
// "Not loaded from the cards folder: ..." or empty.
const char* card_library_message();
