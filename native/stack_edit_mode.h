// The Stack and Registers window's Edit Mode, kept as the number value
// "StackEditMode" under Software\VantrelPlus.
#pragma once

// On only when the value reads 1 as a 32-bit number.
bool stack_edit_mode_load();
// Writes 1 or 0.
bool stack_edit_mode_save(bool on);
