// Finding the installed calculators: the calculators root beside the
// program (or in the current folder) and the scan of its model folders into
// the skin catalog.
#pragma once
#include <cstddef>

enum { CALCULATORS_PATH_MAX = 4096 };

// The first existing folder of "faceplates" and "calculators" in the program
// folder, else in the current folder; "" when none exists.
bool calculators_root_find(const char* program_folder, char* root, size_t cap);
// Finds the root and rescans its model folders into the skin catalog.
void choose_calculator_scan(const char* program_folder);
// Adds the skins of the folder names in a root folder, in the order given
// (the folder rules of the scan); used by the scan.
void choose_calculator_add_folder(const char* name);
