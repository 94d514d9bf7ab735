/*
 * Decides whether a window is the keeper of its model or a companion, and writes the status text
 * for the user. keeper_take drops the former claim, tries the new model's and reports refused
 * devices; keeper_try_again repeats only the claim step for a companion. Between calls a companion
 * has no claim, and a window with a claim is not a companion.
 */
#include "native/claims/keeper.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/util/strings.h"
#include "native/claims/claim.h"
#include "native/main_tick.h"

namespace {

claim_t* claim_keeper(const char* model) {
  char name[128];
  keeper_claim_name(model, name, sizeof name);
  return claim_name(name);
}

// "a", "a and b", "a, b and c".
std::string joined(const char* const* items, int count) {
  std::string text;
  for (int i = 0; i < count; i++) {
    // The last item gets " and ", those between get ", "; with three items, i = 1 adds a comma and
    // i = 2 adds " and ".
    if (i > 0) text += i == count - 1 ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

void keeper_refused_text(unsigned refused, char* out, size_t size) {
  // The three tables run in parallel, and their order sets the order in the text: HDRIVE2 (bit 8)
  // comes before DOSLINK (bit 4).
  static const unsigned bits[3] = {KEEPER_REFUSED_DISC1, KEEPER_REFUSED_DISC2, KEEPER_REFUSED_DOSLINK};
  static const char* const long_names[3] = {"HDRIVE1's disc image", "HDRIVE2's disc image",
                                            "DOSLINK's output file"};
  static const char* const short_names[3] = {"HDRIVE1", "HDRIVE2", "DOSLINK"};
  const char* longs[3];
  const char* shorts[3];
  int count = 0;
  for (int i = 0; i < 3; i++) {
    if (refused & bits[i]) {
      longs[count] = long_names[i];
      shorts[count] = short_names[i];
      count++;
    }
  }
  if (size > 0) out[0] = 0;
  if (count == 0) return;
  const std::string long_list = joined(longs, count).substr(0, 159);
  const std::string short_list = joined(shorts, count).substr(0, 63);
  snprintf(out, size, "%s %s in use by another window, so this HP-75 has no %s.", long_list.c_str(),
           count == 1 ? "is" : "are", short_list.c_str());
}

void keeper_take(keeper_t* keeper, const char* model, unsigned refused_devices, uint64_t now, char* out,
                 size_t size) {
  // The old state is cleared before the model is checked, so a null, empty or unsafe name ends
  // with no claim, no companion and an empty text, even when devices were refused.
  claim_release(keeper->claim);
  keeper->claim = nullptr;
  keeper->companion = false;
  keeper->model[0] = 0;
  char text[KEEPER_TEXT_MAX] = "";
  if (model && *model && is_safe_name(model)) {
    snprintf(keeper->model, sizeof keeper->model, "%s", model);
    keeper->claim = claim_keeper(model);
    // Whatever the reason for a missing claim, the window becomes a companion, so a lock that
    // could not be made is also tried again later.
    keeper->companion = keeper->claim == nullptr;
    keeper->last_try = now;
    if (keeper->companion) {
      char shown[128];
      model_display_name_of(model, shown, sizeof shown);
      snprintf(text, sizeof text,
               "The %s is also open in another window, which keeps its autosave and paper. Changes here are "
               "saved separately; use File > Save State As to keep them.",
               shown);
    }
    char devices[KEEPER_TEXT_MAX];
    keeper_refused_text(refused_devices, devices, sizeof devices);
    // Both texts together may pass the limit; the end is then cut off.
    if (devices[0] && text[0]) str_append_bounded(text, "\n", sizeof text);
    if (devices[0]) str_append_bounded(text, devices, sizeof text);
  }
  snprintf(out, size, "%s", text);
}

bool keeper_try_again(keeper_t* keeper) {
  // Without companion state nothing is tried: the answer is true for a keeper and false for a
  // window without a calculator. last_try is not changed here, so pacing the tries is up to the
  // caller.
  if (!keeper->companion) return keeper->claim != nullptr;
  keeper->claim = claim_keeper(keeper->model);
  if (!keeper->claim) return false;
  keeper->companion = false;
  return true;
}

keeper_t* keeper_of_process() {
  static keeper_t keeper = {};
  return &keeper;
}

// The model name stays, but with companion cleared keeper_try_again no longer tries to claim it.
void keeper_drop(keeper_t* keeper) {
  claim_release(keeper->claim);
  keeper->claim = nullptr;
  keeper->companion = false;
}
