/*
 * Maps RGBA colours to palette indices by walking from the root through eight levels, one bit of
 * each channel at a time. Nodes sit in one growing array and refer to each other by number, so the
 * links stay valid when the array moves. The init call creates the root that lookups and
 * insertions start from.
 */
#include "image/png/png_color_tree.h"

#include <cstdlib>

#include "image/deflate/byte_buffer.h"

static int32_t new_node(png_color_tree_t* t) {
  size_t needed = (t->count + 1) * sizeof(png_color_tree_node_t);
  if (needed > t->capacity) {
    void* p = t->nodes;
    if (!png_grow_block(&p, &t->capacity, needed)) return -1;
    t->nodes = static_cast<png_color_tree_node_t*>(p);
  }
  png_color_tree_node_t* n = &t->nodes[t->count];
  for (int i = 0; i < 16; i++) n->child[i] = -1;
  n->index = -1;
  return (int32_t)t->count++;
}

static unsigned branch(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int level) {
  // Opaque red (255, 0, 0, 255) takes child 8 + 1 = 9 at each level.
  return 8 * ((r >> level) & 1) + 4 * ((g >> level) & 1) + 2 * ((b >> level) & 1) + ((a >> level) & 1);
}

unsigned png_color_tree_init(png_color_tree_t* t) {
  t->nodes = nullptr;
  t->count = 0;
  t->capacity = 0;
  return new_node(t) < 0 ? 83 : 0;
}

void png_color_tree_free(png_color_tree_t* t) {
  std::free(t->nodes);
  t->nodes = nullptr;
  t->count = 0;
  t->capacity = 0;
}

int png_color_tree_get(const png_color_tree_t* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  int32_t node = 0;
  for (int level = 0; level < 8; level++) {
    node = t->nodes[node].child[branch(r, g, b, a, level)];
    if (node < 0) return -1;
  }
  return t->nodes[node].index;
}

unsigned png_color_tree_add(png_color_tree_t* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int index) {
  int32_t node = 0;
  for (int level = 0; level < 8; level++) {
    unsigned c = branch(r, g, b, a, level);
    int32_t next = t->nodes[node].child[c];
    if (next < 0) {
      next = new_node(t);
      if (next < 0) return 83;
      // Goes through t->nodes again because new_node may have moved the array.
      t->nodes[node].child[c] = next;
    }
    node = next;
  }
  // The first index wins when a colour is added twice.
  if (t->nodes[node].index < 0) t->nodes[node].index = index;
  return 0;
}
