// Colour lookup tree: 16 ways, eight levels. Level i branches on bit i of
// red, green, blue and alpha as child 8r + 4g + 2b + a; the node after the
// last level holds a palette index.
#pragma once
#include <cstddef>
#include <cstdint>

struct png_color_tree_node_t {
  int32_t child[16];  // node numbers, -1 = none
  int32_t index;      // palette index at the last level, -1 = none
};

struct png_color_tree_t {
  png_color_tree_node_t* nodes;  // node 0 is the root
  size_t count;
  size_t capacity;  // in bytes
};

// 83 when out of memory.
unsigned png_color_tree_init(png_color_tree_t* t);
void png_color_tree_free(png_color_tree_t* t);
// Index of the colour, or -1.
int png_color_tree_get(const png_color_tree_t* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Adds the colour with that index unless present (83 when out of memory).
unsigned png_color_tree_add(png_color_tree_t* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int index);
