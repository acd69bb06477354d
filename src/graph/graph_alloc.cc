#include "graph/graph_alloc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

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

namespace {

// Node arrays of the levels are carved from chunks of at least this many
// bytes, mapped with their pages in place: a level is made while the
// search runs, and taking its pages in one call costs less than a page
// fault on each of them at its first write.
constexpr size_t kLevelChunk = (size_t)256 << 10;
char* level_chunk = nullptr;
size_t level_chunk_left = 0;

}  // namespace

void* graph_level_block(size_t bytes, int site) {
  bytes = line_bytes(bytes, 1);
#if defined(__SANITIZE_ADDRESS__)
  // Separate blocks, so that the sanitizer sees the bounds of each.
  void* p = bytes == 0 ? nullptr : aligned_alloc(kLine, bytes);
  if (p == nullptr) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  return p;
#else
  if (bytes == 0) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  if (bytes > level_chunk_left) {
    const size_t page = 4096;
    size_t size = bytes > kLevelChunk ? bytes : kLevelChunk;
    if (size > SIZE_MAX - page) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
    size = (size + page - 1) / page * page;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
    level_chunk = static_cast<char*>(p);
    level_chunk_left = size;
  }
  void* p = level_chunk;
  level_chunk += bytes;
  level_chunk_left -= bytes;
  return p;
#endif
}
