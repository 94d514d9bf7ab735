// Allocation for the KML code: exhausted memory ends the process.
#pragma once
#include <cstddef>

void* kml_alloc_zeroed(size_t size);
char* kml_strndup(const char* text, size_t len);
char* kml_strdup(const char* text);
