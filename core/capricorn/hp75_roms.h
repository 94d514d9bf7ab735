// The HP-75's ROM folder, system ROM, modules and page table.
#pragma once
#include <cstddef>
#include <cstdint>

struct hp75_machine_t;

// The folder beside the definition (the folder itself, its "roms", its
// "../75c/roms", then $VL_HP75_ROMS) that holds SYSROM_D.BIN.
bool hp75_find_rom_folder(const char* definition_path, char* folder, size_t cap);
// Finds the folder, installs the system ROM and its two window pages; false
// with the failure text set when the machine cannot come up.
bool hp75_load_roms(hp75_machine_t* m, const char* definition_path);
// Copies a 32 KB system ROM image (0000-5FFF, then E000-FFFF) and maps it.
void hp75_install_system_rom(hp75_machine_t* m, const uint8_t* image);
// Copies a module image (1 to 32768 bytes, a multiple of 8 KB when rounded
// up to whole KB) into the module table.
bool hp75_add_module(hp75_machine_t* m, const uint8_t* bytes, size_t size, int port, const char* name, char* msg,
                     size_t cap);
// Gives every module its page ids and puts page 46 hex in the window.
void hp75_build_pages(hp75_machine_t* m);
// Reloads the modules of ports 1-3 (and the Pod's ROM) from the port names;
// a port whose module fails is emptied, the first failure is reported.
bool hp75_reload_ports(hp75_machine_t* m, char* msg, size_t cap);
// A port module name is a plain file name inside the ROM folder: not empty,
// no folder separators, no drive, no "..".
bool hp75_plain_module_name(const char* name);
void hp75_free_modules(hp75_machine_t* m);
