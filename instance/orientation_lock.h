// The orientation lock of a face skin: 'L' landscape, 'P' portrait or 0,
// remembered per model in the settings store.
#pragma once

struct calc_t;

enum { ORIENTATION_LANDSCAPE = 'L', ORIENTATION_PORTRAIT = 'P' };

extern const char orientation_lock_key[];  // "Software\VantrelPlus\OrientationLock"

// 'L' and 'P' stay, anything else is 0.
char orientation_lock_letter(int letter);
void set_orientation_lock(calc_t* calc, int letter);
// The model's stored lock: the value's first byte when it is "L" or "P"
// (values longer than 3 bytes are not read), else 0.
char orientation_lock_read(const char* model);
// Stores the letter, or removes the model's value for 0.
bool orientation_lock_save(const char* model, int letter);
