/*
 * Turns a module header into a fixed name, testing name or hardware type in order, so "82160A"
 * with MOD_HW_PRINTER still counts as the 82143A.
 */
#include "peripherals/printer/printer_module.h"

#include <cstring>

#include "peripherals/modules/mod_file.h"

const char* printer_module_name(const module_file_info_t* info) {
  if (!info || !info->present) return nullptr;
  if (strcmp(info->name, "82143A") == 0 || info->hardware == MOD_HW_PRINTER) return "HP 82143A Printer";
  if (strcmp(info->name, "82160A") == 0 || info->hardware == MOD_HW_HPIL) return "HP 82160A HP-IL Module";
  if (strcmp(info->name, "82242A") == 0 || info->hardware == MOD_HW_INFRARED) return "HP 82242A Infrared Printer Module";
  return nullptr;
}
