/*
 * Declares the constant record of Classic facts for the debugger.
 */
#pragma once
#include "core/debug/debug_facts.h"

extern const debug_facts_t classic_debug_facts;
