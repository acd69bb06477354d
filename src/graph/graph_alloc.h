// Checked allocation and the internal-error exit of the action graph.
#pragma once

#include <cstddef>

// "\n\aERROR in file ActionSubgraph:<site> ; <message> \n\n" on standard
// output, status 1.
[[noreturn]] void graph_internal_error(int site, const char* message);

// Zero-filled block of `count` bytes of `size`; exhausted memory ends the
// run through graph_internal_error with the out-of-memory message.
void* graph_calloc(size_t count, size_t size, int site);

// The same block left unfilled, for records that the caller writes in full
// before any read.
void* graph_malloc(size_t count, size_t size, int site);

template <typename T>
T* graph_alloc(size_t count, int site) {
  return static_cast<T*>(graph_calloc(count, sizeof(T), site));
}
