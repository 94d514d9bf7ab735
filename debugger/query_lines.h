// The lines of the debugger's text queries, each appended to a text: the
// state line, code rows, the history rings, a memory page, the return
// stack and a chip's registers, and in program mode the program's rows, the
// program list and the program-step breakpoints.
#pragma once
#include <cstdint>

#include "debugger/debug_target.h"
#include "debugger/text_accum.h"

struct sim_recorder_t;

void query_state_line(const debug_target_t* target, sim_recorder_t* rec, int mode, int64_t b, int flag,
                      text_accum_t* t);
// 20 code rows from an address: address, address text, instruction and
// label, words, instruction start, bank, breakpoint glyph, target.
void query_code_rows(const debug_target_t* target, uint32_t address, text_accum_t* t);
// The calls-and-returns ring (calls) or the last-instructions ring, newest first.
void query_history(const debug_target_t* target, const sim_recorder_t* rec, bool calls, text_accum_t* t);
// The address of entry `index` (0 the newest) while it still describes the code there.
void query_history_address(const debug_target_t* target, const sim_recorder_t* rec, bool calls, int64_t index,
                           text_accum_t* t);
void query_memory_page(const debug_target_t* target, int64_t address, int format, text_accum_t* t);
void query_return_stack(const debug_target_t* target, text_accum_t* t);
// Item data, name and value of each register of a chip tab.
void query_registers(const debug_target_t* target, int64_t tab, bool all, int format, text_accum_t* t);

// Program mode.
// False when the program's rows cannot be made.
bool query_program_rows(const debug_target_t* target, int64_t program, text_accum_t* t);
void query_program_list(const debug_target_t* target, text_accum_t* t);
void query_program_breakpoints(const sim_recorder_t* rec, int64_t position, text_accum_t* t);
