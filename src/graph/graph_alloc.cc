#include "graph/graph_alloc.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sanitizer/asan_interface.h>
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

void* graph_calloc_lines(size_t count, size_t size, int site) {
  const size_t bytes = line_bytes(count, size);
  void* p = bytes == 0 ? nullptr : aligned_alloc(kLine, bytes);
  if (p == nullptr) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  memset(p, 0, bytes);
  return p;
}

namespace {

// Node arrays of the levels are carved from regions of at least this many
// bytes of address space. A level is made while the search runs; the pages
// of each block are taken in one call just before the caller writes them,
// which costs less than a page fault on each at its first write. The call
// takes the pages in steps of kPopulateStep bytes (at most 15 pages more
// than the blocks need): each call has a fixed cost besides its pages.
constexpr size_t kLevelRegion = (size_t)4 << 20;
constexpr size_t kPage = 4096;
constexpr size_t kPopulateStep = (size_t)64 << 10;
char* level_next = nullptr;       // first free byte of the region
char* level_populated = nullptr;  // end of the pages taken so far
char* level_end = nullptr;        // end of the region

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRedZone = kLine;
#else
constexpr size_t kRedZone = 0;
#endif

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

}  // namespace

void* graph_level_block(size_t requested, int site) {
  const size_t bytes = line_bytes(requested, 1);
  // Under the address sanitizer the region stays poisoned but for the
  // blocks handed out, and a line between two blocks stays poisoned too, so
  // that the sanitizer sees the bounds of each block.
  const size_t taken = bytes + kRedZone;
  if (bytes == 0 || taken > SIZE_MAX - kLevelRegion) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
  if (level_next == nullptr || taken > (size_t)(level_end - level_next)) {
    size_t size = taken > kLevelRegion ? taken : kLevelRegion;
    size = (size + kPage - 1) / kPage * kPage;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
    ASAN_POISON_MEMORY_REGION(p, size);
    level_next = level_populated = static_cast<char*>(p);
    level_end = level_next + size;
  }
  char* p = level_next;
  level_next += taken;
  if (level_next > level_populated) {
    size_t ahead = ((size_t)(level_next - level_populated) + kPopulateStep - 1) / kPopulateStep * kPopulateStep;
    if (ahead > (size_t)(level_end - level_populated)) ahead = (size_t)(level_end - level_populated);
    char* upto = level_populated + ahead;
    // Without the call (an older system) the pages come at their first
    // write; a refusal for want of memory ends the run.
    if (madvise(level_populated, (size_t)(upto - level_populated), kPopulateWrite) != 0 && errno == ENOMEM)
      graph_internal_error(site, "\nTAV:  sorry, I ran out of memory!\n");
    level_populated = upto;
  }
  ASAN_UNPOISON_MEMORY_REGION(p, requested);
  return p;
}
