/*
 * Computes relaxed numeric reachability over the composite numeric variables. Upper and lower
 * bound arrays are widened by action effects, arithmetic nodes are re-derived by interval
 * arithmetic, and comparisons become 0/1 flags that stay 1 once set. For each comparison it also
 * keeps the best increasing, decreasing or assigning action and how many repetitions that action
 * needs; set_best_for_compvar and cri_insert_numeric_ftcost fill these. verify_num_preconditions
 * marks the comparisons the bounds make true and lowers each action's count of unsatisfied numeric
 * preconditions, using the action-by-comparison table that count_unsatisfied_num_preconds fills. A
 * cache of single-effect actions gives a short path for applying effects.
 */
#include "heuristic/numeric_intervals.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "graph/action_cost.h"
#include "graph/numeric.h"
#include "graph/timed_windows.h"
#include "heuristic/hvar.h"
#include "heuristic/reach.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"

namespace {

bool is_cmp(int op) { return is_comparison_op(op); }

// The variable an effect changes and its amount expression.
inline int eff_var(int effect) { return gcomp_var_effects[effect].first_op; }
inline int eff_amount(int effect) { return gcomp_var_effects[effect].second_op; }

// Calls fn(j) for every composite variable j depending on `v` (v included),
// in rising index order.
template <typename Fn>
void for_each_dependent(int v, Fn fn) {
  const uint32_t* row = Numeric.affects[v];
  const int words = (int)bit_words((size_t)gnum_comp_var);
  // Numeric.affects[v] is a bit row over the composite variables. It is scanned a 32-bit word at a
  // time: the lowest set bit is taken and then cleared, giving j = w*32 + bit. Bits past
  // gnum_comp_var in the last word are ignored.
  for (int w = 0; w < words; w++) {
    uint32_t word = row[w];
    while (word != 0) {
      int b = __builtin_ctz(word);
      word &= word - 1;
      int j = (w << 5) + b;
      if (j < gnum_comp_var) fn(j);
    }
  }
}

// True when j is among the nodes computed from v, read from v's row of Numeric.affects.
inline bool depends_on(int j, int v) { return test_bit(Numeric.affects[v], (size_t)j); }

// Counts, for each plain variable inside `node`, how many tested comparisons need it to rise (inc)
// or fall (dec), and keeps `tested` as the set of variables with a nonzero count. A comparison
// sets the directions itself: for x < y, x must fall and y must rise, so the `increase` passed at
// the top is not used. With delta > 0 a count is added; otherwise one is removed. A variable's bit
// is cleared only when both of its counts are at most zero.
void walk_tested(int node, int32_t* inc, int32_t* dec, uint32_t* tested, bool increase, int delta) {
  if (node < 0 || node >= gnum_comp_var) return;
  const CompositeNumVar& c = gcomp_var[node];
  switch (c.op) {
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
      walk_tested(c.first_op, inc, dec, tested, false, delta);
      walk_tested(c.second_op, inc, dec, tested, true, delta);
      break;
    case EQUAL_OP:
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP:
      walk_tested(c.first_op, inc, dec, tested, true, delta);
      walk_tested(c.second_op, inc, dec, tested, false, delta);
      break;
    case MUL_OP:
      // A factor reverses direction only when the other factor is a negative constant. Any other
      // factor, even a variable that may be negative, counts as positive.
      walk_tested(c.first_op, inc, dec, tested, increase != is_negative_constant(c.second_op), delta);
      walk_tested(c.second_op, inc, dec, tested, increase != is_negative_constant(c.first_op), delta);
      break;
    case PLUS_OP:
      walk_tested(c.first_op, inc, dec, tested, increase, delta);
      walk_tested(c.second_op, inc, dec, tested, increase, delta);
      break;
    case DIV_OP:
      walk_tested(c.first_op, inc, dec, tested, increase != is_negative_constant(c.second_op), delta);
      // Raising a divisor lowers the quotient unless the numerator is a negative constant, so by
      // default the divisor takes the opposite way from the quotient.
      walk_tested(c.second_op, inc, dec, tested, increase == is_negative_constant(c.first_op), delta);
      break;
    case MINUS_OP:
      walk_tested(c.first_op, inc, dec, tested, increase, delta);
      walk_tested(c.second_op, inc, dec, tested, !increase, delta);
      break;
    case UMINUS_OP:
      walk_tested(c.first_op, inc, dec, tested, !increase, delta);
      break;
    case VARIABLE_OP:
      if (delta > 0) {
        set_bit(tested, (size_t)node);
        if (increase) inc[node]++;
        else dec[node]++;
      } else {
        if (increase) inc[node]--;
        else dec[node]--;
        if (inc[node] <= 0 && dec[node] < 1) clear_bit(tested, (size_t)node);
      }
      break;
    default:
      break;
  }
}

// Which ways the left side minus the right side of comparison `node` moves
// when node `v` rises: 1 up, 2 down, 3 both, read as walk_tested reads the
// expression (a divisor, a subtrahend or a negative constant factor turns
// the way round; other factors count as positive).
int rise_ways(int node, int v, bool up) {
  if (node < 0 || node >= gnum_comp_var) return 0;
  // When v occurs several times, the ways of all occurrences are ORed together, so x - x with v =
  // x gives 1 | 2 = 3.
  if (node == v) return up ? 1 : 2;
  const CompositeNumVar& c = gcomp_var[node];
  switch (c.op) {
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
    case EQUAL_OP:
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP:
    case MINUS_OP:
      // Comparisons are read as left minus right, so like a subtraction they reverse the way of
      // their right side.
      return rise_ways(c.first_op, v, up) | rise_ways(c.second_op, v, !up);
    case DIV_OP:
      return rise_ways(c.first_op, v, up != is_negative_constant(c.second_op)) |
             rise_ways(c.second_op, v, up == is_negative_constant(c.first_op));
    case MUL_OP:
      return rise_ways(c.first_op, v, up != is_negative_constant(c.second_op)) |
             rise_ways(c.second_op, v, up != is_negative_constant(c.first_op));
    case PLUS_OP:
      return rise_ways(c.first_op, v, up) | rise_ways(c.second_op, v, up);
    case UMINUS_OP:
      return rise_ways(c.first_op, v, !up);
    default:
      return 0;
  }
}

// Scaling effects cannot be estimated by this planner.
[[noreturn]] void refuse_scaling() {
  tav_fatal(stdout, 1, "\nThis version of TAV doesn't support SCALE_UP and SCALE_DOWN effects\n");
}

// Bounds of the variables written by ri_apply_action_effects_to_max_min_value
// as they were before its first effect.
struct SavedBounds {
  int var;
  float upper;
  float lower;
};
// Cleared at the start of each multi-effect application. It holds one entry per variable written
// so far and is searched linearly.
std::vector<SavedBounds> before_effects;

}  // namespace

// Gives how many times an effect of size `amount` must be applied to close `gap`, rounded up and
// at least 1. For example, gap 7 and amount 2 give 3.5, so 4. A zero amount, which makes the
// quotient infinite or NaN, gives 1. A gap that is already closed (at most 0) also gives 1. A
// quotient at or past MAXCOST is capped at MAXCOST.
int repetitions_for(float gap, float amount) {
  float x = gap / amount;
  if (!std::isfinite(x)) return 1;
  float c = std::ceil(x);
  if (!(c >= -2147483648.0f && c < 2147483648.0f)) return 1;
  if (c >= (float)MAXCOST) return MAXCOST;
  int k = (int)c;
  return k < 1 ? 1 : k;
}

// When cvar is a comparison, `increase` has no effect, because comparison nodes choose the
// directions of their operands.
void add_tested_vars_for_cvar(int cvar, int32_t* inc, int32_t* dec, uint32_t* tested, bool increase) {
  walk_tested(cvar, inc, dec, tested, increase, 1);
}

void sub_tested_vars_for_cvar(int cvar, int32_t* inc, int32_t* dec, uint32_t* tested, bool increase) {
  walk_tested(cvar, inc, dec, tested, increase, -1);
}

// Counts the numeric preconditions of action ef, taken from its start, overall and end lists, that
// are not in `satisfied`. Numeric preconditions appear as negated comparison indices, so entries
// that are positive or zero are skipped. The table Numeric.num_prec_actions is created on the
// first call and records each comparison-action pair. A pair already recorded, whether in this
// call or an earlier one, is not counted again.
int count_unsatisfied_num_preconds(int ef, const uint32_t* satisfied) {
  if (Numeric.num_prec_actions.rows == nullptr)
    init_bit_table(&Numeric.num_prec_actions, (uint64_t)gnum_ef_conn, (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 1));
  const EfConn& e = gef_conn[ef];
  // Actions with sf set add their overall and end preconditions; other actions have only PC.
  const int32_t* lists[3] = {e.PC, nullptr, nullptr};
  int sizes[3] = {e.num_PC, 0, 0};
  if (e.sf != nullptr) {
    lists[1] = e.sf->PC_overall;
    sizes[1] = e.sf->num_PC_overall;
    lists[2] = e.sf->PC_end;
    sizes[2] = e.sf->num_PC_end;
  }
  int n = 0;
  for (int l = 0; l < 3; l++) {
    for (int i = 0; i < sizes[l]; i++) {
      int c = -lists[l][i];
      if (c <= 0 || c >= gnum_comp_var) continue;
      if (check_bit_in_bit_table(c, (uint64_t)ef, Numeric.num_prec_actions)) continue;  // counted once
      insert_bit_in_bit_table(c, (uint64_t)ef, Numeric.num_prec_actions);
      if (!test_bit(satisfied, (size_t)c)) n++;
    }
  }
  return n;
}

// Offers action ef, through its numeric effect `effect`, as the way to make comparison cvar true
// in direction `kind`. For an increase, the gap is the right side's lower bound minus the left
// side's upper bound. For example, left upper 3, right lower 10 and amount upper 2 give gap 7 and
// k = 4, so cost and time are the action's values times 4. The entry is replaced when the slot is
// empty, when k is smaller, or on a tie in k with a lower weighted cost.
void cri_insert_numeric_ftcost(int cvar, int ef, int effect, int kind) {
  const int lhs = gcomp_var[cvar].first_op, rhs = gcomp_var[cvar].second_op;
  const int amt = eff_amount(effect);
  const float* U = Hvar.ri_max_values;
  const float* L = Hvar.ri_min_values;
  float gap = kind == INCREASE_OP ? L[rhs] - U[lhs] : L[lhs] - U[rhs];
  int k = repetitions_for(gap, U[amt]);
  float cost = get_action_cost(ef, -1, nullptr) * (float)k;
  float time = get_action_time(ef, 0) * (float)k;
  float w = weighted_cost(cost, time);
  int32_t* slot = kind == INCREASE_OP ? &Hvar.ri_best_increase_act[cvar] : &Hvar.ri_best_decrease_act[cvar];
  if (*slot == -1 || k < Hvar.ri_cvar_num_actions[cvar] ||
      (k == Hvar.ri_cvar_num_actions[cvar] && w < Hvar.ri_cvar_totcost[cvar])) {
    *slot = ef;
    // The repetition count and costs are stored once per comparison and are shared by the increase
    // and decrease slots. A candidate for either slot is therefore weighed against whatever was
    // stored last for that comparison.
    Hvar.ri_cvar_num_actions[cvar] = k;
    Hvar.ri_cvar_cost[cvar] = cost;
    Hvar.ri_cvar_time[cvar] = time;
    Hvar.ri_cvar_totcost[cvar] = w;
  }
}

// For each numeric effect of action ef, offers ef to every node that depends on the effect's
// variable, with bounds U and L used to rank amounts. Increase and decrease effects fill the
// variable's own best slot, where the larger amount upper bound wins. They also fill the slots of
// comparisons they can move toward true. Assignments fill the best-assign slot with the amount's
// bounds. A scaling effect ends the run.
void set_best_for_compvar(int ef, const float* U, const float* L) {
  const EfConn& e = gef_conn[ef];
  for (int i = 0; i < e.num_numeric_effects; i++) {
    cpu_limit_poll(4);
    const int effect = e.numeric_effects[i].effect;
    const int op = gcomp_var_effects[effect].op;
    const int v = eff_var(effect), m = eff_amount(effect);
    if (v < 0 || v >= gnum_comp_var) continue;
    if (op == SCALE_UP_OP || op == SCALE_DOWN_OP) refuse_scaling();
    if (op == INCREASE_OP || op == DECREASE_OP) {
      // The effect's own way for the variable; a comparison that reads the
      // variable as a divisor or on its right side moves the other way.
      auto offer = [&](int j, bool inc) {
        int32_t* best = inc ? Hvar.ri_best_increase_act : Hvar.ri_best_decrease_act;
        float* amount = inc ? Hvar.ri_best_increase_amount : Hvar.ri_best_decrease_amount;
        const int kind = inc ? INCREASE_OP : DECREASE_OP;
        const int jop = gcomp_var[j].op;
        // For the variable itself, the stored action is weighed only through its own effects of
        // the same kind on v. If it has no such effect, ef never replaces it.
        if (j == v) {
          if (best[v] == -1) {
            best[v] = ef;
            amount[v] = U[m];
            return;
          }
          const EfConn& s = gef_conn[best[v]];
          for (int k = 0; k < s.num_numeric_effects; k++) {
            int se = s.numeric_effects[k].effect;
            if (eff_var(se) != v || gcomp_var_effects[se].op != op) continue;
            if (U[m] > U[eff_amount(se)]) {
              best[v] = ef;
              amount[v] = U[m];
              break;
            }
          }
          return;
        }
        // Only comparisons whose true side lies in this direction take the action: increases suit
        // >, >= and =, and decreases suit <, <= and =.
        if (!is_cmp(jop)) return;
        const bool fits = inc ? (jop == EQUAL_OP || jop == GREATER_THAN_OP || jop == GREATER_OR_EQUAL_OP)
                              : (jop == EQUAL_OP || jop == LESS_THAN_OP || jop == LESS_THAN_OR_EQUAL_OP);
        if (!fits) return;
        if (best[j] == -1) {
          // An equality keeps just the action, with no repetition count or cost.
          if (jop == EQUAL_OP) best[j] = ef;
          else cri_insert_numeric_ftcost(j, ef, effect, kind);
          return;
        }
        const int stored = best[j];
        const EfConn& s = gef_conn[stored];
        // ef is weighed only if the stored action also changes v. cri_insert_numeric_ftcost may
        // run once per such effect, and its own test keeps the better entry.
        for (int k = 0; k < s.num_numeric_effects; k++) {
          int se = s.numeric_effects[k].effect;
          if (eff_var(se) != v) continue;
          if (jop == EQUAL_OP) {
            if (U[m] > U[eff_amount(se)]) best[j] = ef;
          } else {
            cri_insert_numeric_ftcost(j, ef, effect, kind);
          }
        }
      };
      const bool inc = op == INCREASE_OP;
      for_each_dependent(v, [&](int j) {
        cpu_limit_poll();
        // Non-comparison expressions are passed to offer, which ignores them unless they are v
        // itself.
        if (j == v || !is_cmp(gcomp_var[j].op)) {
          offer(j, inc);
          return;
        }
        // ways tells how left minus right moves when v rises. For example, for x < y and an effect
        // increasing y, rise_ways gives 2 (down), so ef goes to the decrease slot, which suits <.
        // When v is not reached, ways is 0 and the effect's own direction is used.
        const int ways = rise_ways(j, v, true);
        if (ways == 0 || (ways & 1) != 0) offer(j, inc);
        if ((ways & 2) != 0) offer(j, !inc);
      });
    } else if (op == ASSIGN_OP) {
      for_each_dependent(v, [&](int j) {
        cpu_limit_poll();
        if (j != v && !is_cmp(gcomp_var[j].op)) return;
        if (Hvar.ri_best_assign_act[j] == -1) {
          Hvar.ri_best_assign_act[j] = ef;
          Hvar.ri_best_assign_max[j] = U[m];
          Hvar.ri_best_assign_min[j] = L[m];
          return;
        }
        const EfConn& s = gef_conn[Hvar.ri_best_assign_act[j]];
        for (int k = 0; k < s.num_numeric_effects; k++) {
          int se = s.numeric_effects[k].effect;
          if (eff_var(se) != v) continue;
          int sa = eff_amount(se);
          // The upper and lower tests are separate, so after several candidates the stored max and
          // min can come from different actions, while the act names the last one that won.
          if (U[m] > U[sa]) {
            Hvar.ri_best_assign_act[j] = ef;
            Hvar.ri_best_assign_max[j] = U[m];
          }
          if (L[sa] > L[m]) {
            Hvar.ri_best_assign_act[j] = ef;
            Hvar.ri_best_assign_min[j] = L[m];
          }
        }
      });
    }
  }
}

// Widens v's bounds to the assignment amounts of its stored best assigning action, and returns
// whether either bound moved. It returns false when no action is stored.
bool apply_best_assign_for_var(int v, float* U, float* L) {
  int a = Hvar.ri_best_assign_act[v];
  if (a < 0) return false;
  bool moved = false;
  const EfConn& e = gef_conn[a];
  for (int k = 0; k < e.num_numeric_effects; k++) {
    int se = e.numeric_effects[k].effect;
    if (eff_var(se) != v || gcomp_var_effects[se].op != ASSIGN_OP) continue;
    int m = eff_amount(se);
    if (U[m] > U[v]) {
      U[v] = U[m];
      moved = true;
    }
    if (L[m] < L[v]) {
      L[v] = L[m];
      moved = true;
    }
  }
  return moved;
}

// Adds the amount's upper bound once for each matching increase effect of the best increasing
// action. A rise under 0.01 is still applied but is not reported as movement.
bool apply_best_increase_for_var(int v, float* U) {
  int a = Hvar.ri_best_increase_act[v];
  if (a < 0) return false;
  bool moved = false;
  const EfConn& e = gef_conn[a];
  for (int k = 0; k < e.num_numeric_effects; k++) {
    int se = e.numeric_effects[k].effect;
    if (eff_var(se) != v || gcomp_var_effects[se].op != INCREASE_OP) continue;
    float before = U[v];
    U[v] += U[eff_amount(se)];
    if (U[v] - before >= 0.01f) moved = true;
  }
  return moved;
}

// Lowers L[v] by the amount's upper bound, which is the largest step down. The same 0.01 threshold
// applies before movement is reported.
bool apply_best_decrease_for_var(int v, float* U, float* L) {
  int a = Hvar.ri_best_decrease_act[v];
  if (a < 0) return false;
  bool moved = false;
  const EfConn& e = gef_conn[a];
  for (int k = 0; k < e.num_numeric_effects; k++) {
    int se = e.numeric_effects[k].effect;
    if (eff_var(se) != v || gcomp_var_effects[se].op != DECREASE_OP) continue;
    float before = L[v];
    L[v] -= U[eff_amount(se)];
    if (before - L[v] >= 0.01f) moved = true;
  }
  return moved;
}

namespace {

// Product of two bounds, where zero times an unbounded side is zero.
float bound_product(float x, float y) { return x == 0.0f || y == 0.0f ? 0.0f : x * y; }

// Bounds [lo, hi] of the product of [al, au] and [bl, bu], whatever their
// signs.
void multiply_bounds(float al, float au, float bl, float bu, float* lo, float* hi) {
  // The four corner products contain both extremes. For example, [-2,3] times [4,5] gives -8, -10,
  // 12 and 15, so the result is [-10, 15].
  const float p[4] = {bound_product(al, bl), bound_product(al, bu), bound_product(au, bl), bound_product(au, bu)};
  *lo = std::fmin(std::fmin(p[0], p[1]), std::fmin(p[2], p[3]));
  *hi = std::fmax(std::fmax(p[0], p[1]), std::fmax(p[2], p[3]));
}

// Bounds of [al, au] / [bl, bu]. A divisor range that reaches zero from one
// side has an unbounded reciprocal on that side; one that holds zero inside
// (or is zero) leaves the quotient unbounded.
void divide_bounds(float al, float au, float bl, float bu, float* lo, float* hi) {
  // A divisor of [2,4] gives the reciprocal [0.25,0.5], and [0,4] gives [0.25, infinity). A
  // divisor spanning zero, such as [-1,1], leaves the quotient unbounded on both sides.
  const float inf = INFINITY;
  float rl, ru;  // bounds of the reciprocal of the divisor
  if (bl > 0.0f || bu < 0.0f) {
    rl = 1.0f / bu;
    ru = 1.0f / bl;
  } else if (bl == 0.0f && bu > 0.0f) {
    rl = 1.0f / bu;
    ru = inf;
  } else if (bu == 0.0f && bl < 0.0f) {
    rl = -inf;
    ru = 1.0f / bl;
  } else {
    *lo = -inf;
    *hi = inf;
    return;
  }
  multiply_bounds(al, au, rl, ru, lo, hi);
}

}  // namespace

// Recomputes each node set in `changed`, in rising index order, from its operands' current bounds.
// A node sees this pass's new operand bounds only for operands visited before it. Arithmetic nodes
// get interval bounds. A comparison gets 1 in both arrays when some values within the bounds could
// make it true, and 0 otherwise. Returns how many comparisons turned to 1 in this call.
int refresh_max_min_value(float* U, float* L, const uint32_t* changed) {
  int newly_true = 0;
  const int words = (int)bit_words((size_t)gnum_comp_var);
  for (int w = 0; w < words; w++) {
    uint32_t word = changed[w];
    while (word != 0) {
      int b = __builtin_ctz(word);
      word &= word - 1;
      int i = (w << 5) + b;
      // Bits at or past gnum_comp_var can only be padding in the last word, so the break ends the
      // scan.
      if (i >= gnum_comp_var) break;
      const CompositeNumVar& c = gcomp_var[i];
      const int a = c.first_op, s = c.second_op;
      float cmp;
      switch (c.op) {
        case MUL_OP:
          multiply_bounds(L[a], U[a], L[s], U[s], &L[i], &U[i]);
          continue;
        case DIV_OP:
          divide_bounds(L[a], U[a], L[s], U[s], &L[i], &U[i]);
          continue;
        case MINUS_OP:
          // Subtraction pairs the left's upper bound with the right's lower bound, and the
          // reverse. For example, [1,5] - [2,3] gives [-2,3].
          U[i] = U[a] - L[s];
          L[i] = L[a] - U[s];
          continue;
        case UMINUS_OP:
          U[i] = -L[a];
          L[i] = -U[a];
          continue;
        case PLUS_OP:
          U[i] = U[a] + U[s];
          L[i] = L[a] + L[s];
          continue;
        // x < y can hold when the right side's upper bound exceeds the left side's lower bound.
        // For example, left [4,9] and right [0,5] give 5 > 4, so the result is 1.
        case LESS_THAN_OP: cmp = U[s] > L[a] ? 1.0f : 0.0f; break;
        case LESS_THAN_OR_EQUAL_OP: cmp = U[s] >= L[a] ? 1.0f : 0.0f; break;
        case EQUAL_OP:
          // Either rule of the passes, or intervals that meet.
          cmp = ((L[a] <= U[s] && U[s] <= U[a]) || (U[s] >= U[a] && L[s] >= L[a]) ||
                 (L[a] <= U[s] && L[s] <= U[a]))
                    ? 1.0f
                    : 0.0f;
          break;
        case GREATER_THAN_OP: cmp = U[a] > L[s] ? 1.0f : 0.0f; break;
        case GREATER_OR_EQUAL_OP: cmp = U[a] >= L[s] ? 1.0f : 0.0f; break;
        default: continue;
      }
      if (U[i] > 0.5f) continue;  // once true, stays true
      U[i] = L[i] = cmp;
      if (cmp > 0.5f) newly_true++;
    }
  }
  return newly_true;
}

// Computes the bounds each node can reach when the actions in `applied` run any number of times,
// starting from `initial` (or all zeros when it is null). Increase and decrease effects that can
// move a variable make that side unbounded at once, while assignments widen the variable to their
// amount's bounds. Rounds repeat until nothing moves, and every node is recomputed after each
// round so that amounts see the new bounds.
void bounds_of_repeated_effects(const uint32_t* applied, const float* initial, std::vector<float>* upper,
                                std::vector<float>* lower) {
  const int n = gnum_comp_var > 0 ? gnum_comp_var : 0;
  upper->assign((size_t)n, 0.0f);
  if (initial != nullptr && n > 0) memcpy(upper->data(), initial, (size_t)n * sizeof(float));
  *lower = *upper;
  float* U = upper->data();
  float* L = lower->data();
  std::vector<uint32_t> all(bit_words((size_t)n), ~0u);
  refresh_max_min_value(U, L, all.data());
  const float inf = INFINITY;
  // Rounds in which an assignment takes its amount's bound as it is; later a
  // bound that still grows is unbounded, so each bound changes at most once
  // more and the rounds end.
  constexpr int kFollowedRounds = 8;
  for (int round = 0;; round++) {
    bool moved = false;
    auto raise = [&](int v, float to) {
      if (!(to > U[v])) return;
      // From round kFollowedRounds on, or for a non-finite target, a rising bound becomes
      // infinite. For example, x := x + 1 raises U[x] by one in each of rounds 0 to 7 and then
      // sets it to infinity.
      U[v] = round < kFollowedRounds && std::isfinite(to) ? to : inf;
      moved = true;
    };
    auto lower_to = [&](int v, float to) {
      if (!(to < L[v])) return;
      L[v] = round < kFollowedRounds && std::isfinite(to) ? to : -inf;
      moved = true;
    };
    for (int a = 0; a < gnum_ef_conn; a++) {
      if (!test_bit(applied, (size_t)a)) continue;
      cpu_limit_poll();
      const EfConn& e = gef_conn[a];
      for (int i = 0; i < e.num_numeric_effects; i++) {
        const int effect = e.numeric_effects[i].effect;
        const int v = eff_var(effect), m = eff_amount(effect);
        if (v < 0 || v >= n || m < 0 || m >= n) continue;
        // An amount without a number (0 times an unbounded value) may be
        // anything.
        const float hi = std::isnan(U[m]) ? inf : U[m];
        const float lo = std::isnan(L[m]) ? -inf : L[m];
        switch (gcomp_var_effects[effect].op) {
          case INCREASE_OP:
            // An amount that can be positive makes the upper side unbounded, one that can be
            // negative makes the lower side unbounded, and an amount spanning zero does both.
            if (hi > 0.0f) raise(v, inf);
            if (lo < 0.0f) lower_to(v, -inf);
            break;
          case DECREASE_OP:
            if (hi > 0.0f) lower_to(v, -inf);
            if (lo < 0.0f) raise(v, inf);
            break;
          case ASSIGN_OP:
            raise(v, hi);
            lower_to(v, lo);
            break;
          default:
            break;
        }
      }
    }
    if (!moved) return;
    refresh_max_min_value(U, L, all.data());
  }
}

// Runs only for a comparison that has no best action in any slot. It picks an applied action with
// an effect on a variable the comparison depends on. Pass 0 requires the effect to move left minus
// right the needed way, and equality accepts either way. Pass 1 takes the first such effect
// whatever its way. Equalities get the action in the increase slot; other comparisons go through
// cri_insert_numeric_ftcost.
void support_widened_comparison(int cvar, const uint32_t* applied, const float* U, const float* L) {
  if (cvar < 0 || cvar >= gnum_comp_var) return;
  if (Hvar.ri_best_assign_act[cvar] >= 0 || Hvar.ri_best_increase_act[cvar] >= 0 ||
      Hvar.ri_best_decrease_act[cvar] >= 0)
    return;
  const int kind = gcomp_var[cvar].op;
  // The way the left side minus the right side must move: 1 up, 2 down.
  const int needed = kind == LESS_THAN_OP || kind == LESS_THAN_OR_EQUAL_OP ? 2
                     : kind == EQUAL_OP                                    ? 3
                                                                           : 1;
  int chosen = -1, chosen_effect = -1;
  for (int pass = 0; pass < 2 && chosen < 0; pass++) {
    for (int a = 0; a < gnum_ef_conn && chosen < 0; a++) {
      if (!test_bit(applied, (size_t)a)) continue;
      const EfConn& e = gef_conn[a];
      for (int i = 0; i < e.num_numeric_effects && chosen < 0; i++) {
        const int effect = e.numeric_effects[i].effect;
        const int v = eff_var(effect), m = eff_amount(effect);
        if (v < 0 || v >= gnum_comp_var || m < 0 || m >= gnum_comp_var || !depends_on(cvar, v)) continue;
        const int op = gcomp_var_effects[effect].op;
        // A NaN amount bound fails both tests, so it counts as able to move the variable either
        // way. Assignments count as moving it either way too.
        const bool raises = op == ASSIGN_OP || (op == INCREASE_OP && !(U[m] <= 0.0f)) ||
                            (op == DECREASE_OP && !(L[m] >= 0.0f));
        const bool lowers = op == ASSIGN_OP || (op == INCREASE_OP && !(L[m] >= 0.0f)) ||
                            (op == DECREASE_OP && !(U[m] <= 0.0f));
        const int ways = (raises ? rise_ways(cvar, v, true) : 0) | (lowers ? rise_ways(cvar, v, false) : 0);
        if (pass == 0 && (ways & needed) == 0) continue;
        chosen = a;
        chosen_effect = effect;
      }
    }
  }
  if (chosen < 0) return;
  if (kind == EQUAL_OP) Hvar.ri_best_increase_act[cvar] = chosen;
  else cri_insert_numeric_ftcost(cvar, chosen, chosen_effect, needed == 2 ? DECREASE_OP : INCREASE_OP);
}

// Goes over the comparisons in Numeric.cmp_bit_vect that are not yet in `satisfied`. A comparison
// whose relaxed value U[c] is 1 is added to `satisfied`. Every action recorded for it in
// Numeric.num_prec_actions has its Numeric.unsat_preconds lowered by one, and its tested-variable
// counts are removed. Returns true if any comparison became satisfied, or if an unsatisfied one
// has a stored best action in a slot that suits it.
bool verify_num_preconditions(uint32_t* satisfied, int32_t* inc, int32_t* dec, uint32_t* tested, const float* U) {
  bool progress = false;
  const uint64_t action_words = bit_words((size_t)gnum_ef_conn);
  for (int c = 0; c < gnum_comp_var; c++) {
    if (!test_bit(Numeric.cmp_bit_vect, (size_t)c) || test_bit(satisfied, (size_t)c)) continue;
    if (U[c] > 0.5f) {
      set_bit(satisfied, (size_t)c);
      if (Numeric.num_prec_actions.rows != nullptr) {
        for (uint64_t w = 0; w < action_words; w++) {
          uint32_t word = get_bit_table_block(c, w, Numeric.num_prec_actions);
          while (word != 0) {
            int b = __builtin_ctz(word);
            word &= word - 1;
            int a = (int)(w << 5) + b;
            if (a < gnum_ef_conn) Numeric.unsat_preconds[a]--;
          }
        }
      }
      sub_tested_vars_for_cvar(c, inc, dec, tested, true);
      progress = true;
      continue;
    }
    // Less-than and less-or-equal fall to the default branch, which checks the decrease slot.
    switch (gcomp_var[c].op) {
      case EQUAL_OP:
        if (Hvar.ri_best_increase_act[c] >= 0 || Hvar.ri_best_decrease_act[c] >= 0) progress = true;
        break;
      case GREATER_THAN_OP:
      case GREATER_OR_EQUAL_OP:
        if (Hvar.ri_best_increase_act[c] >= 0) progress = true;
        break;
      default:
        if (Hvar.ri_best_decrease_act[c] >= 0) progress = true;
        break;
    }
  }
  return progress;
}

namespace {

// The variable, the amount and the operation of an action's numeric effect
// when the action has exactly one (`one` 0 otherwise), laid out by action so
// that applying it reads one small record instead of the action's and the
// effect's.
struct SingleEffect {
  int32_t var;
  int32_t amount;
  int32_t op;
  int32_t one;
};
// Rebuilt whenever gef_conn, gcomp_var_effects or gnum_ef_conn differ from what it was built from.
// Changes made in place to the same arrays are detected only in AddressSanitizer builds.
std::vector<SingleEffect> single_effects;
const EfConn* single_effects_for = nullptr;
const CompositeNumVar* single_effects_records = nullptr;

[[gnu::noinline]] void build_single_effects() {
  // Actions with zero or several numeric effects keep one = 0 and take the general path.
  single_effects.assign((size_t)gnum_ef_conn, SingleEffect{-1, -1, -1, 0});
  for (int a = 0; a < gnum_ef_conn; a++) {
    const EfConn& e = gef_conn[a];
    if (e.num_numeric_effects != 1) continue;
    const int effect = e.numeric_effects[0].effect;
    single_effects[(size_t)a] = SingleEffect{eff_var(effect), eff_amount(effect), gcomp_var_effects[effect].op, 1};
  }
  single_effects_for = gef_conn;
  single_effects_records = gcomp_var_effects;
}

const SingleEffect& single_effect_of(int a) {
  if (single_effects_for != gef_conn || single_effects_records != gcomp_var_effects ||
      single_effects.size() != (size_t)gnum_ef_conn)
    build_single_effects();
  const SingleEffect& s = single_effects[(size_t)a];
#ifdef __SANITIZE_ADDRESS__
  // In AddressSanitizer builds, compares the kept record with the action's current effect and
  // stops with an internal error if they disagree.
  const EfConn& e = gef_conn[a];
  const bool one = e.num_numeric_effects == 1;
  if (one != (s.one != 0) ||
      (one && (s.var != eff_var(e.numeric_effects[0].effect) || s.amount != eff_amount(e.numeric_effects[0].effect) ||
               s.op != gcomp_var_effects[e.numeric_effects[0].effect].op)))
    tav_fatal(stdout, 1, "\nInternal error: kept numeric effect of action %d out of date\n", a);
#endif
  return s;
}

// The one numeric effect of an action on the bounds: nothing was written
// before it, so the bounds it reads are the current ones.
void apply_single_effect(const SingleEffect& s, int k) {
  const int v = s.var, m = s.amount;
  if (v < 0 || v >= gnum_comp_var || m < 0 || m >= gnum_comp_var) return;
  float* U = Hvar.ri_max_values;
  float* L = Hvar.ri_min_values;
  // k repetitions of an increase add k times the amount's upper bound to U[v]. For example, U[v]
  // 2, U[m] 3 and k 4 give 14. A decrease subtracts the same product from L[v], and an assignment
  // only widens the bounds. The changed flag is set for increase and decrease even when the step
  // is zero.
  switch (s.op) {
    case INCREASE_OP:
      U[v] = U[v] + (float)k * U[m];
      Hvar.ri_values_changed = 1;
      break;
    case DECREASE_OP:
      L[v] = L[v] - (float)k * U[m];
      Hvar.ri_values_changed = 1;
      break;
    case ASSIGN_OP: {
      float hi = U[v];
      if (U[m] > hi) hi = U[m];
      float lo = L[v];
      if (L[m] < lo) lo = L[m];
      if (hi != U[v] || lo != L[v]) Hvar.ri_values_changed = 1;
      U[v] = hi;
      L[v] = lo;
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Applies action ef, taken k times, to the relaxed bounds in Hvar, and sets Hvar.ri_values_changed
// when they change. Actions with one numeric effect use the cached record. With several effects,
// each effect reads the bounds as they were before the action. Effects naming out-of-range nodes
// are skipped.
void ri_apply_action_effects_to_max_min_value(int ef, int k) {
  const SingleEffect& single = single_effect_of(ef);
  if (single.one != 0) {
    apply_single_effect(single, k);
    return;
  }
  // The effects read the bounds as they were before the first of them;
  // those of a variable already written are taken from its saved entry.
  before_effects.clear();
  const auto upper = [](int x) {
    for (const SavedBounds& b : before_effects)
      if (b.var == x) return b.upper;
    return Hvar.ri_max_values[x];
  };
  const auto lower = [](int x) {
    for (const SavedBounds& b : before_effects)
      if (b.var == x) return b.lower;
    return Hvar.ri_min_values[x];
  };
  const auto save = [](int x) {
    for (const SavedBounds& b : before_effects)
      if (b.var == x) return;
    before_effects.push_back(SavedBounds{x, Hvar.ri_max_values[x], Hvar.ri_min_values[x]});
  };
  const EfConn& e = gef_conn[ef];
  for (int i = 0; i < e.num_numeric_effects; i++) {
    const int effect = e.numeric_effects[i].effect;
    const int v = eff_var(effect), m = eff_amount(effect);
    if (v < 0 || v >= gnum_comp_var || m < 0 || m >= gnum_comp_var) continue;
    switch (gcomp_var_effects[effect].op) {
      case INCREASE_OP: {
        // Reads use pre-action bounds. For example, with effects y += 1 then x += y, k 1 and U[y]
        // 5, x gains 5, not 6.
        const float hi = upper(v) + (float)k * upper(m);
        // save runs after the reads and before the write, so the entry holds the pre-action
        // bounds. Later saves of the same variable are ignored.
        save(v);
        Hvar.ri_max_values[v] = hi;
        Hvar.ri_values_changed = 1;
        break;
      }
      case DECREASE_OP: {
        const float lo = lower(v) - (float)k * upper(m);
        save(v);
        Hvar.ri_min_values[v] = lo;
        Hvar.ri_values_changed = 1;
        break;
      }
      case ASSIGN_OP: {
        // The assigned variable's bounds are widened to cover its current bounds (possibly already
        // written), its pre-action bounds, and the amount's current and pre-action bounds.
        float hi = Hvar.ri_max_values[v];
        if (upper(v) > hi) hi = upper(v);
        if (Hvar.ri_max_values[m] > hi) hi = Hvar.ri_max_values[m];
        if (upper(m) > hi) hi = upper(m);
        float lo = Hvar.ri_min_values[v];
        if (lower(v) < lo) lo = lower(v);
        if (Hvar.ri_min_values[m] < lo) lo = Hvar.ri_min_values[m];
        if (lower(m) < lo) lo = lower(m);
        if (hi != Hvar.ri_max_values[v] || lo != Hvar.ri_min_values[v]) Hvar.ri_values_changed = 1;
        save(v);
        Hvar.ri_max_values[v] = hi;
        Hvar.ri_min_values[v] = lo;
        break;
      }
      default:
        break;
    }
  }
}
