/*
 * Keeps the lock letter in the calculator and, per model, in the settings store. Setting, reading
 * and saving pass through the same filter, so a stray letter becomes 0 on the way in and on the
 * way out.
 */
#include "instance/orientation_lock.h"

#include "instance/calc.h"
#include "instance/settings_store.h"

const char orientation_lock_key[] = "Software\\VantrelPlus\\OrientationLock";

char orientation_lock_letter(int letter) {
  return letter == ORIENTATION_LANDSCAPE || letter == ORIENTATION_PORTRAIT ? (char)letter : 0;
}

void set_orientation_lock(calc_t* calc, int letter) {
  if (calc) calc->orientation_lock = orientation_lock_letter(letter);
}

char orientation_lock_read(const char* model) {
  const settings_store_t* s = settings_store();
  if (!s || !model || !*model) return 0;
  char value[4];
  // A result below 1 covers an empty value as well as a failed read.
  if (s->read_text(s->data, orientation_lock_key, model, value, sizeof value) < 1) return 0;
  return orientation_lock_letter(value[0]);
}

bool orientation_lock_save(const char* model, int letter) {
  const settings_store_t* s = settings_store();
  if (!s || !model || !*model) return false;
  char c = orientation_lock_letter(letter);
  // Unlocked is stored as no value, which reads back as 0.
  if (!c) return s->remove(s->data, orientation_lock_key, model);
  const char text[2] = {c, 0};
  return s->write_text(s->data, orientation_lock_key, model, text);
}
