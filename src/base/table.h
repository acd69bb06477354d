// Tables of plain records sized from the problem. A table takes its first
// size when its first record is needed and doubles whenever a record beyond
// its capacity is needed, so only exhausted memory limits it (the run then
// ends through tav_no_memory). Records are zero when they come into the
// table, as in a fresh static array. Growing may move the records: no
// pointer into a table is kept across a call that can grow it.
#pragma once

#include <climits>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "base/fatal.h"

template <typename T>
struct GrowTable {
  static_assert(std::is_trivially_copyable_v<T>, "records are moved by realloc");
  T* rec = nullptr;
  int capacity = 0;  // records allocated
  int ready = 0;     // records made available (and zeroed) so far
  T& operator[](size_t i) { return rec[i]; }
  const T& operator[](size_t i) const { return rec[i]; }
};

// Makes records 0 .. count - 1 of `t` available: the first allocation takes
// `first_size` records (or more when count needs them), each growth doubles.
// Records are zeroed when they first become available, so the pages of a
// large first size are not touched before the problem needs them.
template <typename T>
void make_room(GrowTable<T>* t, int count, int first_size, const char* module, int site) {
  if (count > t->capacity) {
    size_t n = t->capacity > 0 ? static_cast<size_t>(t->capacity)
                               : static_cast<size_t>(first_size > 0 ? first_size : 1);
    while (n < static_cast<size_t>(count)) n *= 2;
    if (n > static_cast<size_t>(INT_MAX)) n = static_cast<size_t>(INT_MAX);
    t->rec = static_cast<T*>(tav_realloc(t->rec, n, sizeof(T), module, site));
    t->capacity = static_cast<int>(n);
  }
  if (count > t->ready) {
    memset(static_cast<void*>(t->rec + t->ready), 0, static_cast<size_t>(count - t->ready) * sizeof(T));
    t->ready = count;
  }
}

// Sets every record made available so far to zero.
template <typename T>
void clear_records(GrowTable<T>* t) {
  if (t->ready > 0) memset(static_cast<void*>(t->rec), 0, static_cast<size_t>(t->ready) * sizeof(T));
}
