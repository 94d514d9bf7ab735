// Which keyboard overlays suit a calculator window, applying one (from the
// index, a text, a file or a state file), the automatic choice for the
// modules plugged into an HP-41, and what a state file keeps of it.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;
struct overlay_t;

enum { OVERLAY_AUTO_MAX = 16, OVERLAY_FLAGS_MAX = 998 };

// "41", "voyager" or "hp75" for the window's platform, else none.
const char* overlay_window_family(const calc_t* calc);
bool overlay_window_has_family(const calc_t* calc);
bool overlay_usable(const calc_t* calc, int32_t n);
bool overlay_group_usable(const calc_t* calc, int32_t group);
bool overlay_many_usable(const calc_t* calc);

// Applies (or with none removes) an overlay of the window's family and
// stores the selection; the overlay passes to the window on success and is
// freed on failure, with the message in msg.
bool overlay_apply(calc_t* calc, overlay_t* overlay, int32_t selection, char* msg, size_t size);
// n < 0 removes the overlay; otherwise index entry n.
bool overlay_apply_index(calc_t* calc, int32_t n, char* msg, size_t size);
// An overlay text (Browse, a module's own file); the overlay keeps a copy.
bool overlay_apply_text(calc_t* calc, const char* text, size_t length, char* msg, size_t size);

// Index entries that the plugged modules suggest; their count.
int32_t overlay_auto_candidates(const calc_t* calc, int32_t* list, int32_t capacity);
// Chooses the automatic overlay of an HP-41 face from its plugged modules,
// or removes an automatic one; never replaces a user's choice.
void overlay_auto_select(calc_t* calc);
// The overlay a state file stored: its text first, then its index name,
// else none; then the automatic choice.
void overlay_restore(calc_t* calc, const char* name, const char* text);
// For the state file: the index name ("none" for Default), nothing for an
// automatic or text overlay; the source text, nothing for an automatic one.
const char* overlay_state_name(const calc_t* calc);
const char* overlay_state_text(const calc_t* calc);
// -1 for Default (or no window), -2 for a text overlay, else the entry.
int32_t overlay_menu_selection(const calc_t* calc);

// Lookups of the PC keyboard path: an overlay with a board hides a key
// whose button has no area.
bool overlay_hides_key(const calc_t* calc, int32_t code);
char orientation_lock_get(const calc_t* calc);
