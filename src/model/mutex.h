// Mutual exclusion in the ground model.
//
// The fact mutex comes from a planning-graph style expansion of the ground
// model from the initial state; the fact-action and action-action relations
// are derived from it and from the connectivity graph; numeric read and
// write sets per action add the interference through numeric variables.
//
// All relations are bit matrices over 32-bit words (model/bits.h). The
// action-action matrix is lower triangular: the pair (a, b) is bit min(a, b)
// of row max(a, b). It exists only in mutex mode 0; in the other modes
// are_mutex_ops answers on demand.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bits.h"

struct State;

// ---- Relations ----------------------------------------------------------------

extern uint32_t** FT_FT_mutex;  // gnum_ft_conn rows of gnum_ft_block words
extern uint32_t** FT_EF_mutex;  // gnum_ft_conn rows of gnum_ef_block words
extern uint32_t** EF_FT_mutex;  // gnum_ef_conn rows of gnum_ft_block words
extern uint32_t** EF_EF_mutex;  // lower triangular over the actions (mode 0)

// Unordered fact pairs made mutex, while the expansion runs.
extern int gnum_mutex;
// Statistics of the mutex summary: ordered fact pairs; newly set
// fact-action, action-fact and action-action bits (these three are counted
// only at search display levels above 1 with console messages on).
extern int total_ft_ft_mutex;
extern int total_ft_ef_mutex;
extern int total_ef_ft_mutex;
extern int total_ef_ef_mutex;

// Facts reached by the expansion (gnum_ft_block words).
extern uint32_t* F;

// Numeric read and write sets: one row per action, one bit per numeric
// variable (gfullnum_initial index).
extern BitTable l_vals;       // variables changed by the action's numeric effects
extern BitTable lstar_vals;   // ... changed by INCREASE or DECREASE
extern BitTable r_vals;       // variables read by the effects' expressions and the duration
extern BitTable tested_vars;  // variables of the numeric conditions

// ---- Fact mutex -----------------------------------------------------------------

// Expands the ground model from `initial` to a fixpoint, filling FT_FT_mutex,
// the levels of facts and actions, F and Numeric.unsat_preconds. When the
// goals are unreachable or mutex even with the suspected actions, prints the
// unsolvable message, writes the no-solution plan file and ends with status 0.
void calc_mutex(State* initial);

// Fact conditions of action `ef` missing from the fact set `facts`.
int count_unsatisfied_preconds(int ef, const uint32_t* facts);

// 1 when two fact conditions of one condition list of `ef` are mutex in
// `matrix`.
int is_action_prec_mutex(int ef, uint32_t** matrix);

// Removes the mutexes of the first `n` facts of `facts` (all added by action
// `ef`) that `ef` can add without destroying; 1 when one was removed.
int review_mutex(const int32_t* facts, int n, int ef);

// Propagates the recorded removals through the applied actions (bit set
// `applied`) until none is left; 1 when one was removed.
int review_dme(const uint32_t* applied);

// 1 when every goal fact is reachable and no two goal facts are mutex;
// otherwise prints why and returns 0.
int are_goal_reachable_and_non_mutex();

// Drops the suspected actions off the action table (their records stay).
void cut_suspected_ef_conns();

// Suspected actions that cut_suspected_ef_conns dropped: the goals were
// reachable without them, yet a plan may need one, so a search over the
// remaining actions proves nothing when this is not 0.
extern int gnum_dropped_suspected_ef_conns;

// ---- Suspected actions around the splitting of durative actions ---------

// Moves the suspected action records (the tail from gfirst_suspected_ef_conn)
// out of gef_conn so that splitting does not see them; returns how many.
// The vacated slots are cleared, and so are their bits in the per-action
// bit sets.
int set_aside_suspected_ef_conns();
// Appends the set-aside records behind the current last action (the split
// parts when splitting took place) and restores gnum_ef_conn and
// gnum_ef_block. Every reference to a set-aside record follows it to its new
// index: its position, the operators' action lists, the effects' groups,
// the fact lists and its bits in the per-action bit sets.
void restore_suspected_ef_conns();

// After the suspected actions were modelled in the second phase, gives the
// numeric nodes they added a place in the initial values and in
// Numeric.affects, and builds their numeric-effect descriptors. `old_nodes`
// is gnum_comp_var before they were modelled.
void complete_suspected_numeric_model(int old_nodes);

// ---- Action and numeric mutex --------------------------------------------------

// Fills FT_EF_mutex, EF_FT_mutex and, in mode 0, EF_EF_mutex.
void calc_mutex_ops();

// 1 when actions a and b interfere (also without EF_EF_mutex). Allocates
// nothing.
int are_mutex_ops(int a, int b);

// Reads and writes the EF_EF_mutex bit of the pair (a, b).
inline bool ef_ef_mutex_bit(int a, int b) {
  return a >= b ? test_bit(EF_EF_mutex[a], (size_t)b) : test_bit(EF_EF_mutex[b], (size_t)a);
}

// Numeric read and write sets and, in mode 0, the numeric action pairs.
void calc_mutex_num_efs();
void initialize_vals_tables();
void set_lvals_and_rvals();
void set_tested_vars_for_cvar(int ef, int cvar);
void set_rvals_for_cvar(int ef, int cvar);

// 1 when expression `cvar` contains the time variable.
int is_time_var_in_compvar(int cvar);

// Marks (in RvR.bit_vect_continuous_effects) and reports the increase and
// decrease effects whose expressions use the time variable.
void set_continuous_effects();
