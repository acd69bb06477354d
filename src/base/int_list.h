// Lists of ints and their shared pool of free cells. Every allocation is
// checked; exhausted memory ends the process through tav_no_memory with
// status 1.
#pragma once

#include <cstdint>

// A cell of a list of ints.
struct IntList {
  int32_t item;
  IntList* next;
};

// Pool of free IntList cells, a plain chain through `next`.
extern IntList* old_list;

// A fresh zero-filled cell, never from the pool.
IntList* new_IntList();
// The first pooled cell (next cleared, item left as it was), or a fresh one.
IntList* get_IntList();
// Gives a whole chain back to the pool, in front of the cells already there.
void trash_IntList(IntList* list);
// Releases every cell of the chain to the system.
void free_intlist(IntList* list);
