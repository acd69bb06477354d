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

// Folds TRUE and FALSE through NOT, AND and OR; an AND or OR left with one
// child becomes that child.
__attribute__((weak)) void cleanup_wff(WffNode** w) {
  WffNode* n = *w;
  if (n == nullptr) return;
  if (n->connective == NOT) {
    cleanup_wff(&n->son);
    if (n->son->connective == CONST_TRUE || n->son->connective == CONST_FALSE) {
      n->connective = n->son->connective == CONST_TRUE ? CONST_FALSE : CONST_TRUE;
      free_WffNode(n->son);
      n->son = nullptr;
    }
    return;
  }
  if (n->connective != AND && n->connective != OR) return;
  const int absorbing = n->connective == AND ? CONST_FALSE : CONST_TRUE;
  const int neutral = n->connective == AND ? CONST_TRUE : CONST_FALSE;
  WffNode* kept = nullptr;
  WffNode* last = nullptr;
  bool absorbed = false;
  WffNode* c = n->children;
  while (c != nullptr) {
    WffNode* next = c->next;
    c->next = c->prev = nullptr;
    cleanup_wff(&c);
    if (c->connective == absorbing) absorbed = true;
    if (c->connective == neutral || c->connective == absorbing) {
      free_WffNode(c);
    } else {
      c->prev = last;
      if (last == nullptr) kept = c; else last->next = c;
      last = c;
    }
    c = next;
  }
  n->children = kept;
  if (absorbed || kept == nullptr) {
    free_WffNode(kept);
    n->children = nullptr;
    n->connective = absorbed ? absorbing : neutral;
  } else if (kept->next == nullptr) {
    kept->prev = nullptr;
    n->children = nullptr;
    free_WffNode(n);
    *w = kept;
  }
}

__attribute__((weak)) int gnum_intersected_types[MAX_TYPES];
__attribute__((weak)) int gintersected_types[MAX_TYPES][MAX_TYPE_INTERSECTIONS];
