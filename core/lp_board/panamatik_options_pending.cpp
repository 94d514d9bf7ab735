// Placeholder until the Panamatik LP board is built: no board ever runs
// another model than its face shows, and its options are only kept.
#include "core/lp_board/panamatik.h"

namespace {
bool sleep_disabled = false;
bool show_keys = true;
}  // namespace

bool panamatik_follow_model(calc_t* calc) { return false; }
void panamatik_set_sleep_disabled(bool on) { sleep_disabled = on; }
bool panamatik_sleep_disabled() { return sleep_disabled; }
void panamatik_set_show_keys(bool on) { show_keys = on; }
bool panamatik_show_keys() { return show_keys; }
