/*
 * Allocates and resets the heuristic's global reachability record Hvar and the per-action cost
 * cache last_best_act_cost. One allocation function sizes the fact and action arrays from the
 * grounded counts, and the other does the same for numeric variables and seeds the common-level
 * bounds from the initial values. Each records its capacity at the end, so later calls replace the
 * kept arrays only when the model grew, and reachability_arrays_fit reports whether both have run
 * for the current counts. The reset function sets pointer fields to null without freeing them.
 */
#include "heuristic/hvar.h"

#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "heuristic/numeric_estimates.h"
#include "base/settings.h"
#include "base/state.h"
#include "pddl/pddl.h"

HvarRecord Hvar;
ActionCostCache* last_best_act_cost = nullptr;

namespace {

const char* const kModule = "H_relaxed";

// Sizes the arrays were allocated for; the fixpoint grows them when the
// model grew in between (suspected actions join it during the mutex).
int fact_capacity = -1;
int action_capacity = -1;
int cvar_capacity = -1;

template <typename T>
T* fresh(size_t n) {
  return tav_alloc<T>(n, kModule, __LINE__);
}

// Replaces *p by a zeroed array of n entries.
template <typename T>
void renew(T** p, size_t n) {
  // Freeing a null pointer does nothing, so the first renew of a field works the same as later
  // ones.
  free(*p);
  *p = fresh<T>(n);
}

}  // namespace

void allocate_reachability_information_data() {
  const size_t nf = (size_t)gnum_ft_conn, na = (size_t)gnum_ef_conn;
  const size_t fw = (size_t)gnum_ft_block, aw = (size_t)gnum_ef_block;
  // On the first call the capacities are -1 and grow is false, so arrays the mutex already
  // allocated are kept; with fact_capacity 100 and gnum_ft_conn now 120, grow is true and they are
  // replaced.
  const bool grow = fact_capacity >= 0 && (gnum_ft_conn > fact_capacity || gnum_ef_conn > action_capacity);
  // The mutex computation may have allocated the first four for the initial
  // facts; they are replaced only when the model grew.
  if (Hvar.init_ri == nullptr || grow) renew(&Hvar.init_ri, nf);
  if (Hvar.fact_earliest_time == nullptr || grow) renew(&Hvar.fact_earliest_time, nf);
  if (Hvar.bit_vect_facts == nullptr || grow) renew(&Hvar.bit_vect_facts, fw);
  if (Hvar.bit_vect_actions == nullptr || grow) renew(&Hvar.bit_vect_actions, aw);
  if (Hvar.time_facts == nullptr || grow) renew(&Hvar.time_facts, nf);
  // These fixed-length lists of MAX_LENGTH_H entries are allocated once and kept across calls.
  if (Hvar.list_actions == nullptr) Hvar.list_actions = fresh<int32_t>(MAX_LENGTH_H);
  if (Hvar.list_facts == nullptr) Hvar.list_facts = fresh<int32_t>(MAX_LENGTH_H);

  // Unlike the arrays above, these are replaced with zeroed memory on every call, so reachability
  // results from an earlier call are discarded.
  renew(&Hvar.ri_state_bit_vect_facts, fw);
  renew(&Hvar.ri_state_bit_vect_actions, aw);
  renew(&Hvar.true_bit_vect_facts, fw);
  renew(&Hvar.threated_bit_vect_facts, fw);
  renew(&Hvar.needed_bit_vect_facts, fw);
  renew(&Hvar.ri_best_act, nf);
  renew(&Hvar.ri_totcost, nf);
  renew(&Hvar.ri_cost, nf);
  renew(&Hvar.ri_time, nf);
  renew(&Hvar.ri_num_actions, nf);
  if (Hvar.ri_list_actions == nullptr) Hvar.ri_list_actions = fresh<int32_t>(MAX_LENGTH_H);
  renew(&Hvar.ri_supp_bit_vect_facts, fw);
  renew(&Hvar.ri_supp_bit_vect_actions, aw);
  Hvar.ri_num_actions_define_cost = 0;

  // Zeroed memory would read as time 0 and action 0, so every fact gets earliest time 1e7 and best
  // action -1.
  for (size_t f = 0; f < nf; f++) {
    Hvar.fact_earliest_time[f] = 1e7f;
    Hvar.ri_best_act[f] = -1;
  }

  // The cache comes back zeroed, and each entry's step is then set to -2000 instead of 0.
  renew(&last_best_act_cost, na);
  for (size_t a = 0; a < na; a++) {
    last_best_act_cost[a].step = -2000;
    last_best_act_cost[a].num_precs = 0;
  }
  // Capacities are set only after all allocations, so reachability_arrays_fit is false until this
  // function has run.
  fact_capacity = gnum_ft_conn;
  action_capacity = gnum_ef_conn;
}

void allocate_reachability_compvar_information_data() {
  // A negative gnum_comp_var is treated as zero variables.
  const size_t n = (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0);
  const size_t w = bit_words(n);
  const bool grow = cvar_capacity >= 0 && gnum_comp_var > cvar_capacity;
  renew(&Hvar.init_num_ri, n);
  if (Hvar.common_level_max_values == nullptr || grow) renew(&Hvar.common_level_max_values, n);
  if (Hvar.common_level_min_values == nullptr || grow) renew(&Hvar.common_level_min_values, n);
  if (Hvar.bit_vect_cvars == nullptr || grow) renew(&Hvar.bit_vect_cvars, w);
  if (Hvar.common_level_bit_vect_cvars == nullptr || grow) renew(&Hvar.common_level_bit_vect_cvars, w);

  renew(&Hvar.ri_cvar_totcost, n);
  renew(&Hvar.ri_cvar_cost, n);
  renew(&Hvar.ri_cvar_time, n);
  renew(&Hvar.ri_cvar_num_actions, n);
  renew(&Hvar.ri_best_increase_act, n);
  renew(&Hvar.ri_best_decrease_act, n);
  renew(&Hvar.ri_best_assign_act, n);
  renew(&Hvar.ri_max_values, n);
  renew(&Hvar.ri_min_values, n);
  renew(&Hvar.ri_supp_bit_vect_cvars, w);
  renew(&Hvar.ri_init_bit_vect_cvars, w);
  renew(&Hvar.ri_best_increase_amount, n);
  renew(&Hvar.ri_best_decrease_amount, n);
  renew(&Hvar.ri_best_assign_max, n);
  renew(&Hvar.ri_best_assign_min, n);

  // Both bounds start at the initial value, so each variable's interval begins as a single point;
  // with neither source present they stay zero.
  const float* initial = ginitial_state.values != nullptr ? ginitial_state.values : gcomp_var_value;
  if (initial != nullptr && n > 0) {
    memcpy(Hvar.common_level_max_values, initial, n * sizeof(float));
    memcpy(Hvar.common_level_min_values, initial, n * sizeof(float));
  }
  // A best action of -1 and UNDEFINED_AMOUNT mark every variable as having no increasing,
  // decreasing or assigning supporter yet.
  for (size_t i = 0; i < n; i++) {
    Hvar.ri_best_increase_act[i] = Hvar.ri_best_decrease_act[i] = Hvar.ri_best_assign_act[i] = -1;
    Hvar.ri_best_increase_amount[i] = Hvar.ri_best_decrease_amount[i] = UNDEFINED_AMOUNT;
    Hvar.ri_best_assign_max[i] = Hvar.ri_best_assign_min[i] = UNDEFINED_AMOUNT;
  }
  cvar_capacity = gnum_comp_var;
}

// True only when both allocation functions have run and their recorded capacities cover the
// current fact, action and variable counts.
bool reachability_arrays_fit() {
  return Hvar.ri_best_act != nullptr && Hvar.ri_best_increase_act != nullptr && fact_capacity >= gnum_ft_conn && action_capacity >= gnum_ef_conn && cvar_capacity >= gnum_comp_var &&
         fact_capacity >= 0 && cvar_capacity >= 0;
}

// The fields are only set to null; whatever they pointed to is not freed here.
void reset_heuristic_records() {
  Hvar.dg_inform_block = nullptr;
  Hvar.dg_inform_block_next = 0;
  Hvar.dg_inform_free_list = nullptr;
  Hvar.neg_eff_values = nullptr;
  Hvar.neg_eff_bit_vect_cvars = nullptr;
  Hvar.num_supp_preconds = 0;
  Hvar.supp_preconds_bit_vect = nullptr;
  Hvar.supp_preconds_count = nullptr;
  Hvar.best_act_repeats = nullptr;
  Hvar.best_act_last_fact = nullptr;
  Hvar.incons_target_facts = nullptr;
  Hvar.incons_bit_vect_facts = nullptr;

  Numeric.unsat_preconds = nullptr;
  Numeric.num_prec_actions.rows = nullptr;
  Numeric.affects = nullptr;
  drop_comparison_users_index();
}

void allocate_initial_reachability_records(size_t fact_words) {
  // Does nothing once init_ri exists, so the later fact allocation keeps these four arrays unless
  // the model grew.
  if (Hvar.init_ri != nullptr) return;
  Hvar.init_ri = fresh<dg_inform*>((size_t)gnum_ft_conn);
  Hvar.fact_earliest_time = fresh<float>((size_t)gnum_ft_conn);
  Hvar.bit_vect_facts = alloc_vect(fact_words);
  Hvar.bit_vect_actions = alloc_vect((size_t)gnum_ef_block);
}

const dg_inform* initial_reachability_record(int fact) {
  // Gives null for every fact until init_ri has been allocated.
  return Hvar.init_ri != nullptr ? Hvar.init_ri[fact] : nullptr;
}

const uint32_t* relaxed_state_facts() { return Hvar.true_bit_vect_facts; }
