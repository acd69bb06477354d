/*
 * Finds the numeric comparisons above a move's level that the move breaks or pushes further from
 * holding, and costs them in the relaxed plan. A walk marks in M every comparison variable that
 * depends on a variable the move's action changes. It copies the move level's values into N, and
 * on insertion applies the action's effects to N. It then climbs the levels: at each later numeric
 * action it tests the marked preconditions and applies that action's non-assign effects to N, and
 * at the goal level it tests the marked goal comparisons. Each costing adds its act_cost and
 * latest act_time to the NegEffAccum.
 */
#include "heuristic/neg_numeric.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/numeric.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "heuristic/hvar.h"
#include "heuristic/relaxed_cost.h"
#include "model/numeric_model.h"

namespace {

// Parent tag for goal-level costings; at_once goal comparisons with a less-than operator may raise
// end_time even at times of MAXCOST or more.
constexpr int kGoalParent = -3;

bool trace_above(int level) { return RvR.verbose && RvR.info_search > level; }

float value_of(int cvar, const float* v) { return ri_eval_comp_var(cvar, v, v, true); }

// Supports comparison c, tested at level k, in the relaxed plan with the
// left operand fixed at its value after the move.
void cost_comparison(int c, int l, int k, int parent, NegEffAccum* acc, bool at_once) {
  float* N = Hvar.neg_eff_values;
  const int x = gcomp_var[c].first_op;
  const float nx = value_of(x, N);
  // The bounds of x are pinned to its post-move value only during the costing and restored
  // afterwards, so later evaluations see the common-level bounds unchanged.
  const float save_max = Hvar.common_level_max_values[x];
  const float save_min = Hvar.common_level_min_values[x];
  Hvar.common_level_max_values[x] = nx;
  Hvar.common_level_min_values[x] = nx;
  EvalCost rec{};
  rec.parent_action = parent;
  float r = compute_relaxed_fact_cost(-c, l, &rec, k, FLT_MAX);
  Hvar.common_level_max_values[x] = save_max;
  Hvar.common_level_min_values[x] = save_min;
  // Below heuristic 6 the costing still runs but nothing is added to acc.
  if (RvR.heuristic < 6) return;
  acc->cost += rec.act_cost;
  const int op = gcomp_var[c].op;
  const bool goal_less = parent == kGoalParent && at_once && (op == LESS_THAN_OP || op == LESS_THAN_OR_EQUAL_OP);
  if (rec.act_time > acc->end_time && (goal_less || rec.act_time < (float)MAXCOST)) acc->end_time = rec.act_time;
  if (parent == kGoalParent && at_once && goal_less && r == 0) printf("ZERO!!\n");
}

// Tests comparison c at level k and costs it when the move breaks it or
// moves it further away.
void test_comparison(int c, int l, int k, int parent, NegEffAccum* acc) {
  const float* V = vectlevel[k]->numeric.values;
  float* N = Hvar.neg_eff_values;
  // A value of 0.5 or more means c held at level k, so it is costed only if the move makes it fail
  // on N.
  if (V[c] >= 0.5f) {
    if (value_of(c, N) < 0.5f) cost_comparison(c, l, k, parent, acc, false);
    return;
  }
  const int x = gcomp_var[c].first_op;
  const int op = gcomp_var[c].op;
  const float nx = value_of(x, N), vx = value_of(x, V);
  // For an unsatisfied comparison, the left operand moving away counts as worse: for x > 5 with
  // level value 3 and post-move value 2, nx < vx, so it is costed with at_once true.
  const bool worse = ((op == GREATER_THAN_OP || op == GREATER_OR_EQUAL_OP) && nx < vx) ||
                     ((op == LESS_THAN_OP || op == LESS_THAN_OR_EQUAL_OP) && nx > vx);
  if (worse) {
    cost_comparison(c, l, k, parent, acc, true);
  } else if (value_of(c, N) < 0.5f) {
    cost_comparison(c, l, k, parent, acc, false);
  }
}

void walk(Neighbor* element, int l, NegEffAccum* acc, bool insertion) {
  const int a = element->act_pos;
  float* N = Hvar.neg_eff_values;
  uint32_t* M = Hvar.neg_eff_bit_vect_cvars;
  // M and N are rebuilt from level l on every walk.
  reset_bitarray(M, (size_t)gnum_block_compvar);
  const float* V0 = vectlevel[l]->numeric.values;
  std::memcpy(N, V0, (size_t)gnum_comp_var * sizeof(float));
  int tracked = 0;
  const EfConn& ef = gef_conn[a];
  for (int i = 0; i < ef.num_numeric_effects; i++) {
    const DescNumEff& d = ef.numeric_effects[i];
    // tracked counts the action's numeric effects; each later assign to a marked variable lowers
    // it, and the walk ends once it reaches zero.
    tracked++;
    mark_dependants(d.lval, M);
    // Only an insertion applies the action's effects; a removal keeps level l's values in N.
    if (insertion) eval_comp_var_non_recursive_effects(d.effect, N, N);
  }
  const bool check_stop = !insertion;
  for (int k = l + 1; k <= RvR.curr_plan_length; k++) {
    if (k == RvR.curr_plan_length) {
      // The comparisons of M used at the goal level, in rising order.
      const int16_t* used = vectlevel[k]->numeric.w_is_used;
      bool stop = false;
      for (int w = 0; w < gnum_block_compvar && !stop; w++) {
        for (uint32_t bits = M[w]; bits != 0; bits &= bits - 1) {
          // For example, word 1 with lowest bit 2 gives c = 34; an index at or past gnum_comp_var
          // ends the scan.
          const int c = w * 32 + __builtin_ctz(bits);
          if (c >= gnum_comp_var || (check_stop && local_search.continue_eval == 0)) {
            stop = true;
            break;
          }
          if (used[c] != 0 && is_comparison_op(gcomp_var[c].op)) test_comparison(c, l, k, kGoalParent, acc);
        }
      }
    } else {
      const ActionNode& node = vectlevel[k]->action;
      const int b = node.position;
      if (b >= 0 && gef_conn[b].is_numeric) {
        const EfConn& eb = gef_conn[b];
        auto scan = [&](const int32_t* list, int n) {
          for (int i = 0; i < n; i++) {
            // Comparisons appear in precondition lists as negative entries; non-negative entries
            // and unmarked comparisons are skipped.
            const int c = -list[i];
            if (list[i] >= 0 || !test_bit(M, (size_t)c)) continue;
            if (!insertion && trace_above(4) && vectlevel[k]->numeric.values[c] >= 0.5f) {
              printf("\nCheck act %d -- level %d, prec ", b, k);
              print_cvar_tree(c, k);
              printf(", val %f", (double)value_of(c, N));
            }
            test_comparison(c, l, k, b, acc);
          }
        };
        scan(eb.PC, eb.num_PC);
        if (eb.sf != nullptr) {
          scan(eb.sf->PC_overall, eb.sf->num_PC_overall);
          scan(eb.sf->PC_end, eb.sf->num_PC_end);
        }
        for (int j = 0; j < eb.num_numeric_effects; j++) {
          const DescNumEff& d = eb.numeric_effects[j];
          if (!test_bit(M, (size_t)d.lval)) continue;
          // An assign overwrites the variable, so the move's change stops there and its dependants
          // leave M; other effects update N.
          if (gcomp_var_effects[d.effect].op == ASSIGN_OP) {
            tracked--;
            sub_affects_list(d.lval, M);
          } else {
            eval_comp_var_non_recursive_effects(d.effect, N, N);
          }
        }
      }
    }
    if (k + 1 > RvR.curr_plan_length || tracked <= 0) break;
    if (check_stop && local_search.continue_eval == 0) break;
  }
}

}  // namespace

void ensure_neg_eff_scratch() {
  if (Hvar.neg_eff_values == nullptr)
    Hvar.neg_eff_values =
        static_cast<float*>(tav_calloc((size_t)gnum_comp_var + 1, sizeof(float), "H_relaxed", __LINE__));
  if (Hvar.neg_eff_bit_vect_cvars == nullptr) Hvar.neg_eff_bit_vect_cvars = alloc_vect((size_t)gnum_block_compvar);
}

void negative_numeric_effects(Neighbor* element, int l, NegEffAccum* acc) {
  const int a = element->act_pos;
  // Nothing is costed unless a level lies between l + 1 and the plan's length.
  if (a < 0 || !gef_conn[a].is_numeric || l + 1 >= RvR.curr_plan_length) return;
  ensure_neg_eff_scratch();
  walk(element, l, acc, true);
}

void action_remotion_negative_numeric_effects(Neighbor* element, int l, NegEffAccum* acc) {
  // The scratch is allocated here before any check, unlike in the insertion path.
  ensure_neg_eff_scratch();
  const int a = element->act_pos;
  if (a < 0 || !gef_conn[a].is_numeric || l >= RvR.curr_plan_length) return;
  // The removal walk runs only while continue_eval is exactly 1.
  if (l + 1 > RvR.curr_plan_length || local_search.continue_eval != 1) return;
  walk(element, l, acc, false);
}
