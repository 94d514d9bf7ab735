// What saving and resuming calculators ask of the file system beyond plain
// reads and writes: folder listings, last-write times, the clock in file-time
// units, temporary copies, and holding a file open so that nobody else
// changes it meanwhile. The platform side fills it.
#pragma once
#include <cstddef>
#include <cstdint>

// File times count 100 ns steps since 1601-01-01 00:00 UTC.
enum : uint64_t { RECOVERY_FILETIME_UNIX_EPOCH = 116444736000000000ull };

uint64_t recovery_now_filetime();
// Milliseconds since the system started.
uint64_t recovery_uptime_ms();
// The last-write time of a file that exists and is no folder; false otherwise.
bool recovery_file_time(const char* path, uint64_t* time);
// Calls each(data, name) for the name of every entry of the folder that ends
// in ".vst", in the order the folder lists them; false when the folder
// cannot be listed.
bool recovery_list_states(const char* folder, void (*each)(void* data, const char* name), void* data);
// A new file in the system's temporary folder, its name starting "vls",
// holding a copy of source; its path into out. False, leaving no file, on
// any failure.
bool recovery_temp_copy(const char* source, char* out, size_t cap);

// A file opened for reading that others may only read while it is held.
struct recovery_hold_t;
recovery_hold_t* recovery_hold_open(const char* path);
// The held file and the file at path are one file (volume and file index).
bool recovery_hold_same_file(const recovery_hold_t* hold, const char* path);
void recovery_hold_close(recovery_hold_t* hold);
