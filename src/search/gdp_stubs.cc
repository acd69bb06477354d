// Stubs of the support of derived preconditions through sets of basic
// facts: until it exists, a derived fact offers no set and no achiever, so
// the relaxed plan costs it as unsupportable.
#include "heuristic/search_callbacks.h"

int create_gdp_path_for(int, int, int, GdpTupleStore*) { return 0; }
int dg_choose_best_facts_set(GdpTupleStore*, int) { return -1; }
const int* gdp_tuple_facts(GdpTupleStore*, int, int* count) {
  *count = 0;
  return nullptr;
}
int choose_best_action_for_derived_predicate(GdpTupleStore*, int, int, int* best, int* best_level, int) {
  *best = -1;
  *best_level = 0;
  return 0;
}
