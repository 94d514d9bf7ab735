/*
 * Turns symbol frequencies into prefix codes in two independent steps that share no state. The
 * first picks length-limited code lengths by package-merge: lists of leaves and paired items are
 * built round by round, and how often a leaf occurs in the final list's cheapest items is its
 * length. The second numbers the symbols from their lengths alone, so a decoder given the same
 * lengths can rebuild the codes.
 */
#include "image/deflate/huffman_lengths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A node of the package-merge lists: a leaf (symbol >= 0) or a package of two
// earlier nodes.
struct pm_node_t {
  uint64_t weight;
  int32_t symbol;
  int32_t left, right;
};

}  // namespace

unsigned huffman_code_lengths(uint32_t* lengths, const uint32_t* frequencies, size_t count, unsigned max_bits) {
  if (count == 0 || max_bits == 0 || (max_bits < 32 && count > (size_t(1) << max_bits))) return 80;
  if (max_bits > 31) max_bits = 31;
  std::memset(lengths, 0, count * sizeof lengths[0]);

  size_t used = 0;
  size_t last_used = 0;
  for (size_t s = 0; s < count; s++) {
    if (frequencies[s]) {
      used++;
      last_used = s;
    }
  }
  if (used <= 1) {
    size_t first = used ? last_used : 0;
    size_t second = first == 0 ? 1 : 0;
    lengths[first] = 1;
    if (second < count) lengths[second] = 1;
    return 0;
  }

  // Leaves sorted by frequency (stable), then max_bits - 1 rounds of packaging.
  // An optimal code of n symbols is never deeper than n - 1.
  const size_t lists = max_bits < used - 1 ? max_bits : used - 1;
  // Room for the leaves plus fewer than `used` packages per round, so the pool never moves and
  // node indices and references into it stay valid.
  const size_t pool_size = used + lists * used;
  pm_node_t* pool = static_cast<pm_node_t*>(std::malloc(pool_size * sizeof(pm_node_t)));
  int32_t* current = static_cast<int32_t*>(std::malloc(2 * used * sizeof(int32_t)));
  int32_t* merged = static_cast<int32_t*>(std::malloc(2 * used * sizeof(int32_t)));
  if (!pool || !current || !merged) {
    std::free(pool);
    std::free(current);
    std::free(merged);
    return 83;
  }
  size_t nodes = 0;
  for (size_t s = 0; s < count; s++) {
    if (frequencies[s]) pool[nodes++] = pm_node_t{frequencies[s], (int32_t)s, -1, -1};
  }
  // Sorting must precede the rounds: from here on a leaf's rank is its pool index, and packages
  // refer to their children by index.
  std::stable_sort(pool, pool + used, [](const pm_node_t& a, const pm_node_t& b) { return a.weight < b.weight; });

  size_t current_size = used;
  for (size_t i = 0; i < used; i++) current[i] = (int32_t)i;
  for (size_t round = 1; round < lists; round++) {
    // Pair consecutive items into packages and merge them with the leaves.
    size_t packages_start = nodes;
    // An odd item at the end has no partner and is dropped from this round.
    for (size_t i = 0; i + 1 < current_size; i += 2) {
      const pm_node_t& a = pool[current[i]];
      const pm_node_t& b = pool[current[i + 1]];
      pool[nodes++] = pm_node_t{a.weight + b.weight, -1, current[i], current[i + 1]};
    }
    size_t leaf = 0, pkg = packages_start, out = 0;
    while (leaf < used || pkg < nodes) {
      if (pkg >= nodes || (leaf < used && pool[leaf].weight <= pool[pkg].weight)) merged[out++] = (int32_t)leaf++;
      else merged[out++] = (int32_t)pkg++;
      if (out == 2 * used - 2) break;  // later items are never chosen
    }
    std::swap(current, merged);
    current_size = out;
  }

  // Each leaf occurrence among the first 2n - 2 items adds one to its length.
  int32_t stack[64];
  // Frequencies 1, 1, 2, 4 with max_bits 3 end in the weights 1, 1, 2, 2, 4, 4, the second 2 and
  // second 4 being packages; counting their leaves gives lengths 3, 3, 2, 1.
  for (size_t i = 0; i < 2 * used - 2 && i < current_size; i++) {
    size_t depth = 0;
    stack[depth++] = current[i];
    while (depth) {
      const pm_node_t& n = pool[stack[--depth]];
      if (n.symbol >= 0) {
        lengths[n.symbol]++;
      } else {
        stack[depth++] = n.left;
        stack[depth++] = n.right;
      }
    }
  }
  std::free(pool);
  std::free(current);
  std::free(merged);
  return 0;
}

void huffman_reversed_codes(uint32_t* codes, const uint32_t* lengths, size_t count) {
  // Lengths index this array directly, so they must not exceed 15.
  uint32_t per_length[16] = {0};
  for (size_t s = 0; s < count; s++) per_length[lengths[s]]++;
  // Unused symbols take no code space; counting them would shift every first code.
  per_length[0] = 0;
  uint32_t next[16];
  uint32_t code = 0;
  next[0] = 0;
  for (unsigned len = 1; len <= 15; len++) {
    // Lengths 3, 3, 2, 1 give first codes 0, 2 and 6 for lengths 1 to 3, hence the codes 110, 111,
    // 10, 0.
    code = (code + per_length[len - 1]) << 1;
    next[len] = code;
  }
  for (size_t s = 0; s < count; s++) {
    uint32_t len = lengths[s];
    uint32_t c = len ? next[len]++ : 0;
    uint32_t r = 0;
    for (uint32_t i = 0; i < len; i++) {
      // The lowest bit of `c` moves out first and ends up highest: 110 is stored as 011.
      r = (r << 1) | (c & 1);
      c >>= 1;
    }
    codes[s] = r;
  }
}
