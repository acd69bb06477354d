// Relevant facts and final actions: the goal, the initial state and every
// ground action and derived rule restated over relevant-fact indices. Facts
// that are never false (static) get no index: conditions on them are
// dropped and they are not part of the initial state; conditions on facts
// that are never possibly true make their formula or effect false.
#pragma once

#include <cstdint>

#include "grounding/records.h"

// Capacity of the fact arrays of the initial and goal states.
constexpr int MAX_STATE = 10000;

// ActionEffect records kept over all actions and rules (sizes gef_conn).
extern int lnum_effects;

// The driver of this step: derived closure, derived facts to the end (with
// derived predicates), goal state, initial state, final actions.
void collect_relevant_facts();

// Rules whose preconditions are all static make their heads static, until
// nothing changes; the new static heads are put in front of ginitial.
void close_derived_rules_over_static_facts();

// Moves the facts of derived predicates behind all ordinary facts, keeping
// the hash entries pointing at the facts' new positions.
void optimize_dp_facts_position();

// Replaces decided atoms of the formula by TRUE or FALSE. Returns 1 when
// the root is no atom, conjunction or disjunction and the domain has
// numeric or temporal constructs (the numeric goal is handled elsewhere).
int set_relevants_in_wff(WffNode** w);

// Fills ggoal_state from ggoal; a goal that is TRUE or FALSE ends the run.
void create_final_goal_state();

// Fills ginitial_state with the non-static facts of ginitial.
void create_final_initial_state();
// Appends relevant fact f to ginitial_state (capacity MAX_STATE).
void add_initial_state_fact(int f);

// Fills or_preconds, preconds and effects of every action, then rule.
void create_final_actions();
