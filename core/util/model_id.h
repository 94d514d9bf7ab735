// Model ids name a definition's folder and file (calculators/ID/ID.vcd).
#pragma once

// Only a-z, 0-9 and '-', at least one character, and not a name Windows
// opens as a device ("con", "nul", "com1", ...).
bool model_id_is_plain(const char* model);
