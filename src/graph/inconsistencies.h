// The four inconsistency lists of the action graph: needed facts that are
// false (unsup_fact), threatened causal links (treated_c_l), numeric
// conditions that do not hold (unsup_num_fact) and timed conditions whose
// window cannot be met (unsup_tmd_facts).
//
// Live entries are 0 .. count - 1 in any order; every live entry's back
// position (the node or numeric-state field that names its slot) equals its
// index, and is -1 while a flaw is not listed. Removal moves the last live
// entry into the freed slot, so it takes constant time. An insertion that
// brings a count to MAX_FALSE ends the run with status 1.
#pragma once

#include "graph/graph_records.h"

// Entries of the four lists together.
int inconsistency_count();

// Lists the fact of `node` at the node's level as UNSUP_FACT (nothing for
// split-action link facts, timed facts and facts already listed).
void insert_unsup_fact(FactNode* node);
// Lists the goal-level node of a goal fact that a timed literal touches as
// UNSUP_FACT, when the plan leaves the goal false at its end (timed facts
// are otherwise never listed as unsupported facts); true when listed.
bool insert_unheld_timed_goal(FactNode* node);
// Drops every entry that insert_unheld_timed_goal made: the next check of
// the goals lists them again where they still do not hold.
void remove_unheld_timed_goals();
// Drops the node's UNSUP_FACT entry, unless the fact is used at a level
// above 0 and the level below still supports it.
void remove_false_fact(FactNode* node);

// Records `fact` in the action's treated_noop_chain and lists the threat.
void insert_treated_noop_chain(ActionNode* action, int fact);
// Lists the no-op of `fact` at the action's level as TREATED_FACT.
void insert_treated_fact(ActionNode* action, int fact);
// Drops the no-op's TREATED_FACT entry.
void remove_treated_noop(NoopNode* noop);

// Lists comparison `cvar` at `level` as UNSUP_NUM_FACT.
void insert_unsup_numeric_fact(int cvar, int level);
// Drops the UNSUP_NUM_FACT entry at list position `position`; a position
// that is not live, or whose back position does not match, is ignored.
void remove_unsup_num_fact(int position);

// Lists timed fact `fact` at `level` as UNSUP_TMD_FACT.
void insert_unsup_timed_fact(int fact, int level);
// Drops the node's UNSUP_TMD_FACT entry.
void remove_unsup_timed_fact(FactNode* node);
// Drops the UNSUP_TMD_FACT entries of every timed precondition of the
// action at its level.
void remove_all_unsup_tmd_of_act(ActionNode* action);
