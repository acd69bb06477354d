// Fact mutex by forward expansion, fact-action and action-action mutex,
// numeric read/write sets and continuous effects.
#include "model/mutex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/bits.h"
#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "model/claims.h"
#include "model/derivedpred.h"
#include "model/graph_callbacks.h"
#include "model/heuristic_callbacks.h"
#include "model/mutex_links.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "grounding/records.h"
#include "grounding/timed.h"
#include "model/numeric_reach.h"
#include "model/queries.h"
#include "model/written_atoms.h"
#include "grounding/plans_callbacks.h"
#include "grounding/ground_output.h"

uint32_t** FT_FT_mutex = nullptr;
uint32_t** FT_EF_mutex = nullptr;
uint32_t** EF_FT_mutex = nullptr;
uint32_t** EF_EF_mutex = nullptr;
int gnum_mutex = 0;
NumericRecord Numeric;
int total_ft_ft_mutex = 0;
int total_ft_ef_mutex = 0;
int total_ef_ft_mutex = 0;
int total_ef_ef_mutex = 0;
uint32_t* F = nullptr;
BitTable l_vals;
BitTable lstar_vals;
BitTable r_vals;
BitTable tested_vars;

namespace {

// ---- Small helpers ---------------------------------------------------------------

inline size_t ft_words() { return (size_t)gnum_ft_block; }

inline bool ft_mutex(int a, int b) { return test_bit(FT_FT_mutex[a], (size_t)b); }

// Calls fn(bit) for every set bit of `word` (bit offset `base`), from bit 31
// down to bit 0.
template <typename Fn>
inline void for_bits_high_first(uint32_t word, size_t base, Fn fn) {
  while (word != 0) {
    int b = 31 - __builtin_clz(word);
    word &= ~(1u << b);
    fn(base + (size_t)b);
  }
}

// Calls fn(bit) for every set bit of `word`, lowest first.
template <typename Fn>
inline void for_bits_low_first(uint32_t word, size_t base, Fn fn) {
  while (word != 0) {
    int b = __builtin_ctz(word);
    word &= word - 1;
    fn(base + (size_t)b);
  }
}

// The lists of an action, empty when it has no SpecialFacts.
struct Lists {
  const int32_t* pc;
  int n_pc;
  const int32_t* pc_overall;
  int n_pc_overall;
  const int32_t* pc_end;
  int n_pc_end;
  const int32_t* a_start;
  int n_a_start;
  const int32_t* d_start;
  int n_d_start;
};

inline Lists lists_of(int ef) {
  const EfConn& e = gef_conn[ef];
  Lists l{e.PC, e.num_PC, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  if (e.sf != nullptr) {
    l.pc_overall = e.sf->PC_overall;
    l.n_pc_overall = e.sf->num_PC_overall;
    l.pc_end = e.sf->PC_end;
    l.n_pc_end = e.sf->num_PC_end;
    l.a_start = e.sf->A_start;
    l.n_a_start = e.sf->num_A_start;
    l.d_start = e.sf->D_start;
    l.n_d_start = e.sf->num_D_start;
  }
  return l;
}

// ORs the rows of the non-negative facts of `list` into `acc`.
inline void or_rows(uint32_t* acc, const int32_t* list, int n, uint32_t** matrix, size_t words) {
  for (int i = 0; i < n; i++) {
    if (list[i] < 0) continue;
    const uint32_t* row = matrix[list[i]];
    for (size_t w = 0; w < words; w++) acc[w] |= row[w];
  }
}

// ---- Removed-mutex stack ---------------------------------------------------------

std::vector<std::pair<int32_t, int32_t>> deleted_me;

void remove_ft_mutex(int a, int b) {
  clear_bit(FT_FT_mutex[a], (size_t)b);
  clear_bit(FT_FT_mutex[b], (size_t)a);
  deleted_me.emplace_back(a, b);
  deleted_me.emplace_back(b, a);
  gnum_mutex--;
}

// ---- Working data of one expansion ---------------------------------------------

struct Expansion {
  std::vector<uint32_t> applied;  // action bit set
  std::vector<uint32_t> candidates;
  std::vector<int32_t> unsat;     // per action: conditions not yet reached
  std::vector<int32_t> review;    // per action: review counter
  std::vector<uint32_t> initial;  // F after the initial state was entered
  std::vector<int32_t> new_facts;
  std::vector<int32_t> old_facts;
  std::vector<uint32_t> cond_or;  // facts mutex with a condition of the applied action
  std::vector<uint32_t> is_cond;  // the applied action's conditions
  std::vector<uint32_t> literal_added;  // facts that a timed literal makes true
  int32_t* dp_counters = nullptr;
  std::vector<uint32_t> dp_facts;  // fact set of the rule evaluation
  int num_facts = 0;
  int num_ops = 0;
  bool change = false;
};

// The expansion of the running fact-mutex fixpoint, owned by this module:
// calc_mutex resets it and the helpers below work on it.
Expansion expansion;
Expansion* const ex = &expansion;

// Facts `n` and `x` become mutex while action `a` is applied. A fact that a
// timed literal makes true is mutex with nothing: whatever an action does to
// it before the literal, the literal makes it true again alongside any fact
// that holds then, and the times of the actions are not known here.
void create_ft_mutex(int n, int x, int a) {
  if (!ex->literal_added.empty() &&
      (test_bit(ex->literal_added.data(), (size_t)n) || test_bit(ex->literal_added.data(), (size_t)x)))
    return;
  set_bit(FT_FT_mutex[n], (size_t)x);
  set_bit(FT_FT_mutex[x], (size_t)n);
  gnum_mutex++;
  ex->change = true;
  const FtConn& fx = gft_conn[x];
  cpu_limit_poll(cpu_list_units(fx.num_A));
  for (int i = 0; i < fx.num_A; i++)
    if (fx.A[i] != a) ex->review[fx.A[i]]++;
  // A condition's row gained a bit: the other fact is now mutex with a
  // condition of `a` as well.
  if (test_bit(ex->is_cond.data(), (size_t)n)) set_bit(ex->cond_or.data(), (size_t)x);
  if (test_bit(ex->is_cond.data(), (size_t)x)) set_bit(ex->cond_or.data(), (size_t)n);
}

// Fact `f` was reached by an action or a rule at the next level: its users
// count one unsatisfied condition less.
void reach_fact(int f) {
  FtConn& ft = gft_conn[f];
  ft.reached = 1;
  ft.level = RvR.fixpoint_plan_length + 1;
  gft_level_version++;
  set_bit(F, (size_t)f);
  for (int i = 0; i < ft.num_PC; i++) {
    int u = ft.PC[i];
    if (RvR.temporal_problem &&
        (is_fact_in_preconditions_end(u, f) || is_fact_in_preconditions_overall(u, f)) &&
        is_fact_in_additive_effects_start(u, f))
      continue;
    if (--ex->unsat[u] == 0) ex->change = true;
  }
}

void apply_action(int a) {
  EfConn& e = gef_conn[a];
  const Lists l = lists_of(a);
  e.suspected = 0;
  set_bit(ex->applied.data(), (size_t)a);
  ex->new_facts.clear();
  ex->old_facts.clear();

  auto add_fact = [&](int f) {
    if (f < 0) return;
    if (test_bit(F, (size_t)f)) {
      ex->old_facts.push_back(f);
      return;
    }
    reach_fact(f);
    ex->num_facts++;
    ex->new_facts.push_back(f);
    if (RvR.derived_predicates) {
      int32_t* changes = nullptr;
      int n = calc_new_derived_predicates_from(f, ex->dp_counters, ex->dp_facts.data(), 1, &changes);
      for (int i = 0; i < n; i++) {
        int d = changes[i];
        if (d >= 0 && !test_bit(F, (size_t)d)) reach_fact(d);
      }
      free(changes);
    }
  };
  for (int i = 0; i < e.num_A; i++) add_fact(e.A[i]);
  for (int i = 0; i < l.n_a_start; i++) add_fact(l.a_start[i]);

  if (!e.reached) {
    e.reached = 1;
    e.level = RvR.fixpoint_plan_length;
    ex->num_ops++;
  }

  // Mutex creation: each new fact against the action's deletes and against
  // whatever is mutex with one of its conditions.
  const size_t words = ft_words();
  uint32_t* cond_or = ex->cond_or.data();
  uint32_t* is_cond = ex->is_cond.data();
  memset(cond_or, 0, words * sizeof(uint32_t));
  auto mark_conds = [&](const int32_t* list, int n, bool on) {
    for (int i = 0; i < n; i++) {
      if (list[i] < 0) continue;
      if (on) set_bit(is_cond, (size_t)list[i]);
      else clear_bit(is_cond, (size_t)list[i]);
    }
  };
  if (!ex->new_facts.empty()) {
    mark_conds(l.pc, l.n_pc, true);
    mark_conds(l.pc_overall, l.n_pc_overall, true);
    mark_conds(l.pc_end, l.n_pc_end, true);
    or_rows(cond_or, l.pc, l.n_pc, FT_FT_mutex, words);
    or_rows(cond_or, l.pc_overall, l.n_pc_overall, FT_FT_mutex, words);
    or_rows(cond_or, l.pc_end, l.n_pc_end, FT_FT_mutex, words);
    for (int n : ex->new_facts) {
      cpu_limit_poll(cpu_row_units(words));
      auto with_delete = [&](int d) {
        if (d >= 0 && d != n && test_bit(F, (size_t)d) && !ft_mutex(n, d)) create_ft_mutex(n, d, a);
      };
      for (int i = 0; i < e.num_D; i++) with_delete(e.D[i]);
      for (int i = 0; i < l.n_d_start; i++) with_delete(l.d_start[i]);
      const uint32_t* row_n = FT_FT_mutex[n];
      for (size_t w = 0; w < words; w++) {
        uint32_t cand = cond_or[w] & ~row_n[w];
        if (w == ((size_t)n >> 5)) cand &= ~(1u << (n & 31));
        for_bits_high_first(cand, w << 5, [&](size_t x) { create_ft_mutex(n, (int)x, a); });
      }
    }
    mark_conds(l.pc, l.n_pc, false);
    mark_conds(l.pc_overall, l.n_pc_overall, false);
    mark_conds(l.pc_end, l.n_pc_end, false);
  }

  // The action adds its facts together: no two of them are mutex.
  auto unmutex = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x != y && ft_mutex(x, y)) {
      remove_ft_mutex(x, y);
      ex->change = true;
    }
  };
  for (int i = 0; i < e.num_A; i++)
    for (int j = i + 1; j < e.num_A; j++) unmutex(e.A[i], e.A[j]);
  for (int i = 0; i < l.n_a_start; i++)
    for (int j = i + 1; j < l.n_a_start; j++) unmutex(l.a_start[i], l.a_start[j]);
  for (int i = 0; i < l.n_a_start; i++)
    for (int j = 0; j < e.num_A; j++) unmutex(l.a_start[i], e.A[j]);

  if (review_mutex(ex->old_facts.data(), (int)ex->old_facts.size(), a)) ex->change = true;
  if (review_dme(ex->applied.data())) ex->change = true;
}

void recount_unsatisfied(bool also_numeric_record) {
  for (int a = 0; a < gnum_ef_conn; a++) {
    ex->unsat[a] = count_unsatisfied_preconds(a, F);
    if (also_numeric_record) Numeric.unsat_preconds[a] = count_unsatisfied_preconds(a, ex->initial.data());
  }
}

void print_unsolvable_and_exit() {
  if (!goal_test_failure_proven()) {
    print_goals_not_reached_by_model();
    tav_exit(0);
  }
  printf("\nThe problem is unsolvable since at the fixpoint level the goals are mutex or not reachable\n\n");
  store_plan(-1.0);
  tav_exit(0);
}

// Blocking facts of an action for review_mutex: facts mutex with one of its
// conditions, and its deletes.
struct Blockers {
  std::vector<uint32_t> bits;
  std::vector<uint32_t> conds;  // the conditions whose rows make up `bits`
};
Blockers blockers;

void compute_blockers(int a) {
  const EfConn& e = gef_conn[a];
  const Lists l = lists_of(a);
  const size_t words = ft_words();
  uint32_t* b = blockers.bits.data();
  memset(b, 0, words * sizeof(uint32_t));
  or_rows(b, l.pc, l.n_pc, FT_FT_mutex, words);
  if (e.sf != nullptr) {
    or_rows(b, l.pc_overall, l.n_pc_overall, FT_FT_mutex, words);
    or_rows(b, l.pc_end, l.n_pc_end, FT_FT_mutex, words);
    for (int i = 0; i < l.n_d_start; i++)
      if (l.d_start[i] >= 0) set_bit(b, (size_t)l.d_start[i]);
  }
  for (int i = 0; i < e.num_D; i++)
    if (e.D[i] >= 0) set_bit(b, (size_t)e.D[i]);
}

void mark_blocking_conds(int a, bool on) {
  const Lists l = lists_of(a);
  uint32_t* c = blockers.conds.data();
  auto mark = [&](const int32_t* list, int n) {
    for (int i = 0; i < n; i++) {
      if (list[i] < 0) continue;
      if (on) set_bit(c, (size_t)list[i]);
      else clear_bit(c, (size_t)list[i]);
    }
  };
  mark(l.pc, l.n_pc);
  if (gef_conn[a].sf != nullptr) {
    mark(l.pc_overall, l.n_pc_overall);
    mark(l.pc_end, l.n_pc_end);
  }
}

void ensure_scratch() {
  size_t words = ft_words();
  if (blockers.bits.size() < words) {
    blockers.bits.assign(words, 0);
    blockers.conds.assign(words, 0);
  }
}

}  // namespace

// ---- Fact mutex --------------------------------------------------------------------

int count_unsatisfied_preconds(int ef, const uint32_t* facts) {
  const EfConn& e = gef_conn[ef];
  const Lists l = lists_of(ef);
  int n = 0;
  for (int i = 0; i < e.num_PC; i++)
    if (e.PC[i] >= 0 && !test_bit(facts, (size_t)e.PC[i])) n++;
  for (int i = 0; i < l.n_pc_overall; i++) {
    int f = l.pc_overall[i];
    if (f < 0 || test_bit(facts, (size_t)f)) continue;
    if (is_fact_in_preconditions(ef, f) || is_fact_in_additive_effects_start(ef, f)) continue;
    n++;
  }
  for (int i = 0; i < l.n_pc_end; i++) {
    int f = l.pc_end[i];
    if (f < 0 || test_bit(facts, (size_t)f)) continue;
    if (is_fact_in_preconditions(ef, f) || is_fact_in_preconditions_overall(ef, f) ||
        is_fact_in_additive_effects_start(ef, f))
      continue;
    n++;
  }
  return n;
}

int is_action_prec_mutex(int ef, uint32_t** matrix) {
  const Lists l = lists_of(ef);
  auto list_mutex = [matrix](const int32_t* list, int n) {
    for (int i = 0; i < n; i++) {
      if (list[i] < 0) continue;
      const uint32_t* row = matrix[list[i]];
      for (int j = i + 1; j < n; j++)
        if (list[j] >= 0 && test_bit(row, (size_t)list[j])) return true;
    }
    return false;
  };
  return list_mutex(l.pc, l.n_pc) || list_mutex(l.pc_overall, l.n_pc_overall) || list_mutex(l.pc_end, l.n_pc_end);
}

int review_mutex(const int32_t* facts, int n, int a) {
  ensure_scratch();
  const size_t words = ft_words();
  int result = 0;
  bool computed = false;
  for (int i = 0; i < n; i++) {
    int f = facts[i];
    if (f < 0) continue;
    uint32_t* row_f = FT_FT_mutex[f];
    // A row may hold a bit in every place: up to 32 tests per word.
    cpu_limit_poll(1 + (uint32_t)(words / 2));
    for (size_t w = 0; w < words; w++) {
      uint32_t word = row_f[w];
      if (word == 0) continue;
      if (!computed) {
        compute_blockers(a);
        mark_blocking_conds(a, true);
        computed = true;
      }
      for_bits_high_first(word, w << 5, [&](size_t k) {
        if (!test_bit(FT_FT_mutex[k], (size_t)f)) return;
        if (test_bit(blockers.bits.data(), k)) return;
        remove_ft_mutex(f, (int)k);
        result = 1;
        // A condition's row lost a bit: the blockers may shrink.
        if (test_bit(blockers.conds.data(), (size_t)f) || test_bit(blockers.conds.data(), k)) compute_blockers(a);
      });
    }
  }
  if (computed) mark_blocking_conds(a, false);
  return result;
}

int review_dme(const uint32_t* applied) {
  int result = 0;
  while (!deleted_me.empty()) {
    auto [f, k] = deleted_me.back();
    deleted_me.pop_back();
    const FtConn& ft = gft_conn[f];
    cpu_limit_poll(cpu_list_units(ft.num_PC));
    for (int i = 0; i < ft.num_PC; i++) {
      int a = ft.PC[i];
      if (!test_bit(applied, (size_t)a)) continue;
      if (is_fact_in_delete_effects(a, k) || is_fact_in_delete_effects_start(a, k)) continue;
      const Lists l = lists_of(a);
      auto cond_mutex = [k](const int32_t* list, int n) {
        for (int j = 0; j < n; j++)
          if (list[j] >= 0 && ft_mutex(list[j], k)) return true;
        return false;
      };
      if (cond_mutex(l.pc, l.n_pc) || cond_mutex(l.pc_end, l.n_pc_end) ||
          cond_mutex(l.pc_overall, l.n_pc_overall))
        continue;
      auto lose = [&](const int32_t* list, int n) {
        for (int j = 0; j < n; j++) {
          int x = list[j];
          if (x >= 0 && x != k && ft_mutex(x, k)) {
            remove_ft_mutex(k, x);
            result = 1;
          }
        }
      };
      lose(gef_conn[a].A, gef_conn[a].num_A);
      lose(l.a_start, l.n_a_start);
    }
  }
  return result;
}

void calc_mutex(State* initial) {
  gnum_mutex = 0;
  gnum_dropped_suspected_ef_conns = 0;
  const bool trace = RvR.verbose && RvR.info_search > 1;
  if (RvR.info_search > 4 && RvR.verbose) {
    for (int a = 0; a < gnum_ef_conn; a++)
      if (gef_conn[a].suspected) printf("\n\nSupected [%d] : %s", a, print_op_name_string(a, temp_name));
  }

  const size_t words = ft_words();
  if (FT_FT_mutex == nullptr) FT_FT_mutex = alloc_matrix((size_t)gnum_ft_conn, words);
  for (int i = 0; i < gnum_ft_conn; i++) gft_conn[i].ft_mutex = FT_FT_mutex[i];

  if (gnum_block_compvar < (int)bit_words((size_t)gnum_comp_var)) gnum_block_compvar = (int)bit_words((size_t)gnum_comp_var);
  Numeric.affects = alloc_matrix((size_t)gnum_comp_var, (size_t)gnum_block_compvar);
  for (int i = 0; i < gnum_comp_var; i++) add_affects_list(i, Numeric.affects[i]);

  if (RvR.heuristic >= 0) allocate_initial_reachability_records(words);

  if (F == nullptr) F = alloc_vect(words);
  else reset_bitarray(F, words);
  RvR.fixpoint_plan_length = 0;
  for (int a = 0; a < gnum_ef_conn; a++) {
    gef_conn[a].level = -1;
    gef_conn[a].reached = 0;
  }
  for (int f = 0; f < gnum_ft_conn; f++) {
    gft_conn[f].level = -1;
    gft_level_version++;
    gft_conn[f].reached = 0;
  }

  expansion = Expansion{};
  Expansion& work = expansion;
  const size_t ef_words = (size_t)gnum_ef_block;
  work.applied.assign(ef_words, 0);
  work.candidates.assign(ef_words, 0);
  work.unsat.assign((size_t)gnum_ef_conn, 0);
  work.review.assign((size_t)gnum_ef_conn, 0);
  work.cond_or.assign(words, 0);
  work.is_cond.assign(words, 0);
  work.literal_added.assign(words, 0);
  for (int f : facts_added_by_timed_literals()) set_bit(work.literal_added.data(), (size_t)f);
  ensure_scratch();

  auto enter_initial = [](int f) {
    set_bit(F, (size_t)f);
    gft_conn[f].reached = 1;
    gft_conn[f].level = 0;
    gft_level_version++;
    if (RvR.heuristic >= 0) cri_insert_ftcost(f, 0, BEST_ACT_INITIAL, 0.0f, 0.0f);
  };
  for (int i = 0; i < initial->num_facts; i++) enter_initial(initial->facts[i]);
  work.num_facts = initial->num_facts;
  // A fact that the timed literals leave true is given to every plan from
  // the time of its last literal on, whatever the actions do before.
  for (int f : facts_true_after_timed_literals()) {
    if (test_bit(F, (size_t)f)) continue;
    enter_initial(f);
    work.num_facts++;
  }

  if (RvR.derived_predicates) {
    initialize_dp_num_prec_vector(&work.dp_counters);
    int32_t* changes = nullptr;
    int n = calc_all_derived_predicates_from(work.dp_counters, F, 1, &changes);
    for (int i = 0; i < n; i++) {
      int d = changes[i];
      if (d >= 0) {
        work.num_facts++;
        enter_initial(d);
      } else {
        printf("\nWarning : derived predicate marked as \"to delete\" from initial state ?!");
        clear_bit(F, (size_t)~d);
        gft_conn[~d].reached = 0;
      }
    }
    free(changes);
    work.dp_facts.assign(F, F + words);
  }

  work.initial.assign(F, F + words);
  if (Numeric.unsat_preconds == nullptr)
    Numeric.unsat_preconds = tav_alloc<int32_t>((size_t)gnum_ef_conn, "mutex", __LINE__);
  for (int a = 0; a < gnum_ef_conn; a++) {
    cpu_limit_poll();
    work.unsat[a] = count_unsatisfied_preconds(a, F);
    Numeric.unsat_preconds[a] = work.unsat[a];
  }
  bool second_phase = false;

  for (;;) {
    // Level passes while anything changes.
    bool run_level = true;
    while (run_level) {
      uint32_t* cand = work.candidates.data();
      reset_bitarray(cand, ef_words);
      for (int a = 0; a < gnum_ef_conn; a++) {
        cpu_limit_poll();
        if (!test_bit(work.applied.data(), (size_t)a) && work.unsat[a] == 0 && gef_conn[a].position >= 0)
          set_bit(cand, (size_t)a);
      }
      work.change = false;
      for (size_t w = 0; w < ef_words; w++) {
        for_bits_low_first(cand[w], w << 5, [&](size_t idx) {
          int a = (int)idx;
          cpu_limit_poll();
          if (test_bit(work.applied.data(), idx)) return;
          if (is_action_prec_mutex(a, FT_FT_mutex)) return;
          if (a >= gfirst_suspected_ef_conn && !second_phase) return;
          apply_action(a);
        });
      }
      RvR.fixpoint_plan_length++;
      if (trace)
        printf("\n Level %3d:%5d facts, %5d ops and %5d mutex relations", RvR.fixpoint_plan_length, work.num_facts,
               work.num_ops, gnum_mutex);
      if (work.change) continue;

      // Quiet pass: reviews driven by the review counters.
      bool again = false;
      for (int a = 0; a < gnum_ef_conn; a++) {
        cpu_limit_poll();
        if (work.review[a] == 0) continue;
        work.review[a]--;
        if (!test_bit(work.applied.data(), (size_t)a)) continue;
        if (review_mutex(gef_conn[a].A, gef_conn[a].num_A, a)) again = true;
        if (gef_conn[a].sf != nullptr && review_mutex(gef_conn[a].sf->A_start, gef_conn[a].sf->num_A_start, a))
          again = true;
      }
      if (review_dme(work.applied.data())) again = true;
      run_level = again;
    }

    if (are_goal_reachable_and_non_mutex()) break;
    if (second_phase || !RvR.try_suspected_actions) print_unsolvable_and_exit();

    // Second phase: the suspected actions join the model.
    RvR.suspected_actions_added = 1;
    int old_nodes = gnum_comp_var;
    add_suspected_ef_conns_effects();
    complete_suspected_numeric_model(old_nodes);
    recount_unsatisfied(true);
    gfirst_suspected_ef_conn = gnum_ef_conn;
    second_phase = true;
  }

  cut_suspected_ef_conns();
  total_ft_ft_mutex = 2 * gnum_mutex;
  if (RvR.info_search > 0 && RvR.verbose)
    printf("\n total_ft_ft_mutex %d num_ops %d num_facts %d \n", total_ft_ft_mutex, work.num_ops, work.num_facts);
  free(work.dp_counters);
  work.dp_counters = nullptr;
}

int are_goal_reachable_and_non_mutex() {
  if (ggoal_state.num_facts == 0) return 1;
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    int g = ggoal_state.facts[i];
    if (g < 0) continue;
    bool unreachable = gft_conn[g].level < 0;
    // Without action pricing (heuristic below 1) the records hold no
    // achievers and the first level decides alone.
    const dg_inform* ri = unreachable || RvR.heuristic < 1 ? nullptr : initial_reachability_record(g);
    if (ri != nullptr) {
      int best = init_ri_best_act(ri);
      unreachable = best < 0 && best != BEST_ACT_INITIAL;
    }
    if (!unreachable) continue;
    if (!RvR.try_suspected_actions) {
      printf("\nGoal unreachable %d\n", g);
      print_ft_name(g);
      const FtConn& ft = gft_conn[g];
      for (int j = 0; j < ft.num_PC; j++) {
        int a = ft.PC[j];
        printf("\nAzione %d   :", a);
        print_op_name(a);
        printf("\nPreco non supportate: %d\n", Numeric.unsat_preconds != nullptr ? Numeric.unsat_preconds[a] : 0);
      }
    }
    printf("\n Unreacheble Goal %d :  ", g);
    print_ft_name(g);
    return 0;
  }
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    int g = ggoal_state.facts[i];
    if (g < 0) continue;
    if (gft_conn[g].level - 1 > RvR.fixpoint_plan_length) RvR.fixpoint_plan_length = gft_conn[g].level - 1;
    if (RvR.mutex_mode == 2) continue;
    for (int j = i + 1; j < ggoal_state.num_facts; j++) {
      int h = ggoal_state.facts[j];
      if (h < 0 || !ft_mutex(g, h)) continue;
      if (!RvR.try_suspected_actions) {
        printf("Mutex Goals: ");
        print_ft_name(g);
        printf("--");
        print_ft_name(h);
      }
      printf("\n Mutex goals: ");
      print_ft_name(g);
      printf(" and ");
      print_ft_name(h);
      return 0;
    }
  }
  return 1;
}

int gnum_dropped_suspected_ef_conns = 0;

void cut_suspected_ef_conns() {
  if (gfirst_suspected_ef_conn == gnum_ef_conn) return;
  gnum_dropped_suspected_ef_conns = gnum_ef_conn - gfirst_suspected_ef_conn;
  const int first = gfirst_suspected_ef_conn;
  const int old_blocks = gnum_ef_block;
  for (uint32_t* set : {RvR.bit_vect_timed_prec_actions, RvR.bit_vect_numeric_actions}) {
    if (set == nullptr) continue;
    set[first >> 5] &= (1u << (first & 31)) - 1u;
    for (int w = (first >> 5) + 1; w < old_blocks; w++) set[w] = 0;
  }
  set_num_ef_conn(first);
}

// ---- Suspected actions around splitting ---------------------------------------

namespace {
// The set-aside records, the index the first of them had, and the number of
// facts when they were set aside (splitting makes its linking facts behind
// them).
std::vector<EfConn> set_aside;
int set_aside_first = 0;
int set_aside_facts = 0;
// Per per-action bit set, the bits of the set-aside records.
std::vector<uint8_t> set_aside_bits[3];

uint32_t** per_action_set(int i) {
  uint32_t** sets[3] = {&RvR.bit_vect_numeric_actions, &RvR.bit_vect_variable_cost_actions,
                        &RvR.bit_vect_timed_prec_actions};
  return sets[i];
}

// Renumbers the entries of `list` that name a set-aside record.
void follow_move(int32_t* list, int n, int shift) {
  if (list == nullptr) return;
  const int end = set_aside_first + (int)set_aside.size();
  for (int i = 0; i < n; i++)
    if (list[i] >= set_aside_first && list[i] < end) list[i] += shift;
}

// Every reference to a set-aside record made before it was set aside moves
// by `shift` with it: the operators' action lists, the effects' groups, the
// implied groups of the records themselves, the conditional effects' groups
// and the lists of the facts that existed then. Splitting enters its parts
// in none of these (only in the lists of its own linking facts), so every
// entry in the old range names a set-aside record.
void renumber_set_aside_references(int shift) {
  for (int j = 0; j < gnum_op_conn; j++) {
    OpConn& o = gop_conn[j];
    follow_move(o.E, o.num_E, shift);
    Action* a = o.action;
    if (a == nullptr) continue;
    for (int k = 0; k < a->num_effects; k++) follow_move(&a->effects[k].ef_conn, 1, shift);
  }
  for (int i = 0; i < (int)set_aside.size(); i++) {
    EfConn& e = gef_conn[gnum_ef_conn + i];
    follow_move(e.I, e.num_I, shift);
  }
  for (int c = 0; c < gnum_condef_conn; c++) follow_move(&gcondef_conn[c].ef, 1, shift);
  for (int f = 0; f < set_aside_facts && f < gnum_ft_conn; f++) {
    FtConn& ft = gft_conn[f];
    follow_move(ft.PC, ft.num_PC, shift);
    follow_move(ft.A, ft.num_A, shift);
    follow_move(ft.D, ft.num_D, shift);
  }
}
}  // namespace

int set_aside_suspected_ef_conns() {
  const int first = gfirst_suspected_ef_conn;
  const int d = gnum_ef_conn - first;
  set_aside.clear();
  set_aside_first = first;
  set_aside_facts = gnum_ft_conn;
  for (std::vector<uint8_t>& bits : set_aside_bits) bits.clear();
  if (d <= 0) return 0;
  set_aside.assign(gef_conn + first, gef_conn + gnum_ef_conn);
  // Their bits leave with them: the split parts take the vacated indices
  // and set only the bits that are theirs.
  for (int s = 0; s < 3; s++) {
    uint32_t* set = *per_action_set(s);
    if (set == nullptr) continue;
    set_aside_bits[s].assign((size_t)d, 0);
    for (int i = 0; i < d; i++) {
      set_aside_bits[s][(size_t)i] = test_bit(set, (size_t)(first + i)) ? 1 : 0;
      clear_bit(set, (size_t)(first + i));
    }
  }
  // The records moved out with their lists; the slots are free for the
  // split parts.
  memset(static_cast<void*>(gef_conn + first), 0, sizeof(EfConn) * (size_t)d);
  set_num_ef_conn(first);
  return d;
}

void restore_suspected_ef_conns() {
  const int d = (int)set_aside.size();
  // Whatever stands before the suspected tail is an ordinary action or a
  // split part; none of them comes from a suspected action.
  for (int i = 0; i < gnum_ef_conn; i++) gef_conn[i].suspected = 0;
  gfirst_suspected_ef_conn = gnum_ef_conn;
  if (d > 0) {
    // The capacity grows in steps of ten records up to the first that holds
    // the tail, in one reallocation: one per step would copy every record
    // again for each ten set aside.
    if (gnum_ef_conn + d >= max_num_efconn) {
      const int old = max_num_efconn;
      max_num_efconn += (gnum_ef_conn + d - max_num_efconn) / 10 * 10 + 10;
      cpu_limit_poll(1 + (uint32_t)((size_t)old * sizeof(EfConn) / 4096));
      gef_conn = static_cast<EfConn*>(tav_realloc(gef_conn, (size_t)max_num_efconn, sizeof(EfConn), "mutex", __LINE__));
      memset(static_cast<void*>(gef_conn + old), 0, sizeof(EfConn) * (size_t)(max_num_efconn - old));
    }
    for (int i = 0; i < d; i++) {
      EfConn& e = gef_conn[gnum_ef_conn + i];
      e = set_aside[(size_t)i];
      // A useless action keeps its mark; every other record its new index.
      if (e.position >= 0) e.position = gnum_ef_conn + i;
    }
    const int shift = gnum_ef_conn - set_aside_first;
    if (shift != 0) renumber_set_aside_references(shift);
  }
  set_num_ef_conn(gnum_ef_conn + d);
  for (int s = 0; s < 3; s++) {
    uint32_t* set = *per_action_set(s);
    if (set == nullptr) continue;
    for (size_t i = 0; i < set_aside_bits[s].size(); i++)
      if (set_aside_bits[s][i]) set_bit(set, (size_t)(gfirst_suspected_ef_conn) + i);
    set_aside_bits[s].clear();
  }
  set_aside.clear();
}

void complete_suspected_numeric_model(int old_nodes) {
  for (int ef = gfirst_suspected_ef_conn; ef < gnum_ef_conn; ef++) create_descnumeff_of_efconn(ef);
  if (gnum_comp_var <= old_nodes) return;
  // Initial values: room for every node, the new nodes with their values.
  size_t capacity = (size_t)(max_num_value > gnum_comp_var ? max_num_value : gnum_comp_var);
  float* values = tav_alloc<float>(capacity, "mutex", __LINE__);
  if (ginitial_state.values != nullptr) memcpy(values, ginitial_state.values, sizeof(float) * (size_t)old_nodes);
  for (int i = old_nodes; i < gnum_comp_var; i++) values[i] = gcomp_var_value[i];
  ginitial_state.values = values;
  // Dependency closure over every node, old nodes included: a new
  // expression may be built on an old variable.
  gnum_block_compvar = (int)bit_words((size_t)gnum_comp_var);
  Numeric.affects = alloc_matrix((size_t)gnum_comp_var, (size_t)gnum_block_compvar);
  for (int i = 0; i < gnum_comp_var; i++) add_affects_list(i, Numeric.affects[i]);
}

// ---- Action mutex --------------------------------------------------------------------

namespace {

inline void set_ef_pair(int a, int b) {
  if (a >= b) set_bit(EF_EF_mutex[a], (size_t)b);
  else set_bit(EF_EF_mutex[b], (size_t)a);
}

inline void set_ft_ef(int f, int a) {
  set_bit(FT_EF_mutex[f], (size_t)a);
  set_bit(EF_FT_mutex[a], (size_t)f);
}

size_t popcount_rows(uint32_t** m, size_t rows, size_t words) {
  size_t n = 0;
  for (size_t r = 0; r < rows; r++)
    for (size_t w = 0; w < words; w++) n += (size_t)count_bit1(m[r][w]);
  return n;
}

size_t popcount_tri(uint32_t** m, size_t rows) {
  size_t n = 0;
  for (size_t r = 0; r < rows; r++)
    for (size_t w = 0; w <= (r >> 5); w++) n += (size_t)count_bit1(m[r][w]);
  return n;
}

void update_action_totals() {
  if (!(RvR.info_search > 1 && RvR.verbose)) return;
  total_ft_ef_mutex = (int)popcount_rows(FT_EF_mutex, (size_t)gnum_ft_conn, (size_t)gnum_ef_block);
  total_ef_ft_mutex = (int)popcount_rows(EF_FT_mutex, (size_t)gnum_ef_conn, (size_t)gnum_ft_block);
  if (EF_EF_mutex != nullptr) total_ef_ef_mutex = (int)popcount_tri(EF_EF_mutex, (size_t)gnum_ef_conn);
}

// Facts reached from a derived condition through the rules that derive it.
void build_DPre(int ef, std::vector<uint32_t>& base, std::vector<uint32_t>& rule_seen, std::vector<int>& stack) {
  const Lists l = lists_of(ef);
  auto follow = [&](int fact) {
    stack.clear();
    stack.push_back(fact);
    while (!stack.empty()) {
      int d = stack.back();
      stack.pop_back();
      const FtConn& ft = gft_conn[d];
      for (int r = 0; r < ft.num_dp_A; r++) {
        int rule = ft.dp_A[r];
        if (test_bit(rule_seen.data(), (size_t)rule)) continue;
        set_bit(rule_seen.data(), (size_t)rule);
        const int32_t* pc = gdp_conn[rule].PC;
        int n = gdp_conn[rule].num_PC;
        for (int i = 0; i < n; i++) {
          int p = pc[i];
          if (p < 0) continue;
          if (gft_conn[p].fact_type == FT_ORDINARY) set_bit(base.data(), (size_t)p);
          else if (gft_conn[p].fact_type == FT_DERIVED) stack.push_back(p);
        }
      }
    }
  };
  auto scan = [&](const int32_t* list, int n) {
    for (int i = 0; i < n; i++)
      if (list[i] >= 0 && gft_conn[list[i]].fact_type == FT_DERIVED) follow(list[i]);
  };
  scan(l.pc, l.n_pc);
  scan(l.pc_overall, l.n_pc_overall);
  scan(l.pc_end, l.n_pc_end);
}

void derived_preconditions_mutex() {
  // Per fact, the actions that add or delete it at start or at end.
  std::vector<int> count((size_t)gnum_ft_conn + 1, 0);
  auto each_effect = [](int ef, auto fn) {
    const EfConn& e = gef_conn[ef];
    const Lists l = lists_of(ef);
    for (int i = 0; i < e.num_A; i++) fn(e.A[i]);
    for (int i = 0; i < e.num_D; i++) fn(e.D[i]);
    for (int i = 0; i < l.n_a_start; i++) fn(l.a_start[i]);
    for (int i = 0; i < l.n_d_start; i++) fn(l.d_start[i]);
  };
  for (int ef = 0; ef < gnum_ef_conn; ef++)
    each_effect(ef, [&](int f) {
      if (f >= 0) count[(size_t)f + 1]++;
    });
  for (int f = 0; f < gnum_ft_conn; f++) count[(size_t)f + 1] += count[(size_t)f];
  std::vector<int> effectors((size_t)count[(size_t)gnum_ft_conn]);
  std::vector<int> fill(count.begin(), count.end() - 1);
  for (int ef = 0; ef < gnum_ef_conn; ef++)
    each_effect(ef, [&](int f) {
      if (f >= 0) effectors[(size_t)fill[(size_t)f]++] = ef;
    });

  const size_t words = ft_words();
  std::vector<uint32_t> base(words), rule_seen(bit_words((size_t)gnum_dp_conn)), hits((size_t)gnum_ef_block);
  std::vector<int> stack;
  const bool trace = RvR.info_search > 1 && RvR.verbose;
  for (int i = 0; i < gnum_ef_conn; i++) {
    std::fill(base.begin(), base.end(), 0u);
    std::fill(rule_seen.begin(), rule_seen.end(), 0u);
    build_DPre(i, base, rule_seen, stack);
    bool any = false;
    for (size_t w = 0; w < words; w++) {
      for_bits_low_first(base[w], w << 5, [&](size_t p) {
        for (int k = count[p]; k < count[p + 1]; k++)
          if (effectors[(size_t)k] > i) {
            set_bit(hits.data(), (size_t)effectors[(size_t)k]);
            any = true;
          }
      });
    }
    if (!any) continue;
    for (size_t w = 0; w < hits.size(); w++) {
      for_bits_low_first(hits[w], w << 5, [&](size_t j) {
        if (test_bit(EF_EF_mutex[j], (size_t)i)) return;
        set_bit(EF_EF_mutex[j], (size_t)i);
        if (trace) printf("\nNew mutex found (%d <-> %d) during derived preconditions analysis.", i, (int)j);
      });
      hits[w] = 0;
    }
  }
}

}  // namespace

void calc_mutex_ops() {
  const bool mode0 = RvR.mutex_mode == 0;
  const size_t ft_w = (size_t)gnum_ft_block;
  const size_t ef_w = (size_t)gnum_ef_block;
  if (FT_FT_mutex == nullptr) FT_FT_mutex = alloc_matrix((size_t)gnum_ft_conn, ft_w);
  if (FT_EF_mutex == nullptr) FT_EF_mutex = alloc_matrix((size_t)gnum_ft_conn, ef_w);
  if (EF_FT_mutex == nullptr) EF_FT_mutex = alloc_matrix((size_t)gnum_ef_conn, ft_w);
  if (mode0 && EF_EF_mutex == nullptr) EF_EF_mutex = alloc_tri_matrix((size_t)gnum_ef_conn);
  for (int f = 0; f < gnum_ft_conn; f++) {
    gft_conn[f].ft_mutex = FT_FT_mutex[f];
    gft_conn[f].ef_mutex = FT_EF_mutex[f];
  }
  for (int a = 0; a < gnum_ef_conn; a++) gef_conn[a].ft_mutex = EF_FT_mutex[a];

  // A fact interferes with every action that needs a fact mutex with it.
  for (int i = 0; i < gnum_ft_conn; i++) {
    const uint32_t* row = FT_FT_mutex[i];
    for (size_t w = 0; w < ft_w; w++) {
      for_bits_low_first(row[w], w << 5, [&](size_t j) {
        const FtConn& fj = gft_conn[j];
        cpu_limit_poll(cpu_list_units(fj.num_PC));
        for (int k = 0; k < fj.num_PC; k++) set_ft_ef(i, fj.PC[k]);
      });
    }
  }

  // Actions needing two mutex facts interfere: row a of the triangle gets
  // the fact-action rows of the facts a needs, up to a itself.
  if (mode0) {
    std::vector<uint32_t> acc(ef_w);
    std::vector<int> start((size_t)gnum_ef_conn + 1, 0);
    for (int f = 0; f < gnum_ft_conn; f++)
      for (int k = 0; k < gft_conn[f].num_PC; k++) start[(size_t)gft_conn[f].PC[k] + 1]++;
    for (int a = 0; a < gnum_ef_conn; a++) start[(size_t)a + 1] += start[(size_t)a];
    std::vector<int> needs((size_t)start[(size_t)gnum_ef_conn]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int f = 0; f < gnum_ft_conn; f++)
      for (int k = 0; k < gft_conn[f].num_PC; k++) needs[(size_t)fill[(size_t)gft_conn[f].PC[k]]++] = f;
    for (int a = 0; a < gnum_ef_conn; a++) {
      if (start[(size_t)a] == start[(size_t)a + 1]) continue;
      size_t last = (size_t)a >> 5;
      uint32_t* row = EF_EF_mutex[a];
      for (int k = start[(size_t)a]; k < start[(size_t)a + 1]; k++) {
        cpu_limit_poll(cpu_row_units(last));
        const uint32_t* fr = FT_EF_mutex[needs[(size_t)k]];
        for (size_t w = 0; w < last; w++) row[w] |= fr[w];
        uint32_t mask = (a & 31) == 31 ? ~0u : ((1u << ((a & 31) + 1)) - 1u);
        row[last] |= fr[last] & mask;
      }
    }
  }

  // A fact interferes with the actions that delete it.
  for (int f = 0; f < gnum_ft_conn; f++)
    for (int k = 0; k < gft_conn[f].num_D; k++) set_ft_ef(f, gft_conn[f].D[k]);

  // What the actions' operators name as written beyond their lists.
  build_written_atoms();

  if (mode0) {
    // A fact's achiever list leaves out the actions that also need it: in a
    // domain without numeric or temporal constructs every such action, and
    // in any domain an action that adds at start what it needs at start, or
    // adds at end what it needs at any time. They add it all the same.
    std::vector<std::vector<int>> self_adders((size_t)gnum_ft_conn);
    for (int y = 0; y < gfirst_suspected_ef_conn; y++) {
      const EfConn& ey = gef_conn[y];
      const Lists ly = lists_of(y);
      auto note = [&](int f) {
        if (f < 0 || f >= gnum_ft_conn) return;
        if (list_contains(ey.PC, ey.num_PC, f) || list_contains(ly.pc_overall, ly.n_pc_overall, f) ||
            list_contains(ly.pc_end, ly.n_pc_end, f))
          self_adders[(size_t)f].push_back(y);
      };
      for (int i = 0; i < ey.num_A; i++) note(ey.A[i]);
      for (int i = 0; i < ly.n_a_start; i++) note(ly.a_start[i]);
    }
    for (int e = 0; e < gnum_ef_conn; e++) {
      const EfConn& ef = gef_conn[e];
      const Lists l = lists_of(e);
      auto with_adders = [e, &self_adders](int f) {
        if (f < 0) return;
        cpu_limit_poll(cpu_list_units(gft_conn[f].num_A));
        for (int k = 0; k < gft_conn[f].num_A; k++) set_ef_pair(e, gft_conn[f].A[k]);
        for (int y : self_adders[(size_t)f]) set_ef_pair(e, y);
      };
      auto with_deleters = [e](int f) {
        if (f < 0) return;
        cpu_limit_poll(cpu_list_units(gft_conn[f].num_D));
        for (int k = 0; k < gft_conn[f].num_D; k++) set_ef_pair(e, gft_conn[f].D[k]);
      };
      for (int i = 0; i < ef.num_or_preconds; i++) {
        with_adders(ef.or_preconds[i]);
        with_deleters(ef.or_preconds[i]);
      }
      // An add of a condition at the instant it is read interferes as its
      // delete does: at a step, or at the start or the end of a durative
      // action (the fact's adders add it at start or at end).
      for (int i = 0; i < ef.num_PC; i++) {
        with_deleters(ef.PC[i]);
        with_adders(ef.PC[i]);
      }
      for (int i = 0; i < l.n_pc_end; i++) {
        with_deleters(l.pc_end[i]);
        with_adders(l.pc_end[i]);
      }
      for (int i = 0; i < l.n_pc_overall; i++) {
        with_adders(l.pc_overall[i]);
        with_deleters(l.pc_overall[i]);
      }
      for (int i = 0; i < l.n_a_start; i++) with_deleters(l.a_start[i]);
      for (int i = 0; i < ef.num_A; i++) with_deleters(ef.A[i]);
    }
    if (RvR.derived_predicates) derived_preconditions_mutex();
    for_each_written_interference([](int a, int b, void*) { set_ef_pair(a, b); }, nullptr);
  }
  update_action_totals();
}

int are_mutex_ops(int a, int b) {
  const EfConn& ea = gef_conn[a];
  const EfConn& eb = gef_conn[b];
  if (ea.split_mark == SPLIT_MARK_START || ea.split_mark == SPLIT_MARK_END || eb.split_mark == SPLIT_MARK_START ||
      eb.split_mark == SPLIT_MARK_END)
    return Econstraint_type(a, -1, b, -1) != 0;
  if (RvR.mutex_mode == 0) return ef_ef_mutex_bit(a, b);

  const Lists la = lists_of(a);
  const Lists lb = lists_of(b);
  // y adds, at end or at start, one of x's conditions of the list given.
  auto adds_one_of = [](const EfConn& y, const Lists& ly, const int32_t* conds, int n) {
    for (int i = 0; i < n; i++) {
      int f = conds[i];
      if (f < 0) continue;
      if (list_contains(y.A, y.num_A, f) || list_contains(ly.a_start, ly.n_a_start, f)) return true;
    }
    return false;
  };
  if (RvR.durative_actions) {
    // An add at start or at end of a condition at start, over all or at
    // end: the add and the read may come at one instant.
    auto adds_a_condition_of = [&adds_one_of](const EfConn& y, const Lists& ly, const Lists& lx) {
      return adds_one_of(y, ly, lx.pc, lx.n_pc) || adds_one_of(y, ly, lx.pc_overall, lx.n_pc_overall) ||
             adds_one_of(y, ly, lx.pc_end, lx.n_pc_end);
    };
    if (adds_a_condition_of(eb, lb, la) || adds_a_condition_of(ea, la, lb)) return 1;
  } else {
    auto adds_at_end = [](const EfConn& y, const int32_t* conds, int n) {
      for (int i = 0; i < n; i++)
        if (conds[i] >= 0 && list_contains(y.A, y.num_A, conds[i])) return true;
      return false;
    };
    if (adds_at_end(eb, ea.PC, ea.num_PC) || adds_at_end(ea, eb.PC, eb.num_PC)) return 1;
  }
  auto touches_or = [](const EfConn& y, const Lists& ly, const EfConn& x) {
    for (int i = 0; i < x.num_or_preconds; i++) {
      int f = x.or_preconds[i];
      if (f < 0) continue;
      if (list_contains(y.A, y.num_A, f) || list_contains(y.D, y.num_D, f) || list_contains(ly.a_start, ly.n_a_start, f) ||
          list_contains(ly.d_start, ly.n_d_start, f))
        return true;
    }
    return false;
  };
  if (touches_or(eb, lb, ea) || touches_or(ea, la, eb)) return 1;
  if (written_atoms_interfere(a, b)) return 1;
  // x deletes, at start or at end, what y adds at start or at end: the two
  // may not happen at one time (the matrix holds the same pairs).
  auto deletes_an_add_of = [](const EfConn& x, const Lists& lx, const EfConn& y, const Lists& ly) {
    auto deleted = [&](int f) {
      return f >= 0 && (list_contains(x.D, x.num_D, f) || list_contains(lx.d_start, lx.n_d_start, f));
    };
    for (int i = 0; i < y.num_A; i++)
      if (deleted(y.A[i])) return true;
    for (int i = 0; i < ly.n_a_start; i++)
      if (deleted(ly.a_start[i])) return true;
    return false;
  };
  if (deletes_an_add_of(ea, la, eb, lb) || deletes_an_add_of(eb, lb, ea, la)) return 1;
  auto conds_in_row = [](const uint32_t* row, const Lists& l) {
    auto any = [row](const int32_t* list, int n) {
      for (int i = 0; i < n; i++)
        if (list[i] >= 0 && test_bit(row, (size_t)list[i])) return true;
      return false;
    };
    return any(l.pc, l.n_pc) || any(l.pc_end, l.n_pc_end) || any(l.pc_overall, l.n_pc_overall);
  };
  if (conds_in_row(EF_FT_mutex[a], lb) || conds_in_row(EF_FT_mutex[b], la)) return 1;
  if (ea.is_numeric && eb.is_numeric && l_vals.rows != nullptr) {
    for (uint64_t k = 0; k < (uint64_t)gnum_fullnum_blocks; k++) {
      uint32_t la_w = get_bit_table_block(a, k, l_vals), lb_w = get_bit_table_block(b, k, l_vals);
      uint32_t ra = get_bit_table_block(a, k, r_vals), rb = get_bit_table_block(b, k, r_vals);
      uint32_t ta = get_bit_table_block(a, k, tested_vars), tb = get_bit_table_block(b, k, tested_vars);
      uint32_t sa = get_bit_table_block(a, k, lstar_vals), sb = get_bit_table_block(b, k, lstar_vals);
      if ((la_w & rb) || (la_w & tb) || (lb_w & ra) || (lb_w & ta)) return 1;
      if ((la_w & lb_w) != (sa & sb)) return 1;
    }
  }
  return 0;
}

// ---- Numeric mutex --------------------------------------------------------------------

void calc_mutex_num_efs() {
  initialize_vals_tables();
  set_lvals_and_rvals();
}

void initialize_vals_tables() {
  for (BitTable* t : {&l_vals, &lstar_vals, &r_vals, &tested_vars})
    init_bit_table(t, (uint64_t)gnum_fullnum_initial, (size_t)gnum_ef_conn);
}

void set_tested_vars_for_cvar(int ef, int cvar) {
  if (cvar < 0) return;
  const CompositeNumVar& c = gcomp_var[cvar];
  switch (c.op) {
    case MUL_OP: case DIV_OP: case MINUS_OP: case UMINUS_OP: case PLUS_OP:
    case LESS_THAN_OP: case LESS_THAN_OR_EQUAL_OP: case EQUAL_OP: case GREATER_THAN_OP: case GREATER_OR_EQUAL_OP:
      set_tested_vars_for_cvar(ef, c.first_op);
      set_tested_vars_for_cvar(ef, c.second_op);
      return;
    case VARIABLE_OP:
      if (c.first_op >= 0) insert_bit_in_bit_table(ef, (uint64_t)c.first_op, tested_vars);
      return;
    case FIX_NUMBER:
      return;
    default:
      tav_fatal(stdout, 1, "\n\nwrong cvar\n");
  }
}

void set_rvals_for_cvar(int ef, int cvar) {
  if (cvar < 0) return;
  const CompositeNumVar& c = gcomp_var[cvar];
  switch (c.op) {
    case MUL_OP: case DIV_OP: case MINUS_OP: case UMINUS_OP: case PLUS_OP:
      set_rvals_for_cvar(ef, c.first_op);
      set_rvals_for_cvar(ef, c.second_op);
      return;
    case VARIABLE_OP:
      if (c.first_op >= 0) insert_bit_in_bit_table(ef, (uint64_t)c.first_op, r_vals);
      return;
    case FIX_NUMBER:
    case TIME_VAR_OP:
      return;
    default:
      tav_fatal(stdout, 1, "\n\nset_rvals_for_cvar:wrong cvar\n");
  }
}

void set_lvals_and_rvals() {
  if (!RvR.numeric_problem) return;
  float mean = gnum_ef_conn > 0 ? (float)RvR.num_numeric_effects / (float)gnum_ef_conn : 0.0f;
  if (mean < 3.0f) RvR.numeric_neighbors_in_down_levels = 1;
  if (RvR.info_search > 0 && RvR.verbose) {
    printf("\n\nMean numeric effects per eff_conn: %.2f", mean);
    printf(RvR.numeric_neighbors_in_down_levels ? "\nNumeric neighbors in down levels: ON\n"
                                                : "\nNumeric neighbors in down levels: OFF\n");
  }
  const uint32_t* numeric_set = RvR.bit_vect_numeric_actions;
  if (numeric_set == nullptr) return;
  const bool mode0 = RvR.mutex_mode == 0 && EF_EF_mutex != nullptr;
  auto for_numeric_actions = [&](auto fn) {
    for (int w = 0; w < gnum_ef_block; w++)
      for_bits_low_first(numeric_set[w], (size_t)w << 5, [&](size_t a) {
        cpu_limit_poll(4);
        if ((int)a < gnum_ef_conn) fn((int)a);
      });
  };
  auto for_numeric_effects = [](int a, auto fn) {
    const EfConn& e = gef_conn[a];
    for (int i = 0; i < e.num_A; i++)
      if (e.A[i] < 0) fn(-e.A[i]);
    if (e.sf != nullptr)
      for (int i = 0; i < e.sf->num_A_start; i++)
        if (e.sf->A_start[i] < 0) fn(-e.sf->A_start[i]);
  };
  // Action a changes variable v otherwise than by increasing or decreasing it.
  auto assigns_var = [&](int a, int v) {
    bool found = false;
    for_numeric_effects(a, [&](int k) {
      const CompositeNumVar& eff = gcomp_var_effects[k];
      if (eff.first_op >= 0 && gcomp_var[eff.first_op].first_op == v && eff.op != INCREASE_OP &&
          eff.op != DECREASE_OP)
        found = true;
    });
    return found;
  };

  // First pass: read and tested variables.
  for_numeric_actions([&](int a) {
    const EfConn& e = gef_conn[a];
    if (e.dur_var > 0) set_rvals_for_cvar(a, e.dur_var);
    auto tested = [a](const int32_t* list, int n) {
      for (int i = 0; i < n; i++)
        if (list[i] < 0) set_tested_vars_for_cvar(a, -list[i]);
    };
    tested(e.PC, e.num_PC);
    if (e.sf != nullptr) {
      tested(e.sf->PC_overall, e.sf->num_PC_overall);
      tested(e.sf->PC_end, e.sf->num_PC_end);
    }
    for_numeric_effects(a, [a](int k) {
      if (gcomp_var_effects[k].second_op != -1) set_rvals_for_cvar(a, gcomp_var_effects[k].second_op);
    });
  });

  // Per variable, the actions that test or read it.
  const size_t nvars = (size_t)(gnum_fullnum_initial > 0 ? gnum_fullnum_initial : 0);
  std::vector<std::vector<int>> users(mode0 ? nvars : 0), changers(mode0 ? nvars : 0);
  if (mode0) {
    for_numeric_actions([&](int a) {
      for (uint64_t k = 0; k < (uint64_t)gnum_fullnum_blocks; k++) {
        uint32_t w = get_bit_table_block(a, k, tested_vars) | get_bit_table_block(a, k, r_vals);
        for_bits_low_first(w, (size_t)k << 5, [&](size_t v) {
          if (v < nvars) users[v].push_back(a);
        });
      }
    });
  }

  // Second pass: changed variables and, in mode 0, the numeric pairs.
  for_numeric_actions([&](int j) {
    for_numeric_effects(j, [&](int k) {
      const CompositeNumVar& eff = gcomp_var_effects[k];
      if (eff.first_op < 0) return;
      int v = gcomp_var[eff.first_op].first_op;
      if (v < 0) return;
      const bool additive = eff.op == INCREASE_OP || eff.op == DECREASE_OP;
      insert_bit_in_bit_table(j, (uint64_t)v, l_vals);
      if (additive) insert_bit_in_bit_table(j, (uint64_t)v, lstar_vals);
      if (!mode0 || (size_t)v >= nvars) return;
      cpu_limit_poll(cpu_list_units((int)users[(size_t)v].size() + (int)changers[(size_t)v].size()));
      for (int o : users[(size_t)v])
        if (gef_conn[o].is_numeric) set_ef_pair(o, j);
      // Two changes of one variable at one instant commute only when both
      // are increases or decreases. Two copies of j start together and end
      // together, so j interferes with itself where it assigns v.
      if (!additive) set_ef_pair(j, j);
      const bool j_tests = check_bit_in_bit_table(j, (uint64_t)v, tested_vars);
      for (int o : changers[(size_t)v]) {
        if (!gef_conn[o].is_numeric || ef_ef_mutex_bit(o, j)) continue;
        if (!additive || assigns_var(o, v) || j_tests) set_ef_pair(o, j);
      }
    });
    if (mode0) {
      for_numeric_effects(j, [&](int k) {
        const CompositeNumVar& eff = gcomp_var_effects[k];
        if (eff.first_op < 0) return;
        int v = gcomp_var[eff.first_op].first_op;
        if (v < 0 || (size_t)v >= nvars) return;
        std::vector<int>& c = changers[(size_t)v];
        if (c.empty() || c.back() != j) c.push_back(j);
      });
    }
  });
  update_action_totals();
}

int is_time_var_in_compvar(int cvar) {
  if (cvar < 0) return 0;
  const CompositeNumVar& c = gcomp_var[cvar];
  if (c.op > PLUS_OP) return c.op == TIME_VAR_OP;
  return is_time_var_in_compvar(c.first_op) || is_time_var_in_compvar(c.second_op);
}

void set_continuous_effects() {
  RvR.bit_vect_continuous_effects = alloc_vect(bit_words((size_t)gnum_comp_var_effects));
  for (int k = 1; k <= gnum_comp_var_effects; k++) {
    const CompositeNumVar& e = gcomp_var_effects[k];
    if (e.op != INCREASE_OP && e.op != DECREASE_OP) continue;
    if (!is_time_var_in_compvar(e.first_op) && !is_time_var_in_compvar(e.second_op)) continue;
    set_bit(RvR.bit_vect_continuous_effects, (size_t)k);
    printf("\ncontinuous effect : %d", k);
  }
}
