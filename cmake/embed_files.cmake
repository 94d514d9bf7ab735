# vl_embed_files(OUT_CPP SYMBOL_PREFIX file...): writes a C++ source that
# holds each file's bytes as `const unsigned char <prefix><stem>[]` with its
# size `<prefix><stem>_size`, at configure time; a change to a file makes
# CMake configure again.
function(vl_embed_files out_cpp prefix)
  set(text "// Generated from the files named below; do not edit.\n#include <cstddef>\n\n")
  foreach(path ${ARGN})
    get_filename_component(stem ${path} NAME_WE)
    file(READ ${path} hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
    string(APPEND text "// ${rel}\nextern const unsigned char ${prefix}${stem}[] = {\n${bytes}\n};\n"
                       "extern const size_t ${prefix}${stem}_size = ${size};\n\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  endforeach()
  file(CONFIGURE OUTPUT ${out_cpp} CONTENT "${text}" @ONLY)
endfunction()
