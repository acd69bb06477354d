#include "heuristic/numeric_estimates.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_subgraph.h"
#include "graph/graph_records.h"
#include "graph/heuristic_callbacks.h"
#include "grounding/connectivity.h"
#include "graph/action_cost.h"
#include "graph/numeric.h"
#include "graph/timed_windows.h"
#include "heuristic/hvar.h"
#include "heuristic/reach.h"
#include "grounding/numeric.h"
#include "grounding/names.h"
#include "model/numeric_model.h"
#include "base/int_list.h"

namespace {

[[noreturn]] void numeric_error(int line, const char* message) {
  tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", "numeric", line, message);
}

bool defined(float v) { return v != UNDEFINED_AMOUNT; }

// ceil(q) in single precision, as a non-negative int saturated at MAXCOST.
int ceil_count(float q) {
  float c = std::ceil(q);
  if (!std::isfinite(c)) return MAXCOST;
  c = std::fabs(c);
  if (c >= (float)MAXCOST) return MAXCOST;
  return (int)c;
}

// Count toward `l op r` for a comparison that must make l smaller (strict
// adds the 0.01 margin).
int count_down(int v, float l, float r, bool strict) {
  if (strict ? l < r : l <= r) return 0;
  const float A = Hvar.ri_best_assign_min[v], D = Hvar.ri_best_decrease_amount[v];
  const float margin = strict ? 0.01f : 0.0f;
  if (defined(A) && (strict ? A < r : A <= r)) return 1;
  if (D <= 0) return MAXCOST;
  if (defined(A) && D < l - A) return saturating_add(1, ceil_count((std::fabs(r - A) + margin) / D));
  return ceil_count((std::fabs(r - l) + margin) / D);
}

int count_up(int v, float l, float r, bool strict) {
  if (strict ? l > r : l >= r) return 0;
  const float A = Hvar.ri_best_assign_max[v], I = Hvar.ri_best_increase_amount[v];
  const float margin = strict ? 0.01f : 0.0f;
  if (defined(A) && (strict ? r < A : r <= A)) return 1;
  if (I <= 0) return MAXCOST;
  if (defined(A) && I < A - l) return saturating_add(1, ceil_count((r - A + margin) / I));
  return ceil_count((std::fabs(r - l) + margin) / I);
}

int count_rule(int cvar, float l, float r, int error_line) {
  const CompositeNumVar& c = gcomp_var[cvar];
  const int v = c.first_op;
  int n;
  switch (c.op) {
    case LESS_THAN_OP: n = count_down(v, l, r, true); break;
    case LESS_THAN_OR_EQUAL_OP: n = count_down(v, l, r, false); break;
    case GREATER_THAN_OP: n = count_up(v, l, r, true); break;
    case GREATER_OR_EQUAL_OP: n = count_up(v, l, r, false); break;
    case EQUAL_OP:
      if (l == r) return 0;
      n = l < r ? count_up(v, l, r, false) : count_down(v, l, r, false);
      break;
    default:
      tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", "H_relaxed", error_line,
                "Warning: Errore nel calcolo dei valori di raggiungibilit\340, la variabile non \350 una "
                "precondizione");
  }
  return n == 0 ? 1 : n;
}

// Scratch of numeric_goal_interference.
std::vector<float> scratch_values;
// Values of the variables an action's effects assign (only those entries
// are meaningful) and the level's values they stand in for.
std::vector<float> effect_values;
std::vector<float> saved_values;

// Places of each comparison in the affects lists of its operands: for
// comparison c, the entries place_start[c] .. place_start[c + 1] - 1 of
// place_node / place_rank give a node whose affects list holds c and the
// rank of that entry among the comparisons of the list (a list holding c
// twice gives two places). Built on first use from the final model and
// dropped with the heuristic's records (a new problem).
std::vector<int32_t> place_start;
std::vector<int32_t> place_node;
std::vector<int32_t> place_rank;
const CompositeNumVar* places_built_for = nullptr;

void build_comparison_places() {
  const size_t n = (size_t)gnum_comp_var;
  place_start.assign(n + 1, 0);
  for (size_t v = 0; v < n; v++)
    for (const IntList* l = gcomp_var[v].affects; l != nullptr; l = l->next)
      if (is_comparison_op(gcomp_var[l->item].op)) place_start[(size_t)l->item + 1]++;
  for (size_t c = 0; c < n; c++) place_start[c + 1] += place_start[c];
  place_node.assign((size_t)place_start[n], 0);
  place_rank.assign((size_t)place_start[n], 0);
  std::vector<int32_t> next(place_start.begin(), place_start.end() - 1);
  for (size_t v = 0; v < n; v++) {
    int32_t rank = 0;
    for (const IntList* l = gcomp_var[v].affects; l != nullptr; l = l->next) {
      if (!is_comparison_op(gcomp_var[l->item].op)) continue;
      const int32_t at = next[(size_t)l->item]++;
      place_node[(size_t)at] = (int32_t)v;
      place_rank[(size_t)at] = rank++;
    }
  }
  places_built_for = gcomp_var;
}

// A comparison needed at the level and computed from the variable of an
// effect, with its rank in the variable's affects list.
struct NeededUser {
  int32_t rank;
  int32_t cvar;
};
std::vector<int32_t> needed_here;
std::vector<NeededUser> needed_users;

// The comparisons of the affects list of `var` whose need at the level is
// positive, in the order of the list, into needed_users; `needed` holds the
// nodes needed at the level.
void needed_users_of(int var, const std::vector<int32_t>& needed) {
  needed_users.clear();
  for (int32_t c : needed) {
    if ((size_t)c + 1 >= place_start.size()) continue;
    for (int32_t p = place_start[(size_t)c]; p < place_start[(size_t)c + 1]; p++)
      if (place_node[(size_t)p] == var) needed_users.push_back({place_rank[(size_t)p], c});
  }
  // Few entries: insertion sort by rank (the ranks are distinct).
  for (size_t i = 1; i < needed_users.size(); i++) {
    const NeededUser u = needed_users[i];
    size_t j = i;
    for (; j > 0 && needed_users[j - 1].rank > u.rank; j--) needed_users[j] = needed_users[j - 1];
    needed_users[j] = u;
  }
}

#ifdef __SANITIZE_ADDRESS__
// Sanitizer builds: the level's set of needed nodes is exactly {w_is_goal >
// 0}, and needed_users is the walk of the affects list of `var`.
void check_needed_users(const LevelNumericState& ns, int var) {
  for (int c = 0; c < gnum_comp_var; c++)
    if ((ns.w_is_goal[c] > 0) != test_bit(ns.needed_cvars, (size_t)c) ||
        (ns.needed_cvars[(size_t)c >> 5] != 0) != test_bit(ns.needed_words, (size_t)c >> 5))
      numeric_error(__LINE__, "needed set of a level out of step with its needs");
  size_t i = 0;
  for (const IntList* l = gcomp_var[var].affects; l != nullptr; l = l->next) {
    const int c = l->item;
    if (!is_comparison_op(gcomp_var[c].op) || ns.w_is_goal[c] <= 0) continue;
    if (i == needed_users.size() || needed_users[i].cvar != c) numeric_error(__LINE__, "stale index of comparison places");
    i++;
  }
  if (i != needed_users.size()) numeric_error(__LINE__, "stale index of comparison places");
}
#endif

}  // namespace

void drop_comparison_users_index() {
  places_built_for = nullptr;
  place_start.clear();
  place_node.clear();
  place_rank.clear();
}

int number_of_actions_for_unsup_numeric_precondition(int cvar, float right, float left) {
  const CompositeNumVar& c = gcomp_var[cvar];
  // A satisfied comparison needs nothing.
  switch (c.op) {
    case LESS_THAN_OP:
      if (left < right) return 0;
      break;
    case LESS_THAN_OR_EQUAL_OP:
      if (left <= right) return 0;
      break;
    case GREATER_THAN_OP:
      if (left > right) return 0;
      break;
    case GREATER_OR_EQUAL_OP:
      if (left >= right) return 0;
      break;
    case EQUAL_OP:
      if (left == right) return 0;
      break;
    default:
      break;
  }
  return count_rule(cvar, left, right, 1419);
}

int num_action_for_unsup_num_precondition(int cvar, int level) {
  const CompositeNumVar& c = gcomp_var[cvar];
  const float* values = vectlevel[level]->numeric.values;
  float l = ri_eval_comp_var(c.first_op, values, values, true);
  float r = ri_eval_comp_var(c.second_op, values, values, true);
  return number_of_actions_for_unsup_numeric_precondition(cvar, r, l);
}

int num_actions_unsup_num_precondition_in_common_level(int cvar, int) {
  const CompositeNumVar& c = gcomp_var[cvar];
  const float* U = Hvar.common_level_max_values;
  const float* L = Hvar.common_level_min_values;
  float l, r;
  switch (c.op) {
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
      l = ri_eval_comp_var(c.first_op, U, L, false);
      r = ri_eval_comp_var(c.second_op, U, L, true);
      break;
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP:
      l = ri_eval_comp_var(c.first_op, U, L, true);
      r = ri_eval_comp_var(c.second_op, U, L, false);
      break;
    case EQUAL_OP: {
      // The interval of the left side against the right side's interval.
      float lu = ri_eval_comp_var(c.first_op, U, L, true), ll = ri_eval_comp_var(c.first_op, U, L, false);
      float ru = ri_eval_comp_var(c.second_op, U, L, true), rl = ri_eval_comp_var(c.second_op, U, L, false);
      if (lu >= rl && ll <= ru) return 0;
      if (lu < rl) return count_rule(cvar, lu, rl, 1525);
      return count_rule(cvar, ll, ru, 1525);
    }
    default:
      return count_rule(cvar, 0.0f, 0.0f, 1525);
  }
  switch (c.op) {
    case LESS_THAN_OP:
      if (l < r) return 0;
      break;
    case LESS_THAN_OR_EQUAL_OP:
      if (l <= r) return 0;
      break;
    case GREATER_THAN_OP:
      if (l > r) return 0;
      break;
    default:
      if (l >= r) return 0;
      break;
  }
  return count_rule(cvar, l, r, 1525);
}

namespace {

// Writes the new value of the variable of effect i of `ef` into `target`;
// returns the variable.
int write_effect_value(int ef, int i, const float* source, float* target) {
  const int effect = gef_conn[ef].numeric_effects[i].effect;
  const CompositeNumVar& e = gcomp_var_effects[effect];
  const int v = e.first_op, x = e.second_op;
  switch (e.op) {
    case INCREASE_OP: target[v] = source[v] + source[x]; break;
    case DECREASE_OP: target[v] = source[v] - source[x]; break;
    case SCALE_UP_OP: target[v] = source[v] * source[x]; break;
    case SCALE_DOWN_OP: target[v] = source[v] / source[x]; break;
    case ASSIGN_OP: target[v] = source[x]; break;
    default: numeric_error(873, "Parte numerica errata: OPERATORE");
  }
  return v;
}

}  // namespace

void apply_numeric_effect_to(int ef, int i, const float* source, float* target, uint32_t* changed) {
  const int v = write_effect_value(ef, i, source, target);
  if (test_bit(changed, (size_t)v)) return;
  set_bit(changed, (size_t)v);
  for (IntList* l = gcomp_var[v].affects; l != nullptr; l = l->next) {
    set_bit(changed, (size_t)l->item);
    add_affects_list(l->item, changed);
  }
}

namespace {

// Values the relaxed bounds had before the effects of one set were applied,
// for the variables those effects changed: 1 + the position in
// first_max / first_min, by variable (0: unchanged, the bound itself).
std::vector<int32_t> first_slot;
std::vector<int32_t> first_var;
std::vector<float> first_max, first_min;

}  // namespace

void apply_numeric_effects_set_in_common_level(int, int times, const int32_t* effects, int count) {
  // The effects all read the bounds as they were before the set; the
  // changed ones are kept aside as they are first written, so the bounds are
  // widened in place.
  float* U = Hvar.common_level_max_values;
  float* L = Hvar.common_level_min_values;
  if (first_slot.size() < (size_t)gnum_comp_var) first_slot.resize((size_t)gnum_comp_var, 0);
  auto keep = [&](int v) {
    if (first_slot[(size_t)v] != 0) return;
    first_var.push_back(v);
    first_max.push_back(U[v]);
    first_min.push_back(L[v]);
    first_slot[(size_t)v] = (int32_t)first_var.size();
  };
  auto U0 = [&](int i) {
    const int32_t s = first_slot[(size_t)i];
    return s != 0 ? first_max[(size_t)s - 1] : U[i];
  };
  auto L0 = [&](int i) {
    const int32_t s = first_slot[(size_t)i];
    return s != 0 ? first_min[(size_t)s - 1] : L[i];
  };
  const float t = (float)times;
  for (int i = 0; i < count; i++) {
    if (effects[i] >= 0) continue;
    const CompositeNumVar& e = gcomp_var_effects[-effects[i]];
    const int v = e.first_op, x = e.second_op;
    switch (e.op) {
      case INCREASE_OP: keep(v); U[v] += t * U0(x); break;
      case DECREASE_OP: keep(v); L[v] -= t * U0(x); break;
      case SCALE_UP_OP: keep(v); U[v] = t * U0(x) * U[v]; break;
      case SCALE_DOWN_OP: keep(v); L[v] = L[v] / (t * U0(x)); break;
      case ASSIGN_OP: {
        keep(v);
        const float ux = U0(x);
        if (ux > U0(v)) U[v] = ux;
        if (L0(v) > L0(x)) L[v] = L[x];
        break;
      }
      default: numeric_error(1568, "OPERATORE ERRATO");
    }
  }
  for (int32_t v : first_var) first_slot[(size_t)v] = 0;
  first_var.clear();
  first_max.clear();
  first_min.clear();
}

float try_num_eff_in_level(int x, const float* values, float* new_values, bool is_effect) {
  if (is_effect) {
    const CompositeNumVar& e = gcomp_var_effects[x];
    const int v = e.first_op;
    const float amount = try_num_eff_in_level(e.second_op, values, new_values, false);
    float r;
    switch (e.op) {
      case INCREASE_OP: r = values[v] + amount; break;
      case DECREASE_OP: r = values[v] - amount; break;
      case SCALE_UP_OP: r = amount * values[v]; break;
      case SCALE_DOWN_OP: r = values[v] / amount; break;
      case ASSIGN_OP: r = amount; break;
      default: tav_fatal(stdout, 2, "\n\nnot considered\n");
    }
    new_values[v] = r;
    return r;
  }
  const CompositeNumVar& c = gcomp_var[x];
  switch (c.op) {
    case MUL_OP:
      return try_num_eff_in_level(c.first_op, values, new_values, false) *
             try_num_eff_in_level(c.second_op, values, new_values, false);
    case DIV_OP: {
      float a = try_num_eff_in_level(c.first_op, values, new_values, false);
      float b = try_num_eff_in_level(c.second_op, values, new_values, false);
      if (b == 0.0f) printf("\n\nWARNING: Division by zero in try_num_eff\n");
      return a / b;
    }
    case MINUS_OP:
      return try_num_eff_in_level(c.first_op, values, new_values, false) -
             try_num_eff_in_level(c.second_op, values, new_values, false);
    case UMINUS_OP: return -try_num_eff_in_level(c.first_op, values, new_values, false);
    case PLUS_OP:
      return try_num_eff_in_level(c.first_op, values, new_values, false) +
             try_num_eff_in_level(c.second_op, values, new_values, false);
    case FIX_NUMBER:
    case VARIABLE_OP: return values[x];
    default:
      if (c.op > ASSIGN_OP) tav_fatal(stdout, 2, "\n\nnot considered\n");
      return 0.0f;
  }
}

float numeric_goal_interference(int ef, int level) {
  const EfConn& e = gef_conn[ef];
  if (!e.is_numeric || e.num_numeric_effects <= 0) return 0.0f;
  const LevelNumericState& ns = vectlevel[level]->numeric;
  // The values after the effects differ from the level's only in the
  // variables the effects assign: those are worked out once, into
  // effect_values, and put into the level's values just while a goal
  // comparison is evaluated on them (no copy of every value, no marks).
  bool computed = false;
  float* values = ns.values;
  auto put_effects = [&](bool on) {
    if (on) {
      for (int j = 0; j < e.num_numeric_effects; j++) {
        const int var = gcomp_var_effects[e.numeric_effects[j].effect].first_op;
        saved_values[(size_t)j] = values[var];
        values[var] = effect_values[(size_t)var];
      }
    } else {
      for (int j = e.num_numeric_effects - 1; j >= 0; j--)
        values[gcomp_var_effects[e.numeric_effects[j].effect].first_op] = saved_values[(size_t)j];
    }
  };
  // Only the comparisons needed at the level count: they are taken from the
  // level's set of needed nodes, in the order of each affects list.
  if (places_built_for != gcomp_var || place_start.size() != (size_t)gnum_comp_var + 1) build_comparison_places();
  needed_here.clear();
  const uint32_t* needed_words = ns.needed_words;
  const int summary_words = (int)bit_words((size_t)gnum_block_compvar);
  for (int sw = 0; sw < summary_words; sw++) {
    for (uint32_t words = needed_words[sw]; words != 0; words &= words - 1) {
      const int w = sw * 32 + __builtin_ctz(words);
      for (uint32_t bits = ns.needed_cvars[w]; bits != 0; bits &= bits - 1)
        needed_here.push_back(w * 32 + __builtin_ctz(bits));
    }
  }
  float cost = 0.0f;
  for (int i = 0; i < e.num_numeric_effects && !needed_here.empty(); i++) {
    const int var = gcomp_var_effects[e.numeric_effects[i].effect].first_op;
    needed_users_of(var, needed_here);
#ifdef __SANITIZE_ADDRESS__
    check_needed_users(ns, var);
#endif
    for (const NeededUser& u : needed_users) {
      const int c = u.cvar;
      if (!is_num_prec_satisfied(c, level)) continue;
      if (!computed) {
        if (effect_values.size() < (size_t)gnum_comp_var) effect_values.resize((size_t)gnum_comp_var);
        if (saved_values.size() < (size_t)e.num_numeric_effects) saved_values.resize((size_t)e.num_numeric_effects);
        for (int j = 0; j < e.num_numeric_effects; j++) write_effect_value(ef, j, values, effect_values.data());
        computed = true;
      }
      put_effects(true);
      const bool holds = ri_eval_comp_var(c, values, values, true) == 1.0f;
      const float right = values[gcomp_var[c].second_op], left = values[gcomp_var[c].first_op];
      put_effects(false);
      if (holds) continue;
      if (RvR.info_search > 4 && RvR.verbose) {
        printf("\n>>> NUMERIC THREAT: %s", print_cvar_string(c, temp_name));
        print_cvar_tree(c, level);
        print_numeric_ft(e.numeric_effects[i].effect);
      }
      if (RvR.numeric_threats == 0) {
        cost += 1.0f;
        continue;
      }
      const float n = (float)number_of_actions_for_unsup_numeric_precondition(c, right, left);
      if (RvR.numeric_threats == 1) cost = n > cost ? n : cost;
      else cost += n;
    }
  }
  if (cost > 0.0f && RvR.info_search > 4 && RvR.verbose)
    printf("\nNUMERIC: w_is_goal evaluation: increasing cost of %s --> add %.2f\n", print_op_name_string(ef, temp_name),
           (double)cost);
  return cost;
}

bool does_numeric_prec_support_inconsistence_in_common_level(int p) {
  const int k = p < 0 ? -p : p;
  const bool traced = RvR.info_search > 4 && RvR.verbose;
  if (traced) printf("\nNUMERIC CHECK FOR RELAXED PLAN PRECONDITION (COMMON LEVEL):%s", print_cvar_string(k, temp_name));
  const CompositeNumVar& c = gcomp_var[k];
  const int lhs = c.first_op, rhs = c.second_op;
  if (lhs < 0 || gcomp_var[lhs].op != VARIABLE_OP) return false;
  if (Hvar.constr == nullptr || Hvar.constr->kind != UNSUP_NUM_FACT) return false;
  if (is_num_prec_satisfied_in_common_level(k)) return false;
  // One bound of the left side takes the right side's opposite bound just
  // while the inconsistency is evaluated.
  float* U = Hvar.common_level_max_values;
  float* L = Hvar.common_level_min_values;
  float* changed;
  bool flag;
  switch (c.op) {
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
      changed = &L[lhs];
      flag = false;
      break;
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP:
      changed = &U[lhs];
      flag = true;
      break;
    default:
      return false;
  }
  const float saved = *changed;
  *changed = flag ? L[rhs] : U[rhs];
  const int target = Hvar.constr->fact < 0 ? -Hvar.constr->fact : Hvar.constr->fact;
  const float r = ri_eval_comp_var(target, U, L, flag);
  *changed = saved;
  const bool supports = std::fabs((double)r - 1.0) < 0.01;
  if (supports && traced) printf("\nNUMERIC: PRECONDITION FOR RELAXED PLAN SOLVE INCONS");
  return supports;
}
