// What the printer code needs to know of a calculator window: its simulator,
// the chip that prints, the model it shows and the paper it prints on.
#pragma once

struct sim_t;
struct chip_t;
struct paper_t;

struct printer_view_t {
  sim_t* sim = nullptr;
  chip_t* printer_chip = nullptr;  // none without a printer
  const char* model = nullptr;     // the skin's model, none when unknown
  paper_t* paper = nullptr;
};
