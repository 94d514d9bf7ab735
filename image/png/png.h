// The PNG codec in one include: state and settings, decoding, encoding,
// files and pictures beside a skin, chunks and colour modes.
#pragma once
#include "image/deflate/byte_buffer.h"
#include "image/png/png_chunk.h"
#include "image/png/png_color.h"
#include "image/png/png_convert.h"
#include "image/png/png_decode.h"
#include "image/png/png_encode.h"
#include "image/png/png_file.h"
#include "image/png/png_state.h"
