// The checks made on a face after its last line.
#pragma once
#include "skins/face/face_parse.h"

// Steps that need only the parsed record, in their order; false with the
// message written.
bool face_check_whole(face_parse_t* ctx, face_t* face);
// Pressed-key and up-key artwork must stay inside its key's cover (needs
// the fonts for text widths).
bool face_check_key_artwork(face_parse_t* ctx, face_t* face);
bool face_compact_check(face_parse_t* ctx, const face_t* face, int group, const char* what, double x, double y,
                        double w, double h, bool must_fit);
