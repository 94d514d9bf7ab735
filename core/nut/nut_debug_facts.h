/*
 * Declares the single constant record of Nut facts for the debugger.
 */
#pragma once
#include "core/debug/debug_facts.h"

extern const debug_facts_t nut_debug_facts;
