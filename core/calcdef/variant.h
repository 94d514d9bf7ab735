// Firmware variants: sibling definition files of one model family (such as
// "12c" and "12c-improved", or a model and its Panamatik LP firmware "-lp")
// kept in the same folder. A variant is available when its file exists.
//
// These functions work from the path of the running definition; the
// calculator window's variant commands (variant_family (calc) and the rest)
// pass its definition path to them, and rebuild the simulator from the path
// that variant_select_path gives.
#pragma once
#include <cstddef>

enum { VARIANT_FAMILIES = 20, VARIANTS_PER_FAMILY = 4, VARIANT_NAME_SIZE = 256, VARIANT_PATH_MAX = 4096 };

// The base name of a path (after the last '\' or '/') into a buffer of
// VARIANT_NAME_SIZE bytes, with a ".vcd" extension cut. 0 when the extension
// was cut or the name has none, non-zero when it has another one.
int path_base_no_ext(const char* path, char* buffer);
// Family row 0 to 19 whose keys include the definition's base name, or -1.
int variant_family_of_path(const char* definition_path);
// Positions 0 to 3 of the family's variants whose file exists beside the
// definition, in table order; the count (0 without a family).
int variant_available_of_path(const char* definition_path, int* indices);
int variant_count_of_path(const char* definition_path);
// Key and label of the n-th available variant; none when n is out of range.
const char* variant_name_of_path(const char* definition_path, int n);
const char* variant_display_name_of_path(const char* definition_path, int n);
// The label of any key of the table, or the key itself.
const char* variant_display_name_of(const char* key);
// The running variant's key (kept in one process-wide buffer).
const char* variant_current_of_path(const char* definition_path);
// The model name for program listings: "15c-192" running on a "15c" skin,
// "16c-extended" on a "16c" skin, otherwise the skin's model; "" without one.
const char* variant_listing_model_of_path(const char* definition_path, const char* skin_model);
// The definition's folder (up to and including its last '\' or '/'), the key
// and ".vcd"; false when it does not fit the buffer.
bool variant_path_of(const char* definition_path, const char* key, char* buffer, size_t size);
// The definition path of the variant a state file was saved with, when it is
// another available variant of the running one's family.
bool variant_of_state_file_of_path(const char* definition_path, const char* state_path, char* buffer, size_t size);
// The path to switch to: the key must name an available variant and the path
// must fit VARIANT_PATH_MAX bytes (and the buffer).
bool variant_select_path(const char* definition_path, const char* key, char* buffer, size_t size);
