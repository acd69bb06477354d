// Checked allocation and the internal-error exit of the action graph.
#pragma once

#include <cstddef>

// "\n\aERROR in file ActionSubgraph:<site> ; <message> \n\n" on standard
// output, status 1.
[[noreturn]] void graph_internal_error(int site, const char* message);

// Zero-filled block of `count` bytes of `size`; exhausted memory ends the
// run through graph_internal_error with the out-of-memory message.
void* graph_calloc(size_t count, size_t size, int site);

template <typename T>
T* graph_alloc(size_t count, int site) {
  return static_cast<T*>(graph_calloc(count, sizeof(T), site));
}

// The same on a cache-line boundary (64 bytes), for the records and node
// arrays read in the hot loops. The block is never freed.
void* graph_calloc_lines(size_t count, size_t size, int site);

template <typename T>
T* graph_alloc_lines(size_t count, int site) {
  return static_cast<T*>(graph_calloc_lines(count, sizeof(T), site));
}

// A block of `bytes` (rounded up to whole cache lines) on a cache-line
// boundary, for the node arrays of a level. It is zero-filled: it lies in
// pages of an anonymous mapping that no other block shares and that are
// never given out again (the block is never freed).
void* graph_level_block(size_t bytes, int site);
