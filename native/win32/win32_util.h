// Small Win32 helpers of the shell: UTF-8 texts in message boxes, registry
// values under HKEY_CURRENT_USER\Software\VantrelPlus, and the clock.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// UTF-8 to UTF-16 into cap units (terminated); false (empty) when invalid
// or too long.
bool win32_utf8_to_wide(const char* text, wchar_t* out, int cap);
// UTF-16 to UTF-8; false (empty) when it does not fit.
bool wide_to_utf8(const wchar_t* text, char* out, size_t cap);
int message_box_utf8(HWND owner, const char* text, const char* caption, UINT flags);

// A REG_SZ value under Software\VantrelPlus (subkey "" for the key itself);
// false (empty text) when missing or of another type.
bool registry_read_text(const char* subkey, const char* value, char* out, size_t cap);
// A REG_DWORD value of exactly 4 bytes.
bool registry_read_dword(const char* subkey, const char* value, DWORD* out);

// Writes a REG_DWORD value (the key made when missing); deletes a value.
bool registry_write_dword(const char* subkey, const char* value, DWORD data);
enum { SHELL_REGISTRY_TEXT_MAX = 4096 };
// A REG_SZ value of a UTF-8 text (at most SHELL_REGISTRY_TEXT_MAX - 1
// UTF-16 units) and a REG_BINARY value.
bool registry_write_text(const char* subkey, const char* value, const char* text);
bool registry_write_binary(const char* subkey, const char* value, const void* data, DWORD size);
bool registry_delete_value(const char* subkey, const char* value);

// Host milliseconds of the main window's clock (monotonic).
uint64_t host_milliseconds();
