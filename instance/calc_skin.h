// What the calculator's keys and lifecycle read of its skin.
#pragma once

struct calc_t;
struct sim_t;

// The skin's model id, or the definition's model without a skin; none
// without either.
const char* calc_skin_model(const calc_t* calc);
// The skin shows a paper-advance button.
bool calc_skin_has_paper_button(const calc_t* calc);
// The skin suits the simulator's definition (always without a skin).
bool calc_skin_suits(const calc_t* calc, sim_t* sim);
// Frees the skin the instance owns and forgets it.
void calc_skin_free(calc_t* calc);
