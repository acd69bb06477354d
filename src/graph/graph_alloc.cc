#include "graph/graph_alloc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"

void graph_internal_error(int site, const char* message) {
  tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", "ActionSubgraph", site, message);
}

void* graph_calloc(size_t count, size_t size, int site) {
  if (count == 0) count = 1;
  if (size == 0) size = 1;
  void* p = count > SIZE_MAX / size ? nullptr : calloc(count, size);
  if (p == nullptr) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  return p;
}

void* graph_calloc_lines(size_t count, size_t size, int site) {
  constexpr size_t line = 64;
  if (count == 0) count = 1;
  if (size == 0) size = 1;
  void* p = nullptr;
  if (count <= (SIZE_MAX - line) / size) {
    const size_t bytes = (count * size + line - 1) / line * line;
    p = aligned_alloc(line, bytes);
    if (p != nullptr) memset(p, 0, bytes);
  }
  if (p == nullptr) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  return p;
}

void* graph_malloc_lines(size_t count, size_t size, int site) {
  constexpr size_t line = 64;
  if (count == 0) count = 1;
  if (size == 0) size = 1;
  void* p = nullptr;
  if (count <= (SIZE_MAX - line) / size) p = aligned_alloc(line, (count * size + line - 1) / line * line);
  if (p == nullptr) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  return p;
}
