// Allocation for the font engine: requests above a fixed bound fail (the
// engine then draws nothing), so no size read from a font can ask for more.
#pragma once
#include <cstddef>

inline constexpr size_t font_engine_alloc_limit = size_t(64) << 20;

void* font_engine_alloc(size_t size);
