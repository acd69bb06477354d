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
  int capacity = 0;
  T& operator[](size_t i) { return rec[i]; }
  const T& operator[](size_t i) const { return rec[i]; }
};

// Makes records 0 .. count - 1 of `t` available: the first allocation takes
// `first_size` records (or more when count needs them), each growth doubles.
template <typename T>
void make_room(GrowTable<T>* t, int count, int first_size, const char* module, int site) {
  if (count <= t->capacity) return;
  size_t n = t->capacity > 0 ? static_cast<size_t>(t->capacity) : static_cast<size_t>(first_size > 0 ? first_size : 1);
  while (n < static_cast<size_t>(count)) n *= 2;
  if (n > static_cast<size_t>(INT_MAX)) n = static_cast<size_t>(INT_MAX);
  T* p;
  if (t->rec == nullptr) {
    // Zeroed by calloc: pages of a large table are not touched until used.
    p = static_cast<T*>(tav_calloc(n, sizeof(T), module, site));
  } else {
    p = static_cast<T*>(tav_realloc(t->rec, n, sizeof(T), module, site));
    memset(static_cast<void*>(p + t->capacity), 0, (n - static_cast<size_t>(t->capacity)) * sizeof(T));
  }
  t->rec = p;
  t->capacity = static_cast<int>(n);
}

// Sets every record the table holds to zero.
template <typename T>
void clear_records(GrowTable<T>* t) {
  if (t->rec != nullptr) memset(static_cast<void*>(t->rec), 0, static_cast<size_t>(t->capacity) * sizeof(T));
}
