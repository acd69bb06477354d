#include "heuristic/reach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "base/state.h"
#include "grounding/connectivity.h"
#include "grounding/timed.h"
#include "heuristic/cri_levels.h"
#include "heuristic/dg_inform.h"
#include "graph/action_cost.h"
#include "graph/numeric.h"
#include "graph/timed_windows.h"
#include "heuristic/numeric_estimates.h"
#include "heuristic/numeric_intervals.h"
#include "model/derivedpred.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "model/queries.h"
#include "grounding/ground_output.h"

namespace {

const char* const kModule = "ComputeReachInf";

// Working data of one run of the fixpoint.
struct Fixpoint {
  std::vector<uint32_t> activated;  // actions activated so far
  std::vector<uint32_t> new_actions;
  std::vector<uint32_t> reached;    // facts reached
  std::vector<uint32_t> dp_facts;   // fact set of the derived-rule evaluation
  std::vector<uint32_t> satisfied;  // comparisons satisfied
  std::vector<uint32_t> tested;     // variables the numeric phase widens
  std::vector<uint32_t> changed;    // composite variables changed by a numeric phase
  std::vector<int32_t> increase_needs, decrease_needs;
  std::vector<float> upper, lower;
  std::vector<float> initial;       // the values of the state the run starts from
  int32_t* dp_counters = nullptr;
  int level = 0;
  bool changed_flag = false;
};

Fixpoint* fx = nullptr;

// Words of Hvar.ri_supp_bit_vect_facts that extractions wrote since the set
// was last reset (to empty in the fixpoint, to a level's state in the local
// search), each listed once: only they are put back before the next
// extraction.
std::vector<int32_t> touched_fact_words;
std::vector<uint8_t> fact_word_touched;

void forget_touched_fact_words() {
  for (int32_t w : touched_fact_words) fact_word_touched[(size_t)w] = 0;
  touched_fact_words.clear();
}

void mark_supported_fact(int f) {
  const int w = f >> 5;
  if (fact_word_touched[(size_t)w] == 0) {
    fact_word_touched[(size_t)w] = 1;
    touched_fact_words.push_back(w);
  }
  Hvar.ri_supp_bit_vect_facts[w] |= 1u << (f & 31);
}

void clear_supported_facts() {
  for (int32_t w : touched_fact_words) Hvar.ri_supp_bit_vect_facts[w] = 0;
  forget_touched_fact_words();
}

// What an extraction reads of each action, laid out flat: the conditions it
// costs (in the order and with the filter of for_each_condition) and the
// facts it marks supported (the at-end adds, then the at-start adds the
// action does not delete at end). The action records do not change once
// the search starts; the lists are built again if the tables move.
struct ExtractionLists {
  const EfConn* actions = nullptr;
  int num_actions = -1;
  const FtConn* facts = nullptr;
  int num_facts = -1;
  std::vector<int32_t> cond_first;  // num_actions + 1 offsets into conds
  std::vector<int32_t> conds;
  std::vector<int32_t> mark_first;  // num_actions + 1 offsets into marks
  std::vector<int32_t> marks;
  std::vector<uint8_t> numeric;  // the action has numeric effects
  std::vector<int32_t> cond_end;  // per action, the index of its first at-end condition in conds
};
ExtractionLists xl;

// Capacity of each fact's timed-dependency array.
std::vector<int32_t> timed_deps_capacity;

[[noreturn]] void internal_error(int line, const char* message) {
  tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", kModule, line, message);
}

int64_t missing_achiever_prints = 0;
CriExtractionWatch* watch = nullptr;

// The watch sees action a listed (its cost record read) ...
inline void watch_cost_read(int a) {
  if (watch != nullptr && RvR.bit_vect_variable_cost_actions != nullptr &&
      test_bit(RvR.bit_vect_variable_cost_actions, (size_t)a))
    watch->depends = true;
}
// ... and its numeric effects applied k times to the bounds.
inline void apply_effects_watched(int a, int k) {
  if (watch != nullptr) {
    watch->effects->push_back(a);
    watch->effects->push_back(k);
  }
  ri_apply_action_effects_to_max_min_value(a, k);
}

void print_missing_achiever(int p) {
  missing_achiever_prints++;
  if (watch != nullptr) watch->depends = true;
  printf("\nError act for fct %d ", p);
  print_ft_name(p);
}

// The at-start adds of an action's SpecialFacts.
bool adds_at_start(int ef, int f) { return is_fact_in_additive_effects_start(ef, f) != 0; }

// Activated actions in fact f's users lose their activation.
void deactivate_users(int f) {
  if (fx == nullptr) return;
  const FtConn& ft = gft_conn[f];
  for (int i = 0; i < ft.num_PC; i++) {
    int a = ft.PC[i];
    if (a < 0) {
      printf("\n Warning: unvalid index ");
      continue;
    }
    if (a < gnum_ef_conn && test_bit(fx->activated.data(), (size_t)a)) {
      clear_bit(fx->activated.data(), (size_t)a);
      printf("\n RESET  fact %d act %d ", f, a);
    }
  }
}

// The users of a newly reached fact count one unreached condition less.
void lower_user_counts(int f) {
  const FtConn& ft = gft_conn[f];
  for (int i = 0; i < ft.num_PC; i++) {
    int k = ft.PC[i];
    if (k < 0 || k >= gnum_ef_conn) continue;
    if (RvR.temporal_problem &&
        (is_fact_in_preconditions_end(k, f) || is_fact_in_preconditions_overall(k, f)) && adds_at_start(k, f))
      continue;
    if (--Numeric.unsat_preconds[k] == 0) fx->changed_flag = true;
  }
}

// Fact f is reached by the fixpoint at `level`.
void reach(int f, int level) {
  FtConn& ft = gft_conn[f];
  ft.reached = 1;
  ft.level = level;
  gft_level_version++;
  set_bit(fx->reached.data(), (size_t)f);
  set_bit(F, (size_t)f);
  lower_user_counts(f);
}

// Derived facts that fact f completes (f about to become true in the rule
// evaluation); calls fn(d) for each newly derived fact d.
template <typename Fn>
void derive_from(int f, Fn fn) {
  if (!RvR.derived_predicates || fx->dp_counters == nullptr) return;
  int32_t* changes = nullptr;
  int n = calc_new_derived_predicates_from(f, fx->dp_counters, fx->dp_facts.data(), 1, &changes);
  for (int i = 0; i < n; i++)
    if (changes[i] >= 0) fn(changes[i]);
  free(changes);
}

// Reaches the derived facts completed by f and offers them with the
// estimate of its achiever `a` (none when a is -1: actions are not priced).
void offer_derived(int f, int n, int a, float cost, float time, int level) {
  derive_from(f, [&](int d) {
    if (a >= 0) cri_insert_ftcost(d, n, a, cost, time);
    if (test_bit(fx->reached.data(), (size_t)d)) return;
    gft_conn[d].reached = 1;
    gft_conn[d].level = level;
    gft_level_version++;
    set_bit(fx->reached.data(), (size_t)d);
    set_bit(F, (size_t)d);
    if (RvR.derived_preds_in_preconds) lower_user_counts(d);
  });
}

// The lists of conditions of an action.
struct Conds {
  const int32_t* pc;
  int n_pc;
  const int32_t* overall;
  int n_overall;
  const int32_t* end;
  int n_end;
};

Conds conds_of(int ef) {
  const EfConn& e = gef_conn[ef];
  Conds c{e.PC, e.num_PC, nullptr, 0, nullptr, 0};
  if (e.sf != nullptr) {
    c.overall = e.sf->PC_overall;
    c.n_overall = e.sf->num_PC_overall;
    c.end = e.sf->PC_end;
    c.n_end = e.sf->num_PC_end;
  }
  return c;
}

// Calls fn(condition) for every at-start condition, then every over-all and
// at-end condition that the action does not add at start.
template <typename Fn>
void for_each_condition(int ef, Fn fn) {
  const Conds c = conds_of(ef);
  for (int i = 0; i < c.n_pc; i++) fn(c.pc[i], 0);
  for (int i = 0; i < c.n_overall; i++)
    if (c.overall[i] < 0 || !adds_at_start(ef, c.overall[i])) fn(c.overall[i], 1);
  for (int i = 0; i < c.n_end; i++)
    if (c.end[i] < 0 || !adds_at_start(ef, c.end[i])) fn(c.end[i], 2);
}

bool has_timed_preconds(int ef) {
  return RvR.bit_vect_timed_prec_actions != nullptr && test_bit(RvR.bit_vect_timed_prec_actions, (size_t)ef);
}

bool has_numeric_effects(int ef) {
  const EfConn& e = gef_conn[ef];
  return e.is_numeric && e.num_numeric_effects > 0;
}

[[gnu::noinline]] void build_extraction_lists() {
  xl.actions = gef_conn;
  xl.num_actions = gnum_ef_conn;
  xl.facts = gft_conn;
  xl.num_facts = gnum_ft_conn;
  xl.cond_first.assign(1, 0);
  xl.conds.clear();
  xl.mark_first.assign(1, 0);
  xl.marks.clear();
  xl.numeric.assign((size_t)gnum_ef_conn, 0);
  xl.cond_end.assign((size_t)gnum_ef_conn, 0);
  for (int a = 0; a < gnum_ef_conn; a++) {
    xl.numeric[(size_t)a] = has_numeric_effects(a) ? 1 : 0;
    xl.cond_end[(size_t)a] = -1;
    for_each_condition(a, [a](int p, int kind) {
      if (kind == 2 && xl.cond_end[(size_t)a] < 0) xl.cond_end[(size_t)a] = (int32_t)xl.conds.size();
      xl.conds.push_back(p);
    });
    if (xl.cond_end[(size_t)a] < 0) xl.cond_end[(size_t)a] = (int32_t)xl.conds.size();
    xl.cond_first.push_back((int32_t)xl.conds.size());
    const EfConn& e = gef_conn[a];
    for (int i = 0; i < e.num_A; i++)
      if (e.A[i] >= 0) xl.marks.push_back(e.A[i]);
    if (e.sf != nullptr)
      for (int i = 0; i < e.sf->num_A_start; i++) {
        const int f = e.sf->A_start[i];
        if (f >= 0 && !is_fact_in_delete_effects(a, f)) xl.marks.push_back(f);
      }
    xl.mark_first.push_back((int32_t)xl.marks.size());
  }
}

inline void ensure_extraction_lists() {
  if (xl.actions != gef_conn || xl.num_actions != gnum_ef_conn || xl.facts != gft_conn ||
      xl.num_facts != gnum_ft_conn)
    build_extraction_lists();
  if (fact_word_touched.size() < (size_t)gnum_ft_block) fact_word_touched.resize((size_t)gnum_ft_block, 0);
}

#ifdef __SANITIZE_ADDRESS__
// Checks the flat lists of action a against its records.
void check_extraction_lists(int a) {
  std::vector<int32_t> conds, marks;
  for_each_condition(a, [&](int p, int) { conds.push_back(p); });
  const EfConn& e = gef_conn[a];
  for (int i = 0; i < e.num_A; i++)
    if (e.A[i] >= 0) marks.push_back(e.A[i]);
  if (e.sf != nullptr)
    for (int i = 0; i < e.sf->num_A_start; i++)
      if (e.sf->A_start[i] >= 0 && !is_fact_in_delete_effects(a, e.sf->A_start[i])) marks.push_back(e.sf->A_start[i]);
  const bool same =
      conds == std::vector<int32_t>(xl.conds.begin() + xl.cond_first[(size_t)a],
                                    xl.conds.begin() + xl.cond_first[(size_t)a + 1]) &&
      marks == std::vector<int32_t>(xl.marks.begin() + xl.mark_first[(size_t)a],
                                    xl.marks.begin() + xl.mark_first[(size_t)a + 1]);
  if (!same) internal_error(__LINE__, "\nEXTRACTION LISTS OUT OF DATE");
}
#endif

void reset_timed_preconds() {
  for (int i = 0; i < Hvar.num_timed_preconds; i++)
    clear_bit(Hvar.timed_preconds_bit_vect, (size_t)Hvar.timed_preconds[i]);
  Hvar.num_timed_preconds = 0;
}

// Allocates the fixpoint's working data and the lists it publishes in Hvar.
void set_up(Fixpoint* w, State* state) {
  if (!reachability_arrays_fit()) {
    allocate_reachability_information_data();
    allocate_reachability_compvar_information_data();
  }
  const size_t fw = (size_t)gnum_ft_block, aw = (size_t)gnum_ef_block;
  const size_t nc = (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0), cw = bit_words(nc);
  w->activated.assign(aw, 0);
  w->new_actions.assign(aw, 0);
  w->reached.assign(fw, 0);
  w->satisfied.assign(cw, 0);
  w->tested.assign(cw, 0);
  w->changed.assign(cw, 0);
  w->increase_needs.assign(nc, 0);
  w->decrease_needs.assign(nc, 0);
  const float* initial = state->values != nullptr ? state->values : gcomp_var_value;
  w->upper.assign(nc, 0.0f);
  if (initial != nullptr && nc > 0) memcpy(w->upper.data(), initial, nc * sizeof(float));
  w->lower = w->upper;
  w->initial = w->upper;
  Hvar.ri_activated_bit_vect_actions = w->activated.data();

  free(Hvar.timed_preconds);
  Hvar.timed_preconds = tav_alloc<int32_t>((size_t)(gnum_timed_facts > 0 ? gnum_timed_facts : 1), kModule, __LINE__);
  free(Hvar.timed_preconds_bit_vect);
  Hvar.timed_preconds_bit_vect = alloc_vect(fw);
  Hvar.num_timed_preconds = 0;
  timed_deps_capacity.assign((size_t)gnum_ft_conn, 0);
  if (F == nullptr) F = alloc_vect(fw);
  else reset_bitarray(F, fw);
  free(Numeric.cmp_bit_vect);
  Numeric.cmp_bit_vect = alloc_vect(cw);

  // The facts of the state need no action. The mutex computation offered
  // them already when the heuristic is on; offering them again changes
  // nothing, and keeps the records right when it did not.
  for (int i = 0; i < state->num_facts; i++) {
    int f = state->facts[i];
    if (f < 0 || f >= gnum_ft_conn) continue;
    set_bit(w->reached.data(), (size_t)f);
    set_bit(F, (size_t)f);
    cri_insert_ftcost(f, 0, BEST_ACT_INITIAL, 0.0f, 0.0f);
  }
  // So are the facts that the timed literals leave true: no action needs to
  // make them.
  for (int f : facts_true_after_timed_literals()) {
    if (test_bit(w->reached.data(), (size_t)f)) continue;
    set_bit(w->reached.data(), (size_t)f);
    set_bit(F, (size_t)f);
    cri_insert_ftcost(f, 0, BEST_ACT_INITIAL, 0.0f, 0.0f);
  }
  if (RvR.derived_predicates) {
    initialize_dp_num_prec_vector(&w->dp_counters);
    w->dp_facts = w->reached;
    int32_t* changes = nullptr;
    int n = calc_all_derived_predicates_from(w->dp_counters, w->dp_facts.data(), 1, &changes);
    for (int i = 0; i < n; i++) {
      int d = changes[i];
      if (d < 0 || d >= gnum_ft_conn) continue;
      set_bit(w->reached.data(), (size_t)d);
      set_bit(F, (size_t)d);
      cri_insert_ftcost(d, 0, BEST_ACT_INITIAL, 0.0f, 0.0f);
    }
    free(changes);
  }

  // Unreached fact conditions per action, counted on the start set: the
  // derived facts that hold there are counted once, as reached.
  if (Numeric.unsat_preconds == nullptr)
    Numeric.unsat_preconds = tav_alloc<int32_t>((size_t)(gnum_ef_conn > 0 ? gnum_ef_conn : 1), kModule, __LINE__);
  for (int a = 0; a < gnum_ef_conn; a++) {
    cpu_limit_poll();
    Numeric.unsat_preconds[a] = count_unsatisfied_preconds(a, w->reached.data());
  }

  for (size_t c = 0; c < nc; c++) {
    if (!is_comparison_op(gcomp_var[c].op)) continue;
    set_bit(Numeric.cmp_bit_vect, c);
    if (w->upper[c] > 0.5f) {
      set_bit(w->satisfied.data(), c);
      set_bit(Hvar.ri_init_bit_vect_cvars, c);
      Hvar.ri_cvar_totcost[c] = Hvar.ri_cvar_cost[c] = Hvar.ri_cvar_time[c] = 0.0f;
      Hvar.ri_cvar_num_actions[c] = 0;
    } else {
      add_tested_vars_for_cvar((int)c, w->increase_needs.data(), w->decrease_needs.data(), w->tested.data(), true);
    }
  }
  Hvar.ri_values_changed = 1;
  for (int a = 0; a < gnum_ef_conn; a++) {
    cpu_limit_poll();
    if (gef_conn[a].is_numeric || gef_conn[a].has_numeric_precs)
      Numeric.unsat_preconds[a] += count_unsatisfied_num_preconds(a, w->satisfied.data());
  }
}

// Numeric phase of a pass: widens the bounds of the tested variables by
// their best actions; true when some bound moved and some comparison made
// progress.
bool numeric_phase(Fixpoint* w) {
  const size_t cw = w->changed.size();
  std::fill(w->changed.begin(), w->changed.end(), 0u);
  float* U = w->upper.data();
  float* L = w->lower.data();
  bool moved = false;
  for (size_t word = 0; word < cw; word++) {
    uint32_t bits = w->tested[word];
    while (bits != 0) {
      int b = __builtin_ctz(bits);
      bits &= bits - 1;
      int v = (int)(word << 5) + b;
      if (v >= gnum_comp_var || gcomp_var[v].op != VARIABLE_OP) continue;
      cpu_limit_poll(cpu_row_units(cw));
      if (apply_best_assign_for_var(v, U, L)) moved = true;
      if (w->increase_needs[v] > 0 && apply_best_increase_for_var(v, U)) moved = true;
      if (w->decrease_needs[v] > 0 && apply_best_decrease_for_var(v, U, L)) moved = true;
      const uint32_t* row = Numeric.affects[v];
      for (size_t k = 0; k < cw; k++) w->changed[k] |= row[k];
    }
  }
  refresh_max_min_value(U, L, w->changed.data());
  if (!moved) return false;
  return verify_num_preconditions(w->satisfied.data(), w->increase_needs.data(), w->decrease_needs.data(),
                                  w->tested.data(), U);
}

// The passes widen the variables that unsatisfied comparisons need to move,
// each by its best action once per pass; they stop where no bound moves far
// enough, where a comparison has no increasing or decreasing support (an
// assignment that reads its own variable), or after MAX_NUMERIC_ONLY_PASSES,
// though more repetitions may still satisfy a comparison. Before the fixpoint
// ends, the bounds are widened to those that hold whatever number of times
// the activated actions apply (bounds_of_repeated_effects); true when that
// satisfies a comparison, which the fixpoint then takes as reached. Nothing
// changes where it satisfies none.
bool widen_to_repeated_effects(Fixpoint* w) {
  const int n = gnum_comp_var;
  if (n <= 0 || w->initial.empty()) return false;
  std::vector<float> upper, lower;
  bounds_of_repeated_effects(w->activated.data(), w->initial.data(), &upper, &lower);
  std::vector<float> U = w->upper, L = w->lower;
  std::vector<uint32_t> changed(w->changed.size(), 0u);
  bool wider = false;
  for (int v = 0; v < n; v++) {
    if (gcomp_var[v].op != VARIABLE_OP) continue;
    const bool up = upper[(size_t)v] > U[(size_t)v], down = lower[(size_t)v] < L[(size_t)v];
    if (!up && !down) continue;
    if (up) U[(size_t)v] = upper[(size_t)v];
    if (down) L[(size_t)v] = lower[(size_t)v];
    wider = true;
    const uint32_t* row = Numeric.affects[v];
    for (size_t k = 0; k < changed.size(); k++) changed[k] |= row[k];
  }
  if (!wider) return false;
  refresh_max_min_value(U.data(), L.data(), changed.data());
  bool satisfies = false;
  for (int c = 0; c < n && !satisfies; c++)
    satisfies = test_bit(Numeric.cmp_bit_vect, (size_t)c) && !test_bit(w->satisfied.data(), (size_t)c) &&
                U[(size_t)c] > 0.5f;
  if (!satisfies) return false;
  w->upper = std::move(U);
  w->lower = std::move(L);
  const std::vector<uint32_t> before = w->satisfied;
  verify_num_preconditions(w->satisfied.data(), w->increase_needs.data(), w->decrease_needs.data(),
                           w->tested.data(), w->upper.data());
  // The relaxed plans read a support for every satisfied comparison.
  for (int c = 0; c < n; c++)
    if (test_bit(w->satisfied.data(), (size_t)c) && !test_bit(before.data(), (size_t)c))
      support_widened_comparison(c, w->activated.data(), w->upper.data(), w->lower.data());
  return true;
}

int count_satisfied(const Fixpoint* w) {
  int n = 0;
  for (uint32_t word : w->satisfied) n += count_bit1(word);
  return n;
}

void activate(Fixpoint* w, int a) {
  EfConn& e = gef_conn[a];
  const int L = w->level;
  if (RvR.heuristic >= 1) {
    if (Hvar.ri_values_changed > 0 && (RvR.criprecond > 5 || RvR.verifyinit != 0) && gnum_comp_var > 0) {
      const float* initial = ginitial_state.values != nullptr ? ginitial_state.values : gcomp_var_value;
      memcpy(Hvar.ri_max_values, initial, sizeof(float) * (size_t)gnum_comp_var);
      memcpy(Hvar.ri_min_values, initial, sizeof(float) * (size_t)gnum_comp_var);
    }
    Hvar.ri_values_changed = 0;
    float end = cri_activate_distgraph_ef(a, w->reached.data(), w->dp_counters, L, &w->changed_flag);
    if (end < 0) {
      e.level = -1;
      set_bit(w->activated.data(), (size_t)a);
      return;
    }
    e.level = L;
  }
  set_bit(w->activated.data(), (size_t)a);
  for (int i = 0; i < e.num_A; i++) {
    int f = e.A[i];
    if (f < 0 || test_bit(w->reached.data(), (size_t)f)) continue;
    reach(f, L + 1);
    if (RvR.heuristic < 1) offer_derived(f, 0, -1, 0.0f, 0.0f, L + 1);
  }
  if (e.sf != nullptr) {
    for (int i = 0; i < e.sf->num_A_start; i++) {
      int f = e.sf->A_start[i];
      if (f < 0 || test_bit(w->reached.data(), (size_t)f)) continue;
      reach(f, L);
      if (RvR.heuristic < 1) offer_derived(f, 0, -1, 0.0f, 0.0f, L + 1);
    }
  }
  if (e.is_numeric) set_best_for_compvar(a, w->upper.data(), w->lower.data());
}

}  // namespace

double gfixpoint_time = 0.0;

namespace {
double cpu_now() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}
}  // namespace

int init_ri_best_act(const dg_inform* ri) { return ri != nullptr ? ri->best_act : -1; }

void cri_insert_ftcost(int f, int n, int a, float cost, float time) {
  if (f < 0 || f >= gnum_ft_conn || Hvar.ri_best_act == nullptr) return;
  const float w = weighted_cost(cost, time);
  const int old = Hvar.ri_best_act[f];
  if (old == -1 || n < Hvar.ri_num_actions[f] || (n == Hvar.ri_num_actions[f] && w < Hvar.ri_totcost[f])) {
    if (old != -1 && RvR.improve_reachability) deactivate_users(f);
    Hvar.ri_best_act[f] = a;
    Hvar.ri_num_actions[f] = n;
    Hvar.ri_cost[f] = cost;
    Hvar.ri_time[f] = time;
    Hvar.ri_totcost[f] = w;
  }
  if (RvR.dg_costs_computed != 0) return;
  if (time < Hvar.fact_earliest_time[f]) {
    Hvar.fact_earliest_time[f] = time;
    if (RvR.timed_facts && RvR.improve_reachability) deactivate_users(f);
  }
  FtConn& ft = gft_conn[f];
  if (Hvar.num_timed_preconds == 0 || Hvar.timed_preconds == nullptr) {
    ft.num_timed_deps = 0;
    return;
  }
  if ((size_t)f >= timed_deps_capacity.size()) timed_deps_capacity.resize((size_t)gnum_ft_conn, 0);
  if (ft.timed_deps == nullptr || timed_deps_capacity[f] < Hvar.num_timed_preconds) {
    ft.timed_deps = static_cast<int32_t*>(
        tav_realloc(ft.timed_deps, (size_t)Hvar.num_timed_preconds, sizeof(int32_t), kModule, __LINE__));
    timed_deps_capacity[f] = Hvar.num_timed_preconds;
  }
  memcpy(ft.timed_deps, Hvar.timed_preconds, sizeof(int32_t) * (size_t)Hvar.num_timed_preconds);
  ft.num_timed_deps = Hvar.num_timed_preconds;
}

void insert_timed_preconds_in_Hvar(int ef) {
  const TimedPreconds* t = gef_conn[ef].timed_preconds;
  if (t == nullptr || Hvar.timed_preconds == nullptr) return;
  auto add = [](const int32_t* list, int n) {
    for (int i = 0; i < n; i++) {
      int f = list[i];
      if (f < 0 || f >= gnum_ft_conn || test_bit(Hvar.timed_preconds_bit_vect, (size_t)f)) continue;
      if (Hvar.num_timed_preconds >= gnum_timed_facts) continue;
      set_bit(Hvar.timed_preconds_bit_vect, (size_t)f);
      Hvar.timed_preconds[Hvar.num_timed_preconds++] = f;
    }
  };
  add(t->PC_start, t->num_PC_start);
  add(t->PC_overall, t->num_PC_overall);
  add(t->PC_end, t->num_PC_end);
}

float cri_predict_duration(int ef, float* start_out) {
  float start = 0.0f;
  const Conds c = conds_of(ef);
  auto raise = [&](float t) {
    if (t > start) start = t;
  };
  for (int i = 0; i < c.n_pc; i++) {
    int p = c.pc[i];
    if (p < 0) {
      raise(Hvar.ri_cvar_time[-p]);
    } else if (Hvar.ri_best_act[p] == -1) {
      print_missing_achiever(p);
    } else if (Hvar.ri_best_act[p] >= 0) {
      raise(Hvar.ri_time[p]);
    }
  }
  for (int i = 0; i < c.n_overall; i++) {
    int p = c.overall[i];
    if (p < 0) {
      raise(Hvar.ri_cvar_time[-p]);
    } else if (!adds_at_start(ef, p)) {
      if (Hvar.ri_best_act[p] == -1) print_missing_achiever(p);
      else if (Hvar.ri_best_act[p] >= 0) raise(Hvar.ri_time[p]);
    }
  }
  if (c.n_end > 0) {
    const float duration = get_action_time(ef, 0);
    for (int i = 0; i < c.n_end; i++) {
      int p = c.end[i];
      if (p < 0) {
        raise(Hvar.ri_cvar_time[-p]);
      } else if (!adds_at_start(ef, p)) {
        if (Hvar.ri_best_act[p] == -1) {
          print_missing_achiever(p);
          printf("\n Az level %d con prec non supp: %d   ", gef_conn[ef].level, ef);
          print_op_name(ef);
          printf("\n Preconditions");
          for (int j = 0; j < c.n_end; j++) {
            if (c.end[j] < 0) continue;
            printf("\n Fact %d :  ", c.end[j]);
            print_ft_name(c.end[j]);
          }
        } else if (Hvar.ri_best_act[p] >= 0) {
          raise(Hvar.ri_time[p] - duration);
        }
      }
    }
  }
  if (gef_conn[ef].timed_preconds != nullptr) {
    if (!has_timed_preconds(ef)) printf("\nError, no timed facts for action %d", ef);
    int unsupported = 0;
    float t = search_for_pc_intervals(ef, RvR.ri_level, &unsupported, start);
    if (unsupported > 0 || t < 0) start = -1.0f;
    else if (t > start) start = t;
  }
  *start_out = start;
  return start;
}

float cri_predict_cost_max(int ef, int* num_actions) {
  int m = 0;
  float c = 0.0f;
  for_each_condition(ef, [&](int p, int) {
    if (p < 0) {
      int k = -p;
      if (Hvar.ri_cvar_num_actions[k] > m) {
        m = Hvar.ri_cvar_num_actions[k];
        c = Hvar.ri_cvar_cost[k];
        if (Hvar.ri_best_assign_act[k] == -1 && Hvar.ri_best_increase_act[k] == -1 &&
            Hvar.ri_best_decrease_act[k] == -1)
          internal_error(__LINE__, "\nERROR REACHABILITY INFORMATION");
      }
      return;
    }
    if (test_bit(Hvar.ri_supp_bit_vect_facts, (size_t)p)) return;
    if (Hvar.ri_best_act[p] == -1) {
      print_missing_achiever(p);
      return;
    }
    if (Hvar.ri_best_act[p] >= 0 && Hvar.ri_num_actions[p] > m) {
      m = Hvar.ri_num_actions[p];
      c = Hvar.ri_cost[p];
    }
  });
  *num_actions = saturating_add(m, 1);
  return get_action_cost(ef, -1, nullptr) + c;
}

float cri_predict_cost_sum(int ef, int* num_actions) {
  int s = 0;
  float c = 0.0f;
  for_each_condition(ef, [&](int p, int) {
    if (p < 0) {
      c += Hvar.ri_cvar_cost[-p];
      s = saturating_add(s, Hvar.ri_cvar_num_actions[-p]);
      return;
    }
    if (Hvar.ri_best_act[p] == -1) {
      print_missing_achiever(p);
      return;
    }
    if (Hvar.ri_best_act[p] >= 0) {
      c += Hvar.ri_cost[p];
      s = saturating_add(s, Hvar.ri_num_actions[p]);
    }
  });
  *num_actions = saturating_add(s, 1);
  return get_action_cost(ef, -1, nullptr) + c;
}

namespace {
[[noreturn]] void extraction_list_full() {
  tav_fatal(stdout, 1,
            "\n\nWarning:  Problem size too large. \n   Size of the array for the DG heuristic exceeded.\n   TAV "
            "should be recompiled with a higher value for the parameter MAX_LENGTH_H.\n   If the source code is "
            "not available, please contact the authors of TAV.\n");
}

// Extractions of the local search's passes that start from the pass's base:
// the first condition they cost is costed from the base with nothing
// listed, so what it lists depends only on the fact, the base and the best
// achievers the walk reads. What that walk leaves is kept per fact: the
// actions it lists in their order, the words of the supported-fact set it
// writes, its count of actions and its sum of their costs (made from 0 in
// the walk's order), and is put back instead of walking again. A kept walk
// is dropped with every new base and every change of a fact's best
// achiever; a walk that reads a comparison, a fact without an achiever, an
// action with numeric effects, timed conditions or a cost evaluated on a
// level is not kept.
struct FreshList {
  uint64_t generation = 0;  // 0: none
  int32_t first = 0;        // into fresh_actions
  int32_t count = 0;
  int32_t first_word = 0;   // into fresh_words: pairs of (word, bits marked supported)
  int32_t num_words = 0;
  int32_t define_cost = 0;  // Hvar.ri_num_actions_define_cost and Hvar.ri_total_cost after the
  float total_cost = 0.0f;  // walk, both 0 before it
};
std::vector<FreshList> fresh_lists;  // per fact
std::vector<int32_t> fresh_actions;
std::vector<uint32_t> fresh_words;
uint64_t fresh_generation = 1;
// Set by cri_start_extraction_from, taken by the next extraction.
bool extraction_at_base = false;
// Per action: 1 a walk through it may be kept, -1 not, 0 not yet known.
std::vector<int8_t> plain_actions;
const EfConn* plain_for = nullptr;

void drop_fresh_lists() {
  fresh_generation++;
  fresh_actions.clear();
  fresh_words.clear();
}

bool plain_action(int a) {
  if (plain_for != gef_conn || plain_actions.size() != (size_t)gnum_ef_conn) {
    plain_actions.assign((size_t)gnum_ef_conn, 0);
    plain_for = gef_conn;
  }
  int8_t& k = plain_actions[(size_t)a];
  if (k == 0) {
    bool plain = xl.numeric[(size_t)a] == 0 && !has_timed_preconds(a) &&
                 !(RvR.bit_vect_variable_cost_actions != nullptr &&
                   test_bit(RvR.bit_vect_variable_cost_actions, (size_t)a));
    for (int32_t i = xl.cond_first[(size_t)a], n = xl.cond_first[(size_t)a + 1]; i < n && plain; i++)
      plain = xl.conds[(size_t)i] >= 0;
    k = plain ? 1 : -1;
  }
  return k > 0;
}

// Lists again a kept list, from the state it was made from.
void list_again(const FreshList& e) {
  if (Hvar.ri_num_list_actions + e.count > MAX_LENGTH_H) extraction_list_full();
  for (int32_t i = e.first, n = e.first + e.count; i < n; i++) {
    const int a = fresh_actions[(size_t)i];
    Hvar.ri_list_actions[Hvar.ri_num_list_actions++] = a;
    set_bit(Hvar.ri_supp_bit_vect_actions, (size_t)a);
  }
  Hvar.ri_num_actions_define_cost = e.define_cost;
  Hvar.ri_total_cost = e.total_cost;
  for (int32_t i = e.first_word, n = e.first_word + e.num_words; i < n; i++) {
    const uint32_t w = fresh_words[2 * (size_t)i];
    if (fact_word_touched[w] == 0) {
      fact_word_touched[w] = 1;
      touched_fact_words.push_back((int32_t)w);
    }
    Hvar.ri_supp_bit_vect_facts[w] |= fresh_words[2 * (size_t)i + 1];
  }
}

#ifdef __SANITIZE_ADDRESS__
// The kept list of p listed again against the walk from the same state.
void check_list_again(int p, const FreshList& e) {
  const size_t fw = (size_t)gnum_ft_block, aw = (size_t)gnum_ef_block;
  const std::vector<uint32_t> facts0(Hvar.ri_supp_bit_vect_facts, Hvar.ri_supp_bit_vect_facts + fw);
  const std::vector<uint32_t> acts0(Hvar.ri_supp_bit_vect_actions, Hvar.ri_supp_bit_vect_actions + aw);
  const int n0 = Hvar.ri_num_list_actions, d0 = Hvar.ri_num_actions_define_cost;
  const float c0 = Hvar.ri_total_cost;
  list_again(e);
  const std::vector<uint32_t> facts1(Hvar.ri_supp_bit_vect_facts, Hvar.ri_supp_bit_vect_facts + fw);
  const std::vector<uint32_t> acts1(Hvar.ri_supp_bit_vect_actions, Hvar.ri_supp_bit_vect_actions + aw);
  const std::vector<int32_t> list1(Hvar.ri_list_actions, Hvar.ri_list_actions + Hvar.ri_num_list_actions);
  const int d1 = Hvar.ri_num_actions_define_cost;
  const float c1 = Hvar.ri_total_cost;
  memcpy(Hvar.ri_supp_bit_vect_facts, facts0.data(), fw * sizeof(uint32_t));
  memcpy(Hvar.ri_supp_bit_vect_actions, acts0.data(), aw * sizeof(uint32_t));
  Hvar.ri_num_list_actions = n0;
  Hvar.ri_num_actions_define_cost = d0;
  Hvar.ri_total_cost = c0;
  cri_compute_fact_cost(p);
  const bool same = memcmp(facts1.data(), Hvar.ri_supp_bit_vect_facts, fw * sizeof(uint32_t)) == 0 &&
                    memcmp(acts1.data(), Hvar.ri_supp_bit_vect_actions, aw * sizeof(uint32_t)) == 0 &&
                    list1.size() == (size_t)Hvar.ri_num_list_actions &&
                    std::equal(list1.begin(), list1.end(), Hvar.ri_list_actions) &&
                    d1 == Hvar.ri_num_actions_define_cost && memcmp(&c1, &Hvar.ri_total_cost, sizeof c1) == 0;
  if (!same) internal_error(__LINE__, "\nKEPT EXTRACTION DIFFERS");
}
#endif

// cri_compute_fact_cost(p) for the first condition costed from the base.
void cost_first_condition(int p) {
  if (fresh_lists.size() < (size_t)gnum_ft_conn) fresh_lists.resize((size_t)gnum_ft_conn);
  FreshList& e = fresh_lists[(size_t)p];
  if (Hvar.ri_num_list_actions != 0 || Hvar.ri_num_actions_define_cost != 0 || Hvar.ri_total_cost != 0.0f ||
      std::signbit(Hvar.ri_total_cost) || !touched_fact_words.empty()) {
    cri_compute_fact_cost(p);
    return;
  }
  if (e.generation == fresh_generation) {
#ifdef __SANITIZE_ADDRESS__
    check_list_again(p, e);
#else
    list_again(e);
#endif
    return;
  }
  const int64_t prints = missing_achiever_prints;
  const int from = Hvar.ri_num_list_actions;
  const size_t words_from = touched_fact_words.size();
  cri_compute_fact_cost(p);
  if (missing_achiever_prints != prints) return;
  for (int i = from; i < Hvar.ri_num_list_actions; i++)
    if (!plain_action(Hvar.ri_list_actions[i])) return;
  e.generation = fresh_generation;
  e.first = (int32_t)fresh_actions.size();
  e.count = Hvar.ri_num_list_actions - from;
  fresh_actions.insert(fresh_actions.end(), Hvar.ri_list_actions + from, Hvar.ri_list_actions + Hvar.ri_num_list_actions);
  e.first_word = (int32_t)(fresh_words.size() / 2);
  e.num_words = (int32_t)(touched_fact_words.size() - words_from);
  for (size_t i = words_from; i < touched_fact_words.size(); i++) {
    const int32_t w = touched_fact_words[i];
    fresh_words.push_back((uint32_t)w);
    fresh_words.push_back(Hvar.ri_supp_bit_vect_facts[w]);
  }
  e.define_cost = Hvar.ri_num_actions_define_cost;
  e.total_cost = Hvar.ri_total_cost;
}
}  // namespace

void cri_best_achiever_changed() { drop_fresh_lists(); }

float cri_predict_cost_relaxed(int ef, float* time, int* num_actions) {
  Hvar.ri_num_actions_define_cost = 0;
  Hvar.ri_total_cost = 0.0f;
  // Only the actions of the previous extraction are set.
  for (int i = 0; i < Hvar.ri_num_list_actions; i++)
    clear_bit(Hvar.ri_supp_bit_vect_actions, (size_t)Hvar.ri_list_actions[i]);
  Hvar.ri_num_list_actions = 0;
  memcpy(Hvar.ri_supp_bit_vect_cvars, Hvar.ri_init_bit_vect_cvars,
         sizeof(uint32_t) * bit_words((size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0)));
  ensure_extraction_lists();
  // Nothing is listed yet and the supported facts are the base's. Nothing
  // is kept while a trace prints the walks.
  bool at_base = extraction_at_base && RvR.ri_mode == 1 && !(RvR.verbose && RvR.info_search >= 3);
  extraction_at_base = false;
  for (int32_t i = xl.cond_first[(size_t)ef], n = xl.cond_first[(size_t)ef + 1]; i < n; i++) {
    const int p = xl.conds[(size_t)i];
    if (p >= 0 && test_bit(Hvar.ri_supp_bit_vect_facts, (size_t)p)) continue;
    if (at_base && p >= 0) {
      at_base = false;
      cost_first_condition(p);
      continue;
    }
    at_base = false;
    cri_compute_fact_cost(p);
  }
  *num_actions = saturating_add(Hvar.ri_num_actions_define_cost, 1);
  *time = 0.0f;
  watch_cost_read(ef);
  return get_action_cost(ef, -1, nullptr) + Hvar.ri_total_cost;
}

namespace {
// The fact set the extractions of a pass start from; nullptr until the
// first extraction after a new one is announced.
const uint32_t* extraction_base = nullptr;
}  // namespace

void cri_new_extraction_base() {
  extraction_base = nullptr;
  drop_fresh_lists();
}

void cri_start_extraction_from(const uint32_t* base) {
  const size_t words = (size_t)gnum_ft_block;
  extraction_at_base = true;
  if (base != extraction_base) {
    memcpy(Hvar.ri_supp_bit_vect_facts, base, sizeof(uint32_t) * words);
    ensure_extraction_lists();
    forget_touched_fact_words();
    extraction_base = base;
    drop_fresh_lists();
    return;
  }
  for (int32_t w : touched_fact_words) Hvar.ri_supp_bit_vect_facts[w] = base[w];
  forget_touched_fact_words();
#ifdef __SANITIZE_ADDRESS__
  if (memcmp(Hvar.ri_supp_bit_vect_facts, base, sizeof(uint32_t) * words) != 0)
    internal_error(__LINE__, "\nSUPPORTED FACTS NOT PUT BACK");
#endif
}

size_t cri_listed_fact_words() { return touched_fact_words.size(); }

CriActionLists cri_action_lists(int a) {
  ensure_extraction_lists();
  const int32_t first = xl.cond_first[(size_t)a];
  const int32_t mark = xl.mark_first[(size_t)a];
  return {xl.conds.data() + first, xl.cond_first[(size_t)a + 1] - first, xl.cond_end[(size_t)a] - first,
          xl.marks.data() + mark, xl.mark_first[(size_t)a + 1] - mark};
}

CriAllActionLists cri_all_action_lists() {
  ensure_extraction_lists();
  return {xl.cond_first.data(), xl.cond_end.data(), xl.conds.data(), xl.mark_first.data(), xl.marks.data()};
}

void cri_compute_fact_cost(int p) {
  if (p < 0) {
    const int c = -p;
    if (test_bit(Hvar.ri_supp_bit_vect_cvars, (size_t)c)) return;
    if (watch != nullptr) watch->depends = true;
    if (ri_eval_comp_var(c, Hvar.ri_max_values, Hvar.ri_min_values, true) > 0.5f) {
      set_bit(Hvar.ri_supp_bit_vect_cvars, (size_t)c);
      return;
    }
    if (RvR.ri_mode == 0) {
      cri_insert_best_for_comp_var(c);
    } else {
      int n = num_action_for_unsup_num_precondition(c, RvR.ri_level + 1);
      Hvar.ri_num_actions_define_cost = saturating_add(Hvar.ri_num_actions_define_cost, n);
    }
    return;
  }
  if (test_bit(Hvar.ri_supp_bit_vect_facts, (size_t)p) || gft_conn[p].fact_type == FT_TIMED) return;
  int b;
  if (RvR.ri_mode == 2) {
    dg_inform* r = nullptr;
    get_dg_fact_cost(p, RvR.ri_level, &r);
    if (r == nullptr) return;
    b = r->best_act;
  } else {
    b = Hvar.ri_best_act[p];
    if (b == -1) {
      print_missing_achiever(p);
      return;
    }
  }
  if (b < 0) {
    if (b != BEST_ACT_INITIAL && RvR.info_search >= 3 && RvR.verbose) {
      if (watch != nullptr) watch->depends = true;
      printf("\n Warning: Unsupported fact in the relaxed plan of the reachability information");
    }
    return;
  }
  // An action already in the extraction adds nothing once more.
  if (test_bit(Hvar.ri_supp_bit_vect_actions, (size_t)b)) return;
  cri_compute_action_cost(b, 1);
}

void cri_watch_extraction(CriExtractionWatch* w) { watch = w; }

int cri_compute_action_cost(int a, int k) {
  if (test_bit(Hvar.ri_supp_bit_vect_actions, (size_t)a)) {
    if (k > 1) {
      watch_cost_read(a);
      Hvar.ri_total_cost += get_action_cost(a, -1, nullptr) * (float)k;
      if (has_numeric_effects(a)) apply_effects_watched(a, k);
    }
    return 0;
  }
  if (Hvar.ri_num_list_actions >= MAX_LENGTH_H) extraction_list_full();
  ensure_extraction_lists();
#ifdef __SANITIZE_ADDRESS__
  check_extraction_lists(a);
#endif
  Hvar.ri_list_actions[Hvar.ri_num_list_actions++] = a;
  Hvar.ri_num_actions_define_cost = saturating_add(Hvar.ri_num_actions_define_cost, k);
  set_bit(Hvar.ri_supp_bit_vect_actions, (size_t)a);
  watch_cost_read(a);
  Hvar.ri_total_cost += get_action_cost(a, -1, nullptr) * (float)k;

  // A fact condition already supported costs nothing (the test of
  // cri_compute_fact_cost, made before the call).
  for (int32_t i = xl.cond_first[(size_t)a], n = xl.cond_first[(size_t)a + 1]; i < n; i++) {
    const int p = xl.conds[(size_t)i];
    if (p >= 0 && test_bit(Hvar.ri_supp_bit_vect_facts, (size_t)p)) continue;
    cri_compute_fact_cost(p);
  }
  for (int32_t i = xl.mark_first[(size_t)a], n = xl.mark_first[(size_t)a + 1]; i < n; i++)
    mark_supported_fact(xl.marks[(size_t)i]);
  if (xl.numeric[(size_t)a] != 0) apply_effects_watched(a, k);
  if (RvR.dg_costs_computed == 0 && RvR.timed_facts && has_timed_preconds(a)) {
    if (watch != nullptr) watch->depends = true;
    insert_timed_preconds_in_Hvar(a);
  }
  return 1;
}

void cri_insert_best_for_comp_var(int c) {
  const CompositeNumVar& cv = gcomp_var[c];
  const int lhs = cv.first_op, rhs = cv.second_op, kind = cv.op;
  const float* U = Hvar.ri_max_values;
  const float* L = Hvar.ri_min_values;
  auto acts_on_lhs = [&](int effect) {
    int v = gcomp_var_effects[effect].first_op;
    return v >= 0 && lhs >= 0 && test_bit(Numeric.affects[v], (size_t)lhs);
  };
  auto supported = [&]() { set_bit(Hvar.ri_supp_bit_vect_cvars, (size_t)c); };

  if (kind == EQUAL_OP) {
    // An equality that does not hold is supported by the action that moves
    // its left side toward the right one (or moves the right side), else by
    // its assignment; without any of them it stays unsupported here.
    const bool up = L[rhs] - U[lhs] > 0;
    int d = up ? Hvar.ri_best_increase_act[c] : Hvar.ri_best_decrease_act[c];
    if (d < 0) d = up ? Hvar.ri_best_decrease_act[c] : Hvar.ri_best_increase_act[c];
    if (d < 0 && lhs >= 0) d = up ? Hvar.ri_best_increase_act[lhs] : Hvar.ri_best_decrease_act[lhs];
    if (d < 0 && rhs >= 0) d = up ? Hvar.ri_best_decrease_act[rhs] : Hvar.ri_best_increase_act[rhs];
    if (d < 0) d = Hvar.ri_best_assign_act[c];
    if (d < 0) return;
    int k = 1;
    const EfConn& e = gef_conn[d];
    for (int i = 0; i < e.num_numeric_effects; i++) {
      int effect = e.numeric_effects[i].effect;
      int op = gcomp_var_effects[effect].op;
      if (!acts_on_lhs(effect) || (op != INCREASE_OP && op != DECREASE_OP)) continue;
      k = repetitions_for(std::fabs(up ? L[rhs] - U[lhs] : L[lhs] - U[rhs]), U[gcomp_var_effects[effect].second_op]);
      break;
    }
    cri_compute_action_cost(d, k);
    supported();
    return;
  }

  const int assign = Hvar.ri_best_assign_act[c];
  if (assign != -1) {
    const EfConn& e = gef_conn[assign];
    for (int i = 0; i < e.num_numeric_effects; i++) {
      int effect = e.numeric_effects[i].effect;
      int amt = gcomp_var_effects[effect].second_op;
      bool fits = false;
      switch (kind) {
        case LESS_THAN_OP: fits = acts_on_lhs(effect) && L[amt] < U[rhs]; break;
        case LESS_THAN_OR_EQUAL_OP: fits = acts_on_lhs(effect) && L[amt] <= U[rhs]; break;
        case GREATER_THAN_OP: fits = gcomp_var_effects[effect].first_op == lhs && U[amt] > L[rhs]; break;
        case GREATER_OR_EQUAL_OP: fits = acts_on_lhs(effect) && U[amt] >= L[rhs]; break;
        default: break;
      }
      if (fits) {
        cri_compute_action_cost(assign, 1);
        supported();
        return;
      }
    }
    return;
  }

  const bool down = kind == LESS_THAN_OP || kind == LESS_THAN_OR_EQUAL_OP;
  int32_t* slot = down ? &Hvar.ri_best_decrease_act[c] : &Hvar.ri_best_increase_act[c];
  if (*slot == -1) {
    int x = -1, y = -1;
    if (lhs >= 0) x = down ? Hvar.ri_best_decrease_act[lhs] : Hvar.ri_best_increase_act[lhs];
    if (rhs >= 0) y = down ? Hvar.ri_best_increase_act[rhs] : Hvar.ri_best_decrease_act[rhs];
    *slot = x > y ? x : y;
    if (*slot == -1) internal_error(__LINE__, "\nREACHABILITY ANALISYS ERROR\n");
  }
  const int d = *slot;
  const EfConn& e = gef_conn[d];
  for (int i = 0; i < e.num_numeric_effects; i++) {
    int effect = e.numeric_effects[i].effect;
    if (!acts_on_lhs(effect)) continue;
    float amount = U[gcomp_var_effects[effect].second_op];
    float gap;
    switch (kind) {
      case LESS_THAN_OP: gap = L[lhs] + 0.05f - U[rhs]; break;
      case LESS_THAN_OR_EQUAL_OP: gap = L[lhs] - U[rhs]; break;
      case GREATER_THAN_OP: gap = U[lhs] + 0.05f - L[rhs]; break;
      default: gap = U[lhs] - L[rhs]; break;
    }
    float x = gap / amount;
    int k = 1;
    if (std::isfinite(x)) {
      float cl = std::ceil(x);
      if (cl >= -2147483648.0f && cl < 2147483648.0f) {
        long v = std::labs((long)cl);
        k = v == 0 ? 1 : (v > MAXCOST ? MAXCOST : (int)v);
      }
    }
    cri_compute_action_cost(d, k);
    supported();
    if (kind == LESS_THAN_OP) break;
  }
}

float cri_activate_distgraph_ef(int a, uint32_t* reached, int32_t*, int L, bool* changed) {
  (void)reached;
  (void)changed;
  if (RvR.dg_costs_computed == 0 && RvR.timed_facts && Hvar.num_timed_preconds > 0) reset_timed_preconds();
  float start = 0.0f;
  cri_predict_duration(a, &start);
  if (start < 0) {
    if (has_timed_preconds(a)) return start;
    printf("\n Error in start time of action %d", a);
    tav_exit(1);
  }
  int n = 0;
  float cost, rtime = 0.0f;
  if (RvR.criprecond > 5) {
    clear_supported_facts();
    cost = cri_predict_cost_relaxed(a, &rtime, &n);
  } else if (RvR.criprecond == CRIPRECOND_SUM) {
    cost = cri_predict_cost_sum(a, &n);
  } else {
    cost = cri_predict_cost_max(a, &n);
  }
  const float duration = get_action_time(a, 0);
  const float end = (start > rtime ? start : rtime) + duration;
  if (RvR.dg_costs_computed == 0 && RvR.timed_facts && has_timed_preconds(a)) insert_timed_preconds_in_Hvar(a);

  const EfConn& e = gef_conn[a];
  if (e.sf != nullptr) {
    for (int i = 0; i < e.sf->num_A_start; i++) {
      int f = e.sf->A_start[i];
      if (f < 0) continue;
      if (is_fact_in_delete_effects(a, f)) {
        cri_insert_ftcost(f, MAXCOST, a, 1e7f, end - duration);
      } else {
        cri_insert_ftcost(f, n, a, cost, end - duration);
        if (fx != nullptr) offer_derived(f, n, a, cost, end - duration, L + 1);
      }
    }
  }
  for (int i = 0; i < e.num_A; i++) {
    int f = e.A[i];
    if (f < 0) continue;
    cri_insert_ftcost(f, n, a, cost, end);
    if (fx != nullptr) offer_derived(f, n, a, cost, end, L + 1);
  }
  return end;
}

void compute_reachability(State* state) {
  const double t0 = cpu_now();
  Fixpoint w;
  fx = &w;
  set_up(&w, state);
  reset_bitarray(Hvar.ri_supp_bit_vect_facts, (size_t)gnum_ft_block);
  touched_fact_words.clear();
  fact_word_touched.assign((size_t)gnum_ft_block, 0);
  reset_bitarray(Hvar.ri_supp_bit_vect_actions, (size_t)gnum_ef_block);
  Hvar.ri_num_list_actions = 0;
  const size_t aw = (size_t)gnum_ef_block;
  int numeric_only_passes = 0;
  int satisfied_before = count_satisfied(&w);
  int last_productive = -1;
  w.level = 0;
  for (;;) {
    w.changed_flag = false;
    std::fill(w.new_actions.begin(), w.new_actions.end(), 0u);
    for (int a = 0; a < gnum_ef_conn; a++) {
      cpu_limit_poll();
      if (test_bit(w.activated.data(), (size_t)a) || gef_conn[a].level < 0 || Numeric.unsat_preconds[a] > 0) continue;
      w.changed_flag = true;
      if (gef_conn[a].level <= w.level) set_bit(w.new_actions.data(), (size_t)a);
    }
    bool activated_any = false;
    if (w.changed_flag) {
      for (size_t word = 0; word < aw; word++) {
        uint32_t bits = w.new_actions[word];
        while (bits != 0) {
          int b = 31 - __builtin_clz(bits);
          bits &= ~(1u << b);
          int a = (int)(word << 5) + b;
          if (a >= gnum_ef_conn || test_bit(w.activated.data(), (size_t)a)) continue;
          cpu_limit_poll(4);
          activate(&w, a);
          activated_any = true;
        }
      }
    }
    bool numeric_progress = numeric_phase(&w);
    const int satisfied_now = count_satisfied(&w);
    if (activated_any || satisfied_now > satisfied_before) {
      numeric_only_passes = 0;
      last_productive = w.level;
    } else if (numeric_progress) {
      numeric_only_passes++;
    }
    satisfied_before = satisfied_now;
    if (numeric_progress && numeric_only_passes < MAX_NUMERIC_ONLY_PASSES) {
      w.level++;
      continue;
    }
    if (!w.changed_flag) {
      // Passes that only widened bounds without effect do not count as
      // levels of the fixpoint.
      if (numeric_only_passes >= MAX_NUMERIC_ONLY_PASSES && w.level > last_productive + 1) w.level = last_productive + 1;
      if (widen_to_repeated_effects(&w)) {
        // Comparisons that more repetitions satisfy: their users come in
        // at the next level.
        numeric_only_passes = 0;
        satisfied_before = count_satisfied(&w);
        last_productive = w.level;
        w.level++;
        continue;
      }
      break;
    }
    w.level++;
  }

  set_init_computed_dg_costs();
  cri_records_written();
  // Facts the fixpoint did not reach are unreachable, as F says.
  for (int f = 0; f < gnum_ft_conn; f++) {
    if (test_bit(w.reached.data(), (size_t)f)) continue;
    gft_conn[f].reached = 0;
    gft_conn[f].level = -1;
    gft_level_version++;
  }
  for (int a = 0; a < gnum_ef_conn; a++) {
    if (test_bit(w.activated.data(), (size_t)a)) continue;
    gef_conn[a].reached = 0;
    gef_conn[a].level = -1;
  }
  RvR.fixpoint_plan_length = w.level;
  free(w.dp_counters);
  Hvar.ri_activated_bit_vect_actions = nullptr;
  fx = nullptr;
  gfixpoint_time = cpu_now() - t0;
}

int saturating_add(int a, int b) {
  long s = (long)a + b;
  return s > MAXCOST ? MAXCOST : (int)s;
}

float weighted_cost(float cost, float time) {
  float w = 0.0f;
  if (RvR.wcost != 0.0f) w += RvR.wcost * cost;
  if (RvR.wtime != 0.0f) w += RvR.wtime * time;
  return w;
}
