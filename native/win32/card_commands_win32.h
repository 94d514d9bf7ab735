// The card commands of the Tools menu: Insert Card, Insert Blank Card or
// Remove Card, Save Returned Card and Write to Card.
#pragma once
#include <windows.h>

// Commands 109, 110, 111, 172 (Card Library), 178 and 179 (Read Card and
// Write Card), 203 (Label Card) and 204;
// false for any other id.
bool card_command(HWND window, int id);
// A popup that holds command 110 is opening: its text and Write to Card.
void card_menu_refresh(HMENU menu);
