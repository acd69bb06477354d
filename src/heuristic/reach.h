// Heuristic evaluation: the working record Hvar, the numeric reachability
// record Numeric, and the reachability information computed from a state.
#pragma once

#include <cstdint>

struct State;
struct dg_inform;

// Working record of the heuristic (the fields the preprocessing touches).
struct HvarRecord {
  dg_inform** init_ri;           // per fact: reachability record at level -1
  float* fact_earliest_time;     // per fact: earliest time in the fixpoint
  uint32_t* bit_vect_facts;      // facts of the relaxed plan under construction
  uint32_t* bit_vect_actions;    // actions of the relaxed plan under construction
  int32_t* list_actions;         // MAX_LENGTH_H entries
  int32_t* list_facts;           // MAX_LENGTH_H entries
  dg_inform* dg_inform_block;    // current block of pooled records
  dg_inform* dg_inform_free_list;
  float* neg_eff_values;
  uint32_t* neg_eff_bit_vect_cvars;
  uint32_t* true_bit_vect_facts;  // relaxed state of a move evaluation
  int32_t num_supp_preconds;
  uint32_t* supp_preconds_bit_vect;
  int32_t* supp_preconds_count;
  int32_t* best_act_repeats;
  int32_t* best_act_last_fact;
  uint32_t* incons_target_facts;   // fact set of the inconsistency being costed
  uint32_t* incons_bit_vect_facts;
  int32_t* input_plan_uses;
  float* common_level_max_values;      // relaxed numeric state of a move evaluation:
  float* common_level_min_values;      // upper and lower bound per composite variable
  uint32_t* common_level_bit_vect_cvars;  // comparisons found satisfiable on those bounds
};

// Numeric reachability record shared with the ground-model analysis. The
// per-comparison table of actions with numeric conditions joins it with the
// reachability fixpoint.
struct NumericRecord {
  int32_t* unsat_preconds;  // per action: conditions not yet reached
  uint32_t* cmp_bit_vect;   // composite variables that are comparisons
  uint32_t** affects;       // per composite variable: the variables depending on it
};

#define MAX_LENGTH_H 65536
#define BEST_ACT_INITIAL (-2)

extern HvarRecord Hvar;
extern NumericRecord Numeric;

// Allocate the per-fact and per-numeric-variable reachability arrays.
void allocate_reachability_information_data();
void allocate_reachability_compvar_information_data();

// Computes the reachability information of every fact and comparison from
// `state`.
void compute_reachability(State* state);

// Offers a best achiever of `fact` to the reachability arrays.
void cri_insert_ftcost(int fact, int num_actions, int best_action, float cost, float time);
