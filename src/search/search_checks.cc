// Re-checks of a graph that looks finished, and the comparison of
// quasi-solutions.
#include <cstdio>

#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/action_cost.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "grounding/plops.h"
#include "model/queries.h"
#include "search/search_checks.h"

namespace {

void check_comparison(int k, int level, bool at_start) {
  const bool ok = at_start ? is_num_prec_satisfied(k, level) : is_num_prec_satisfied_after_start(k, level);
  if (!ok && vectlevel[level]->numeric.false_position[k] < 0) insert_unsup_numeric_fact(k, level);
}

void check_fact(int f, int level) {
  if (fact_is_supported(f, level)) return;
  FactNode& node = vectlevel[level]->fact[f];
  if (node.false_position < 0 && gft_conn[f].fact_type != FT_TIMED) insert_unsup_fact(&node);
}

void check_list(const int32_t* list, int n, int level, bool at_start) {
  for (int i = 0; i < n; i++) {
    if (list[i] < 0)
      check_comparison(-list[i], level, at_start);
    else
      check_fact(list[i], level);
  }
}

// Whether every condition of goal action a (its disjunct of the goal) holds
// at level g. Conditions on timed facts are judged by the timed-goal checks.
bool goal_disjunct_holds_at(int a, int g) {
  const EfConn& ef = gef_conn[a];
  for (int i = 0; i < ef.num_PC; i++) {
    const int c = ef.PC[i];
    if (c < 0) {
      if (!is_num_prec_satisfied(-c, g)) return false;
    } else if (gft_conn[c].fact_type != FT_TIMED && !fact_is_supported(c, g)) {
      return false;
    }
  }
  return true;
}

// A goal action's disjunct must hold at the end of the plan, not only at
// its own level: an action above it may have undone a condition. Such a
// goal action is removed, which leaves the goal fact it added to repair.
void remove_undone_goal_actions() {
  const int g = RvR.curr_plan_length;
  if (g < 0 || g > MAX_PLAN_LENGTH || vectlevel[g] == nullptr) return;
  for (int l = 0; l < g; l++) {
    const ActionNode& act = vectlevel[l]->action;
    const int a = act.position;
    if (a < 0 || !act.w_is_used || !is_artificial_action(a) || goal_disjunct_holds_at(a, g)) continue;
    remove_action_through_plan_change(a, l, RvR.remove_useless_acts);
  }
}

}  // namespace

int remove_short_self_interfering_actions() {
  if (!RvR.durative_actions) return 0;
  int removed = 0;
  for (int l = 0; l < RvR.curr_plan_length && l < MAX_PLAN_LENGTH; l++) {
    GraphLevel* lev = vectlevel[l];
    if (lev == nullptr) continue;
    const int a = lev->action.position;
    if (a < 0 || lev->action.w_is_used == 0 || is_artificial_action(a)) continue;
    const EfConn& e = gef_conn[a];
    // A plain action is one happening; the parts of a split action stand
    // on levels of their own.
    if (!e.has_duration || e.split_mark == SPLIT_MARK_START || e.split_mark == SPLIT_MARK_END) continue;
    // Durations are floats rounded to four decimals: the separation is
    // compared as a float too, or a duration written exactly as long as the
    // separation (0.0001 as a float lies below 0.0001 as a double) would
    // count as shorter.
    if (!(get_action_time(a, l) < (float)RvR.time_tolerance)) continue;
    const SourceAtoms& atoms = kept_source_atoms(a);
    if (!source_happenings_interfere(atoms, 0, atoms, 1)) continue;
    remove_action_through_plan_change(a, l, RvR.remove_useless_acts);
    if (lev->action.position != a) removed++;
  }
  return removed;
}

void check_num_prec() {
  if (RvR.curr_plan_length < 0) return;
  remove_undone_goal_actions();
  for (int l = 0; l < RvR.curr_plan_length; l++) {
    const ActionNode& act = vectlevel[l]->action;
    if (act.position < 0 || !act.w_is_used) continue;
    const EfConn& ef = gef_conn[act.position];
    check_list(ef.PC, ef.num_PC, l, true);
    if (ef.sf != nullptr) {
      check_list(ef.sf->PC_overall, ef.sf->num_PC_overall, l, false);
      check_list(ef.sf->PC_end, ef.sf->num_PC_end, l, false);
    }
  }
  const int g = RvR.curr_plan_length;
  // The fact goals must hold at the goal level, derived ones included.
  if (RvR.goal_state != nullptr)
    for (int i = 0; i < RvR.goal_state->num_facts; i++)
      if (RvR.goal_state->facts[i] >= 0) check_fact(RvR.goal_state->facts[i], g);
  const LevelNumericState& num = vectlevel[g]->numeric;
  for (int k = 0; k < gnum_comp_var; k++)
    if (num.w_is_goal[k] != 0 && !is_num_prec_satisfied(k, g) && num.false_position[k] < 0)
      insert_unsup_numeric_fact(k, g);
}

int is_quasi_sol_better() {
  const bool better = RvR.num_unsup_tmd_facts < RvR.qs_num_unsup_tmd ||
                      (RvR.num_unsup_tmd_facts == RvR.qs_num_unsup_tmd && RvR.num_plan_actions < RvR.qs_num_actions);
  if (RvR.verbose && RvR.info_search > 2)
    printf(better ? "\n\n !!!  Find BETTER quasi-solution " : "\n\n !!!  Find WORSE quasi-solution ");
  return better ? 1 : 0;
}
