// Per-model preferences kept in the settings store: the emulation speed and
// the chosen skin variant.
#pragma once
#include <cstddef>

struct skin_catalog_entry_t;

extern const char model_speed_key[];
extern const char model_variant_key[];

enum { MODEL_VARIANT_NAME_MAX = 96 };

// The position 0 to 6 of the factor among 0.25, 0.5, 1, 2, 4, 8 and 0
// (Maximum), compared exactly; -1 for any other value.
int speed_index(double factor);
// A stored speed text: a decimal number using the whole text that equals
// one of the seven factors ("2.0" is 2). False for anything else.
bool speed_parse(const char* text, double* factor);
// The model's speed factor; 1 without a name or value, or for a text that
// is not one of the seven factors.
double speed_load(const char* model);
// Stores the factor's text ("0.25" to "8", "0" for Maximum); nothing for
// another factor or without a model.
bool speed_save(const char* model, double factor);

// The catalog entry saved for the model: found by its name, of the model
// itself and of kind "other" (a pac or a folder apart from the model's own
// and adaptive ones); none otherwise.
const skin_catalog_entry_t* model_variant_load(const char* model);
// Writes the name, or deletes the value for none or "".
bool model_variant_save(const char* model, const char* name);
// The name a Select skin entry is remembered by: its pac name when it comes
// from a faceplate pac, else the folder that holds its skin file (the text
// between the last '/' and the '/' or '\' before it; "" when the path has no
// '/'). At most MODEL_VARIANT_NAME_MAX - 1 characters.
void model_variant_name_of(const skin_catalog_entry_t* entry, char* out, size_t cap);
