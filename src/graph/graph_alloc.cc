#include "graph/graph_alloc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

void* graph_malloc(size_t count, size_t size, int site) {
  if (count == 0) count = 1;
  if (size == 0) size = 1;
  void* p = count > SIZE_MAX / size ? nullptr : malloc(count * size);
  if (p == nullptr) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  return p;
}
