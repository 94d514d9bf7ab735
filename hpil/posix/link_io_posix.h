// What the POSIX side of the link layer adds for the native build: where a
// serial port name leads. By default "\\.\COMn" is /dev/ttySn-1; a test
// points a name at the other end of a pseudo-terminal.
#pragma once

// Maps the device ("\\.\COM7") to a path; none removes the mapping. At most
// 8 mappings.
bool link_posix_map_serial(const char* device, const char* path);
