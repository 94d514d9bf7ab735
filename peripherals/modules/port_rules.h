// Which modules a real HP-41 accepts in which ports. The rules judge module
// file summaries (element 0 for port 1 .. element 3 for port 4), never the
// simulator; every refusal is one full sentence.
#pragma once
#include <cstddef>

#include "peripherals/modules/mod_file.h"

struct sim_t;

enum { PORT_COUNT = 4 };

// One summary per port of the plugged modules; false (set cleared) unless
// the simulator is an HP-41's.
bool module_port_infos(sim_t* sim, module_file_info_t ports[PORT_COUNT]);
void module_display_name(const module_file_info_t* info, char* text, size_t cap);
bool module_is_memory(const module_file_info_t* info);
bool module_info_named(const module_file_info_t* info, const char* name);
bool module_info_same(const module_file_info_t* a, const module_file_info_t* b);
// 0, or the lowest port holding a peripheral that excludes the new one.
int module_pair_conflict(const module_file_info_t ports[PORT_COUNT], const module_file_info_t* info, int port,
                         char* message, size_t cap);
// model: 1 HP-41C, 2 HP-41CV, 3 HP-41CX, 0 other.
bool port_rules_check(int model, const module_file_info_t ports[PORT_COUNT], char* message, size_t cap);
bool port_rules_plug(int model, const module_file_info_t ports[PORT_COUNT], int port, const module_file_info_t* info,
                     char* message, size_t cap);
// Ports for memory-bringing modules listed without a port mapping: the
// number that could not keep their preferred port, or -1.
int memory_module_placement(const module_file_info_t* records, const int* preferred, int count,
                            unsigned present, int* ports);
// Why a rebuild refused the module file: a page of it that must sit at a
// fixed page inside the calculator (0..7) finds that page occupied.
bool module_page_clash_text(sim_t* sim, const char* path, char* message, size_t cap);
int message_copy(char* message, size_t cap, const char* text);
