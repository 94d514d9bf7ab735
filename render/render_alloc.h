// Bounded allocation for pictures and their work buffers: count x size bytes,
// refused (null) when the product overflows or passes 256 MiB, or when memory
// is short. Free with free().
#pragma once
#include <cstddef>

constexpr size_t RENDER_ALLOC_MAX = size_t(256) << 20;

void* render_alloc(size_t count, size_t size);
// The same, zero-filled.
void* render_alloc_zeroed(size_t count, size_t size);
