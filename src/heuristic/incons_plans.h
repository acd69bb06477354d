// Relaxed plans that follow the best achievers of the reachability
// information: the ranking of unsupported facts by what their support would
// threaten, the lookahead plan of the needs still open from a level (cached
// per level for one search step), and the facts and actions the relaxed plan
// of each unsupported fact relies on.
#pragma once

#include "heuristic/eval_cost.h"

// Number of open unsupported facts (other than `repaired`) threatened by the
// relaxed plan of `fact` at `level`; *cost and *time receive the plan's cost
// and the fact's estimated time. Callers pass reset 1 and the fact itself as
// `repaired`.
float compute_constr_fact(int repaired, int fact, int level, int reset, int base_level, float* cost, float* time);
// For a ranking that does not read the value of compute_constr_fact(repaired,
// fact, level, 1, level, ...): the same writes (the relaxed plan's fact and
// action sets, and the costs and durations of the actions it reads, which a
// level's evaluation stores in the action records) without working out the
// value. Stands for the call only while constr_fact_writes_stand_for_ranking()
// (the call prints nothing then). Under a held plan, as the call.
void constr_fact_writes(int repaired, int fact, int level);
bool constr_fact_writes_stand_for_ranking();
// A caller that ranks several unsupported facts by compute_constr_fact on a
// plan it does not change in between holds the plan for the ranking: what
// the rankings read of the levels and of the inconsistency lists is then
// read once. Calls nest; the plan must not change until the last release.
void hold_plan_for_ranking();
void release_plan_after_ranking();
// Holds the plan for the scope.
struct PlanHeldForRanking {
  PlanHeldForRanking() { hold_plan_for_ranking(); }
  ~PlanHeldForRanking() { release_plan_after_ranking(); }
  PlanHeldForRanking(const PlanHeldForRanking&) = delete;
  PlanHeldForRanking& operator=(const PlanHeldForRanking&) = delete;
};
// Adds the relaxed plan of a fact; 0 nothing added, MAXCOST refused, else
// the plan's action count.
int build_fast_relaxed_plan_for_fact(int fact, int level, int passed);
// Fills the level's next-goals cache (valid for one search step).
void build_relaxed_plan_for_next_goals(int level);
// The lookahead plan after the move `element` into result's weight,
// num_actions and act_cost.
void build_relaxed_plan_from_action_for_next_goals(const Neighbor* element, EvalCost* result);
// The relaxed plan of `fact` (then of `target` once, at depth 0); depth 0
// starts a new plan. The plan's action count.
int compute_relaxed_plan_for_inconsistence(int fact, int target, int level, int record_level, int depth);
int fast_relaxed_plan_for_inconsistence(int fact, int level, int depth);
// Rebuilds the relaxed sets of the unsupported facts whose supporting facts
// stopped being true (once per search step).
void search_step_check_supported_fact_in_relaxed_plan_for_inconsistences();
// Union of the relaxed facts of the open unsupported facts at `level` or
// above whose plans do not use `action` (any with action < 0) into
// Hvar.incons_bit_vect_facts.
void build_total_supported_facts_relaxed_plan_bit_vector(int action, int level);
// define_supported_fact_for_relaxed_plan_of_inconsistences is declared with
// the graph's callbacks.
