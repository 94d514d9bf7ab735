#include "native/recovery/recovery_ui.h"

#include "core/util/clock.h"

static const recovery_ui_t* installed_ui;

const recovery_ui_t* recovery_ui_install(const recovery_ui_t* ui) {
  const recovery_ui_t* previous = installed_ui;
  installed_ui = ui;
  return previous;
}

int recovery_message(const char* text, const char* caption, int box) {
  return installed_ui ? installed_ui->message(installed_ui->data, text, caption, box) : RECOVERY_CANCEL;
}

uint64_t recovery_now_ms() { return installed_ui ? installed_ui->now_ms(installed_ui->data) : get_microseconds() / 1000; }
