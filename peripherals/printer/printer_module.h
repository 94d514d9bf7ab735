// The printer-like peripheral that a module file stands for; modules with
// different such names cannot be plugged in together.
#pragma once

struct module_file_info_t;

// "HP 82143A Printer", "HP 82160A HP-IL Module" or "HP 82242A Infrared
// Printer Module" by the header's name or hardware type; none otherwise.
const char* printer_module_name(const module_file_info_t* info);
