// Weak stand-ins for the results of the earlier grounding stages (see
// upstream.h). The owning modules' definitions replace them at link time.
#include <cstdlib>

#include "grounding/upstream.h"
#include "pddl/pddl.h"

__attribute__((weak)) Fact grelevant_facts[MAX_RELEVANT_FACTS];
__attribute__((weak)) FactHashEntry* facts_hash[FACTS_HASH_SIZE];
__attribute__((weak)) BitTable lpos;
__attribute__((weak)) BitTable nlneg;
__attribute__((weak)) BitTable luse;
__attribute__((weak)) Action* gactions = nullptr;
__attribute__((weak)) Action* gdpactions = nullptr;
__attribute__((weak)) int gnum_dp_actions = 0;

__attribute__((weak)) int retrieve_fact_index(int predicate, uint64_t address, FactHashEntry** entry) {
  uint64_t key = address + (uint64_t)(int64_t)predicate;
  for (FactHashEntry* e = facts_hash[key % FACTS_HASH_SIZE]; e != nullptr; e = e->next) {
    if (e->predicate == predicate && e->key == key) {
      if (entry != nullptr) *entry = e;
      return e->index;
    }
  }
  if (entry != nullptr) *entry = nullptr;
  return -1;
}
