// Calls of the ground-model analysis into the action graph, defined by the
// graph: numeric tests, ordering kinds, derived facts, and the fact sets and
// derived-rule counters of the graph's levels.
#pragma once

#include <cstdint>

// Whether numeric comparison |comparison| holds at a level of the graph.
uint8_t is_num_prec_satisfied(int comparison, int level);

// Whether numeric comparison |comparison| holds in the relaxed numeric
// state of the evaluation under way.
uint8_t is_num_prec_satisfied_in_common_level(int comparison);

// Temporal ordering kind that actions a and b at the given levels require;
// 0 when no ordering is needed.
int Econstraint_type(int a, int level_a, int b, int level_b);

// Propagates one change of `fact` (mode 1: became true, else false) through
// the derived rules at `level` (-1: the caller's fact vector) by `rule`. The
// out-arguments receive a derived fact that became false while used at the
// level, and that level. True when anything derived changed.
bool update_derived_preds(int fact, int level, int mode, int rule, int32_t* false_fact,
                          int32_t* false_level);

// Facts true at `level` (an existing level of the graph).
uint32_t* level_fact_vect(int level);

// Address of the derived-rule counters of `level` (an existing level), so
// that the caller can allocate them.
int32_t** level_dp_num_prec(int level);

// Records at `level` that `rules` derived rules make `fact` true.
void set_level_dp_true(int level, int fact, int16_t rules);
