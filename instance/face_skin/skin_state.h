// How a window shows its skin: which face of a portrait and landscape pair
// serves a size, the magnified display per orientation, compact mode,
// keyboard hints and the orientation lock, and the commands that change
// them and build the skin again. Every failed rebuild leaves the window as
// it was.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;
struct face_t;
struct overlay_t;

// --- queries (false or 0 without a window) ---
bool skin_has_face(const calc_t* calc);
// 'L' or 'P' of the face in use or of the bitmap picture; 0 without a skin.
char skin_orientation(const calc_t* calc);
// 'L' when the face is at least as wide as high, else 'P'; 0 without one.
char face_letter(const face_t* face);
// Both faces exist and their orientations differ.
bool face_turn_possible(const calc_t* calc);
bool face_supports_compact(const calc_t* calc);
bool skin_compact_active(const calc_t* calc);
bool face_supports_mappings(const calc_t* calc);
bool skin_keyboard_mappings_shown(const calc_t* calc);
bool skin_magnify_active(const calc_t* calc);
// The remembered magnify flag of 'L' or 'P' (false for any other letter).
bool skin_magnify_active_for(const calc_t* calc, int letter);
// `other` when both exist, the size is valid and not square, their
// orientations differ and the face's does not match the size.
const face_t* face_pick_for_size(const face_t* face, const face_t* other, int32_t width, int32_t height);
// The locked orientation's face when a lock is set and a turn is possible,
// else face_pick_for_size with the window's faces.
const face_t* face_for_size(const calc_t* calc, int32_t width, int32_t height);
// The cached previous skin serves face_for_size at that size.
bool skin_cache_serves(const calc_t* calc, int32_t width, int32_t height);

// --- commands ---
// Builds the face for the size at width x height, reusing the cached
// previous skin when it serves; the outgoing base picture becomes the cache.
bool set_skin_size(calc_t* calc, int32_t width, int32_t height);
// The largest size of the face for that size that fits width x height.
bool set_skin_size_to_fit(calc_t* calc, int32_t width, int32_t height);
void set_magnified_display(calc_t* calc, bool on);
// For the current orientation's letter set_magnified_display, for the
// other only remembered; other letters are ignored.
void set_magnified_display_for(calc_t* calc, int letter, bool on);
void skin_magnify_reapply(calc_t* calc);
void set_keyboard_mappings(calc_t* calc, bool shown);
void skin_refresh_keyboard_mappings(calc_t* calc);
void set_compact_mode(calc_t* calc, bool on);
// Builds the face again with the overlay (none: without one). The window
// takes the overlay on success; otherwise it is freed, the window keeps its
// skin and overlay, and text holds the reason.
bool skin_apply_overlay(calc_t* calc, overlay_t* overlay, char* text, size_t size);
// With a lock and a possible turn: the locked orientation's face at its
// content size.
bool orientation_lock_apply(calc_t* calc);
// The model's stored lock (a face skin only), then orientation_lock_apply.
void orientation_lock_load(calc_t* calc);
// A KML of the model with the other orientation: looked for beside the
// skin's model folder, then in the skins root; false with out empty.
bool paired_skin_path(const calc_t* calc, const char* skin_path, char* out, size_t size);
