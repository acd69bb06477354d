/*
 * Implements the fatal exits and checked allocations. tav_fatal and the memory and capacity
 * messages print, then end through tav_exit. tav_exit flushes both streams so buffered output is
 * not lost at exit. The calloc and realloc wrappers send every failure to tav_no_memory with
 * status 1.
 */
#include "base/fatal.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

void tav_exit(int status) {
  fflush(stdout);
  fflush(stderr);
  exit(status);
}

void tav_fatal(FILE* stream, int status, const char* fmt, ...) {
  // Flushing stdout before printing keeps earlier standard output ahead of a message written to
  // stderr.
  fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stream, fmt, ap);
  va_end(ap);
  tav_exit(status);
}

void tav_no_memory(const char* module, int site) {
  tav_fatal(stdout, 1, "\n\aNO MEMORY in file %s:%d\n\n", module, site);
}

void tav_capacity_exceeded(const char* array_desc, const char* parameter) {
  tav_fatal(stdout, 1,
            "\n\nWarning:  Problem size too large. \n   Size of the array %s exceeded.\n"
            "   TAV should be recompiled with a higher value for the parameter %s.\n"
            "   If the source code is not available, please contact the authors of TAV.\n",
            array_desc, parameter);
}

void* tav_calloc(size_t count, size_t size, const char* module, int site) {
  // Zero counts or sizes become 1 x 1, so a null from calloc always means exhaustion.
  if (count == 0 || size == 0) count = size = 1;
  void* p = calloc(count, size);
  if (p == nullptr) tav_no_memory(module, site);
  return p;
}

void* tav_realloc(void* ptr, size_t count, size_t size, const char* module, int site) {
  if (count == 0 || size == 0) count = size = 1;
  // Checks that count * size fits before multiplying; an overflow is reported as no memory.
  if (count > SIZE_MAX / size) tav_no_memory(module, site);
  void* p = realloc(ptr, count * size);
  if (p == nullptr) tav_no_memory(module, site);
  return p;
}
