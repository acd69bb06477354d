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

namespace {

constexpr size_t kLine = 64;

// Bytes of count elements of size bytes (each at least 1), rounded up to
// whole cache lines; 0 when that does not fit a size_t.
size_t line_bytes(size_t count, size_t size) {
  if (count == 0) count = 1;
  if (size == 0) size = 1;
  if (count > (SIZE_MAX - kLine) / size) return 0;
  return (count * size + kLine - 1) / kLine * kLine;
}

}  // namespace

void* graph_malloc_lines(size_t count, size_t size, int site) {
  const size_t bytes = line_bytes(count, size);
  void* p = bytes == 0 ? nullptr : aligned_alloc(kLine, bytes);
  if (p == nullptr) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  return p;
}

void* graph_calloc_lines(size_t count, size_t size, int site) {
  void* p = graph_malloc_lines(count, size, site);
  memset(p, 0, line_bytes(count, size));
  return p;
}
