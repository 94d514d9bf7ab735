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

enum { CHOOSE_ITEM_TEXT_MAX = 640, RECENT_ITEM_TEXT_MAX = 700 };

// The catalog indices that get a Choose Calculator item: one per model, the
// entry that the model's lookup returns. Returns the count.
int choose_calculator_items(int* indices, int cap);
// An item's text: "HP-" before a title that starts with a digit, the title
// and " (platform)" when there is a platform label, every '&' doubled, cut
// to CHOOSE_ITEM_TEXT_MAX - 1 bytes.
void choose_calculator_item_text(const struct skin_catalog_entry_t* entry, char* out, size_t cap);
// The text of Recent Calculators entry k for its path: "&k+1 " and the
// catalog title of that skin (with its pac title or label), else the file
// name; every '&' of the label doubled, at most RECENT_ITEM_TEXT_MAX - 1
// bytes.
void recent_item_text(int k, const char* path, char* out, size_t cap);
