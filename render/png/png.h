// The PNG codec in one include: state and settings, decoding, encoding,
// files and pictures beside a skin, chunks and colour modes.
#pragma once
#include "render/deflate/byte_buffer.h"
#include "render/png/png_chunk.h"
#include "render/png/png_color.h"
#include "render/png/png_convert.h"
#include "render/png/png_decode.h"
#include "render/png/png_encode.h"
#include "render/png/png_file.h"
#include "render/png/png_state.h"
