#include "forward/search.h"

#include <cstring>

#include "base/fatal.h"

int32_t gevaluated_states;
int32_t gmax_search_depth;
int32_t max_state_facts;
int32_t gplan_ops[3000];
int32_t gnum_plan_ops;

// Number of composite numeric variables (numeric model).
extern int gnum_comp_var;

State* new_State(int capacity) {
  State* s = tav_alloc<State>(1, "search", __LINE__);
  s->facts = tav_alloc<int32_t>(capacity > 0 ? capacity : 1, "search", __LINE__);
  s->num_facts = 0;
  s->values = nullptr;
  return s;
}

void source_to_dest(State* dest, State* src) {
  if (dest->facts == nullptr) dest->facts = tav_alloc<int32_t>(src->num_facts, "search", __LINE__);
  if (src->num_facts > 0) memcpy(dest->facts, src->facts, sizeof(int32_t) * src->num_facts);
  dest->num_facts = src->num_facts;
  if (src->values != nullptr) {
    dest->values = tav_alloc<float>(gnum_comp_var, "search", __LINE__);
    if (gnum_comp_var > 0) memcpy(dest->values, src->values, sizeof(float) * gnum_comp_var);
  }
}

bool do_best_first_search() {
  tav_fatal(stderr, 1, "\nTAV: best-first search is not available in this build\n");
}

bool do_enforced_hill_climbing(State*, State*) {
  tav_fatal(stderr, 1, "\nTAV: enforced hill-climbing is not available in this build\n");
}
