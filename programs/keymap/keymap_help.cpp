// The first block of the Keyboard message and its key table, for a model
// with a built-in map.
#include <cstring>

#include "programs/keymap/keymap.h"
#include "programs/keymap/text_sink.h"

namespace {

bool model_is(const char* model, const char* const* names) {
  for (; *names; names++)
    if (strcmp(model, *names) == 0) return true;
  return false;
}

}  // namespace

int keymap_describe(const char* model, int mode, char* out, size_t size) {
  text_sink_t sink = text_sink_begin(out, size);
  const keymap_t* map = keymap_model_find(model);
  if (!map) {
    text_sink_add(&sink, "This skin uses the keyboard bindings in its own KML file.\n");
    return text_sink_end(&sink);
  }
  if (map->single)
    text_sink_add(&sink, "Keyboard: the letters printed beside the keys (this model has no separate Semantic map).\n");
  else
    text_sink_printf(&sink, "Keyboard: %s map (change it in Settings).\n",
                     mode == KEYMAP_ALPHABETIC ? "Alphabetic" : "Semantic");

  static const char* const slot_keys[] = {"", "Tab", "` (backtick)", "Shift+Tab"};
  int shown = 0;
  bool has_on = false;
  for (int slot = 1; slot <= 3; slot++) {
    for (int i = 0; i < map->entry_count; i++) {
      const keymap_entry_t* entry = &map->entries[i];
      if (entry->shift_slot != slot) continue;
      text_sink_printf(&sink, "%s%s = %s", shown == 0 ? "Shift keys: " : ", ", slot_keys[slot], entry->label);
      shown++;
    }
  }
  if (shown > 0) text_sink_add(&sink, ". Press and release a shift key, then the next key, as on the calculator.\n");
  for (int i = 0; i < map->entry_count; i++)
    if (strcmp(map->entries[i].label, "ON") == 0) has_on = true;
  text_sink_printf(&sink,
                   "Several keys can be held at once%s. Right-click a key, or drag the mouse off it, to latch it "
                   "down; the next key you click or type releases the latch first. On a touch screen, touch and "
                   "hold a key for half a second to latch it, or hold two keys with two fingers.\n",
                   has_on ? " (for example hold Esc for ON and press another key)" : "");
  static const char* const continuous[] = {"19c", "29c", nullptr};
  static const char* const continuous_pr[] = {"33c", "34c", "38c", nullptr};
  if (model_is(model, continuous))
    text_sink_add(&sink,
                  "Error at first switch-on is the real Continuous Memory message: press any key to clear it.\n");
  else if (model_is(model, continuous_pr))
    text_sink_add(&sink,
                  "Pr Error at first switch-on is the real Continuous Memory message: press any key to clear it.\n");
  return text_sink_end(&sink);
}

int keymap_list_text(const char* model, int mode, char* out, size_t size) {
  text_sink_t sink = text_sink_begin(out, size);
  const keymap_t* map = keymap_model_find(model);
  if (!map) return text_sink_end(&sink);
  for (int i = 0; i < map->entry_count; i++) {
    const keymap_entry_t* entry = &map->entries[i];
    const int32_t* keys = keymap_entry_keys(map, entry, mode);
    text_sink_add(&sink, entry->label);
    text_sink_add(&sink, "\t");
    for (int k = 0; k < KEYMAP_PC_KEYS && keys[k] != 0; k++) {
      char name[32];
      if (k > 0) text_sink_add(&sink, " ");
      text_sink_add(&sink, pc_key_name(keys[k], name, sizeof name));
    }
    text_sink_add(&sink, "\n");
  }
  return text_sink_end(&sink);
}
