// The one translation unit that holds the font engine's code, with its
// consistency checks routed to the hook and its allocations bounded.
#include <cstdlib>

#include "render/text/font_assert.h"
#include "render/text/font_engine_alloc.h"

#define STBTT_assert(x) ((x) ? (void)0 : font_assert_hook(#x, __FILE__, __LINE__))
#define STBTT_malloc(size, user) ((void)(user), font_engine_alloc(size))
#define STBTT_free(block, user) ((void)(user), std::free(block))
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
