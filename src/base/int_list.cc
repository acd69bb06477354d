/*
 * Manages IntList cells with a global free pool: get_IntList pops a pooled cell before allocating,
 * trash_IntList splices a whole chain back, and free_intlist releases cells to the system.
 */
#include "base/int_list.h"

#include <cstdlib>

#include "base/fatal.h"

namespace {

// The out-of-memory message names the record module and the allocation site.
const char* const kModule = "memory";
const int SITE_INT_LIST = 11;
const int SITE_INT_LIST_POOL = 12;

}  // namespace

IntList* old_list = nullptr;

IntList* new_IntList() { return tav_alloc<IntList>(1, kModule, SITE_INT_LIST); }

IntList* get_IntList() {
  // Pooled cells keep their old item, so callers must set it; only fresh cells are zero.
  if (old_list == nullptr) return tav_alloc<IntList>(1, kModule, SITE_INT_LIST_POOL);
  IntList* c = old_list;
  old_list = c->next;
  c->next = nullptr;
  return c;
}

void trash_IntList(IntList* list) {
  if (list == nullptr) return;
  IntList* last = list;
  while (last->next != nullptr) last = last->next;
  last->next = old_list;
  old_list = list;
}

void free_intlist(IntList* list) {
  while (list != nullptr) {
    IntList* next = list->next;
    free(list);
    list = next;
  }
}
