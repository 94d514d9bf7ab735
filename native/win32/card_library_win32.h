// The Card Library window (class VantrelCardLibrary): the cards of all card
// collections for the current calculator, a search, the selected card's
// preview as its picture or as text, and Load card / Translate card / Show
// card. An HP-41 checks the user's own HP-65 cards on a thread-pool worker.
#pragma once
#include <windows.h>

// Main window command 172: creates the window once, then shows it.
void card_library_open(HWND main_window, HFONT font);
// The calculator, its modules or its card changed.
void card_library_refresh();
// The main window is going away.
void card_library_destroy();
// Main window command 203: the Label Card dialog for the card in the slot;
// true when it stored new labels.
bool label_card_dialog(HWND owner);
