// Fatal exits. Failure is final where it is found: the code that meets bad
// input or an exhausted resource calls one of these, which print the message,
// flush both streams and end the process with the given status.
#pragma once

#include <cstddef>
#include <cstdio>

// Prints the formatted message on `stream` (stdout or stderr), flushes
// standard output and standard error and ends the process with `status`.
[[noreturn]] void tav_fatal(FILE* stream, int status, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Ends the process with `status` after flushing both streams.
[[noreturn]] void tav_exit(int status);

// "\n\aNO MEMORY in file %s:%d\n\n" on standard output, status 1.
[[noreturn]] void tav_no_memory(const char* module, int site);

// The capacity message, printed as a line: names the array that overflowed
// ("Size of the array %s exceeded.", e.g. "for the levels") and the compile-time parameter
// that bounds it; status 1.
[[noreturn]] void tav_capacity_exceeded(const char* array_desc, const char* parameter);

// Checked allocation: zero-filled, ends through tav_no_memory on failure.
// A zero count still yields a valid (one-byte) block.
void* tav_calloc(size_t count, size_t size, const char* module, int site);
void* tav_realloc(void* ptr, size_t count, size_t size, const char* module, int site);

template <typename T>
T* tav_alloc(size_t count, const char* module, int site) {
  return static_cast<T*>(tav_calloc(count, sizeof(T), module, site));
}
