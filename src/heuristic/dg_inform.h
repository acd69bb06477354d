// Reachability records of facts and comparisons: the level -1 records
// computed once from the initial state, the lists kept per level of the
// action graph and the intermediate records, with their pool.
#pragma once

#include <cstdint>

#include "heuristic/hvar.h"

// The constant level number of level -1 records.
extern int32_t dg_level_minus_one;

// A record from the pool: the free list first, then the current block, then
// a new zeroed block of DG_INFORM_BLOCK records.
dg_inform* calloc_dg_inform();

// Offers a record of fact `f` at the level whose number `level` points to
// (&dg_level_minus_one for level -1); 1 when stored, 0 when a conditional
// offer is no better than the unconditional record.
int update_dg_fact_list(int f, int32_t* level, int num_actions, int best_act, int related_fact, float duration,
                        float cost);
// A new level -1 record of comparison `cvar`.
dg_num_inform* update_num_dg_fact_list(int cvar, int32_t* level, int num_actions, int best_increase,
                                       int best_decrease, int best_assign, float duration, float cost);
// Releases fact `f`'s list at the level.
void delete_dg_fact_list(int f, int32_t* level);

// Builds the level -1 records of every fact and comparison from the arrays.
void set_init_computed_dg_costs();
// Stores a level's recomputed information as its lists.
void set_computed_dg_costs(int level);
// Releases a level's lists.
void reset_computed_dg_costs(int level);

// The record valid for fact `f` at `level`; returns the level it came from.
int get_dg_fact_cost(int f, int level, dg_inform** out);
// Between the two calls the graph stays as it is, so lookups of a fact at the
// same level answer alike until a reachability record changes: the answers
// of unconditional records are kept and given again. Calls may nest.
void begin_dg_lookup_memo();
void end_dg_lookup_memo();
// The level -1 record of comparison `cvar`; returns 0.
int get_dg_num_fact_cost(int cvar, int level, dg_num_inform** out);

void update_intermediate_reachab_inform(int f, int best_act, int num_actions, int32_t* level, float cost,
                                        float duration);
int get_intermediate_reachab_inform(int f, int level, dg_inform** out);
