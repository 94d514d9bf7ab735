// Names that Windows opens as a device rather than a file.
#pragma once

// True for CON, PRN, AUX, NUL, CONIN$, CONOUT$, CLOCK$ and COM0-COM9,
// LPT0-LPT9 (also with the superscript digits 1, 2 and 3), in any case, with
// any extension and with blanks before the extension: "nul", "Com1.png",
// "AUX .txt". Every name that the program turns into a file path is checked.
bool device_name_is_reserved(const char* name);
