// HP-65 program texts beside the program registers: the numbered 100-step
// listing and saving the "PROG" text to a file.
#pragma once

struct sim_t;

// "%03u  %s\n" for steps 1 to 100 (free with free()); null when the program does not read.
char* hp65_program_listing(sim_t* sim);
// Writes the PROG text through a temporary file; false when it cannot be made or written.
bool hp65_save_program_text(sim_t* sim, const char* path);
