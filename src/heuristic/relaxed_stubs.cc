// STUB until the relaxed-plan costing lands: minimal stand-ins so that the
// move evaluations link. Whoever merges second deletes this file.
#include "base/bits.h"
#include "heuristic/hvar.h"
#include "heuristic/relaxed_calls.h"

float compute_relaxed_fact_cost(int, int, EvalCost* cost, int, float) {
  cost->best_action = -1;
  return 0;
}
int insert_action_inlist(int action, int) {
  if (action < 0 || test_bit(Hvar.bit_vect_actions, (size_t)action)) return 0;
  set_bit(Hvar.bit_vect_actions, (size_t)action);
  Hvar.num_actions_define_cost++;
  return 1;
}
void insert_supported_preconds(int) {}
void update_supported_precond_for_action(int) {}
void remove_action_mutex_facts_in_bitvect(int action, uint32_t* facts) {
  (void)action;
  (void)facts;
}
void build_total_supported_facts_relaxed_plan_bit_vector(int, int) {}
