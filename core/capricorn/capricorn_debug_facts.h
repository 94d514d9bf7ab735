/*
 * Exposes one constant record of limits that the debugger reads.
 */
#pragma once
#include "core/debug/debug_facts.h"

extern const debug_facts_t capricorn_debug_facts;
