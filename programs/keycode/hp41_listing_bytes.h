// HP-41 user code assembled from listing text, as the listing writers need it.
#pragma once
#include <cstddef>
#include <cstdint>

// The bytes of the listing's instructions; 0 with a message on failure.
size_t hp41_read_listing(const char* text, uint8_t* out, size_t capacity, char* message, size_t message_capacity);
