// The heuristic's working record Hvar, the numeric reachability record
// Numeric shared with the ground-model analysis, the reachability records of
// facts and comparisons, and the allocation of the reachability arrays.
#pragma once

#include <cstdint>

#include "base/bits.h"
#include "base/heuristic_callbacks.h"
#include "base/table.h"
#include "model/heuristic_callbacks.h"
#include "model/numeric_reach.h"

struct Inconsistence;
struct Neighbor;
struct GdpTupleStore;

// An action count, cost or time meaning "unreachable".
constexpr int MAXCOST = 10000000;
// BEST_ACT_INITIAL (-2, model/heuristic_callbacks.h): the best action of a
// fact that holds in the state the information came from.
// Undefined numeric amount or bound.
constexpr float UNDEFINED_AMOUNT = -1e8f;
// Capacity of each relaxed-plan action and fact list.
constexpr int MAX_LENGTH_H = 65536;
// First size of the goal tables of a move evaluation (the extended
// unsupported facts, the supported preconditions of an inserted action);
// they grow with the problem.
constexpr int MAX_GOALS = 250;
// Records per block of the reachability record pool.
constexpr int DG_INFORM_BLOCK = 500;

// Reachability record of a fact at a level (or at level -1).
struct dg_inform {
  int32_t fact_pos;
  int32_t num_actions;  // MAXCOST unreachable; -1 in a released record
  int32_t best_act;     // BEST_ACT_INITIAL holds already; other negative = none
  float cost;
  float duration;
  float totcost;
  int32_t* level;       // level number field of the owning level
  int32_t stop;
  int32_t step;
  dg_inform* next;
  dg_inform* prev;      // also the free-list link
  dg_inform* next_in_level;
  int32_t related_fact;  // valid only while this fact holds; -1 always
};

// Reachability record of a comparison at level -1.
struct dg_num_inform {
  int32_t num_actions;
  int32_t best_increase_act;
  int32_t best_decrease_act;
  int32_t best_assign_act;
  float cost;
  float duration;
  float totcost;
  int32_t* level;
  int32_t stop;
};

// Per action, the ratings of the last full evaluation of a candidate.
struct ActionCostCache {
  int32_t step;
  int32_t level;
  uint8_t num_precs;
  float prec_num_actions[3];
  int32_t prec_facts[3];
  float act_time;
  int32_t num_mutex;
};

extern ActionCostCache* last_best_act_cost;

struct HvarRecord {
  dg_inform** init_ri;
  dg_inform** intermediate_ri;
  dg_num_inform** init_num_ri;
  float* fact_earliest_time;
  uint32_t* bit_vect_facts;
  uint32_t* bit_vect_actions;
  int32_t* list_actions;
  int32_t* list_facts;
  int32_t num_actions_define_cost;
  int32_t num_list_facts;
  float weight_facts_define_cost;
  float timed_facts_define_cost;
  float plan_diff_define_cost;
  uint32_t* ri_supp_bit_vect_facts;
  uint32_t* ri_supp_bit_vect_actions;
  int32_t* ri_list_actions;
  int32_t ri_num_list_actions;
  int32_t ri_num_actions_define_cost;
  float ri_total_cost;
  uint32_t* ri_state_bit_vect_facts;
  uint32_t* ri_state_bit_vect_actions;
  int32_t* ri_best_act;
  float* ri_cost;
  float* ri_time;
  float* ri_totcost;
  int32_t* ri_num_actions;
  int32_t removed_act;
  int32_t removed_act_fact;
  Inconsistence* constr;
  float total_cost;
  float total_time;
  float* common_level_max_values;
  float* common_level_min_values;
  uint32_t* common_level_bit_vect_cvars;
  float* time_facts;
  dg_inform* dg_inform_block;
  dg_inform* dg_inform_free_list;
  int32_t* ri_best_increase_act;
  int32_t* ri_best_decrease_act;
  int32_t* ri_best_assign_act;
  float* ri_best_increase_amount;
  float* ri_best_decrease_amount;
  float* ri_best_assign_max;
  float* ri_best_assign_min;
  uint32_t* ri_supp_bit_vect_cvars;
  uint32_t* ri_init_bit_vect_cvars;
  float* ri_cvar_totcost;
  float* ri_cvar_cost;
  float* ri_cvar_time;
  int32_t* ri_cvar_num_actions;
  float* ri_max_values;
  float* ri_min_values;
  int32_t ri_values_changed;
  float* neg_eff_values;
  uint32_t* neg_eff_bit_vect_cvars;
  int32_t* timed_preconds;
  int32_t num_timed_preconds;
  uint32_t* timed_preconds_bit_vect;
  uint32_t* true_bit_vect_facts;
  uint32_t* needed_bit_vect_facts;
  uint32_t* threated_bit_vect_facts;
  int32_t num_supp_preconds;
  uint32_t* supp_preconds_bit_vect;
  int32_t* supp_preconds_count;
  GrowTable<int32_t> extended_unsup_facts;
  int32_t num_extended_unsup_facts;
  int32_t* best_act_repeats;
  int32_t* best_act_last_fact;
  uint32_t* incons_target_facts;
  uint32_t* incons_bit_vect_facts;
  uint32_t* ri_activated_bit_vect_actions;
  int32_t* input_plan_uses;
  uint32_t* bit_vect_cvars;
  Neighbor* action;
  // Index of the next free record of dg_inform_block.
  int32_t dg_inform_block_next;
  // Tuple store of the derived fact being supported (the local search's
  // record; null until it provides one).
  GdpTupleStore* rplan_gdp_path;
  // Entries written to list_actions in the current relaxed plan (an action
  // counted again is not written again, so this can stay below
  // num_actions_define_cost).
  int32_t num_list_actions;
};

// The numeric reachability record Numeric is shared with the ground-model
// analysis (model/numeric_reach.h).
extern HvarRecord Hvar;

// The per-fact and per-action reachability arrays (once; fields already
// allocated are kept).
void allocate_reachability_information_data();
// The per-composite-variable reachability arrays.
void allocate_reachability_compvar_information_data();

// True when the arrays were allocated for the current model's sizes.
bool reachability_arrays_fit();
