/*
 * Reads and writes the Edit Mode flag through the settings store. Without a store, or without the
 * needed function in it, loading gives off and saving gives false.
 */
#include "native/stack_edit_mode.h"

#include <cstdint>

#include "instance/settings_store.h"

namespace {

const char key[] = "Software\\VantrelPlus";
const char name[] = "StackEditMode";

}  // namespace

bool stack_edit_mode_load() {
  const settings_store_t* s = settings_store();
  uint32_t value = 0;
  return s && s->read_dword && s->read_dword(s->data, key, name, &value) && value == 1;
}

bool stack_edit_mode_save(bool on) {
  const settings_store_t* s = settings_store();
  return s && s->write_dword && s->write_dword(s->data, key, name, on ? 1 : 0);
}
