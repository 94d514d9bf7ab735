// What state files need of the HP-41's plug-in modules: their RAM pages,
// the X-Memory regions, and plugging the modules a file names. The module
// layer installs the table; without it a state with modules is neither
// written nor read.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct plugged_module_t;
struct _xmlNode;

enum { STATE_NOTICE_MAX = 640, STATE_MODULE_PAGES = 255 };

struct state_module_ops_t {
  // Bank slot, page, RAM and write-enable flags of the module's page record
  // with that file page index (0 to 254); false when it has none.
  bool (*page_info)(sim_t* sim, const plugged_module_t* module, int index, int* slot, int* page, bool* ram,
                    bool* write_enable);
  bool (*page_read)(sim_t* sim, const plugged_module_t* module, int index, int word_index, uint16_t* word);
  bool (*page_write)(sim_t* sim, plugged_module_t* module, int index, int word_index, uint16_t word);
  bool (*page_set_write)(sim_t* sim, plugged_module_t* module, int index, bool on);
  // X-Memory regions present as an unbroken run from the first (0 to 3), -1
  // otherwise; and creating the missing ones among the first n.
  int (*xmem_count)(sim_t* sim);
  bool (*xmem_install)(sim_t* sim, int n);
  // Finds the files of the root's module elements (rewriting their path
  // attributes to the files found), leaves out conflicting peripherals on
  // the HP-41 (removing their elements, with a notice) and plugs the rest.
  // chosen_path: the file the user chose (modules are searched beside it),
  // may be none.
  bool (*plug)(sim_t* sim, _xmlNode* root, const char* chosen_path, char* notice, size_t notice_cap,
               char* message, size_t cap);
};

// Installs the table (none: modules are refused).
void state_set_module_ops(const state_module_ops_t* ops);
const state_module_ops_t* state_module_ops();
