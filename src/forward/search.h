// Forward search: best-first search over states with a relaxed fixpoint
// heuristic, and the search states shared with the driver and grounding.
#pragma once

#include <cstdint>
#include <string>

#include "base/state.h"

// A state whose fact array holds `capacity` entries, no facts, no values.
State* new_State(int capacity);

// Copies src's facts into dest (allocating dest's fact array with src's
// count when dest has none) and, when src has numeric values, gives dest a
// fresh copy of the gnum_comp_var values.
void source_to_dest(State* dest, State* src);

// One node of the best-first search: its state (facts only, except at the
// root), the operator that produced it (-1 at the root), its heuristic value
// and the node it was expanded from. `next` links the expanded nodes.
struct BfsNode {
  State state;
  int32_t op;
  int32_t goal_distance;
  BfsNode* parent;
  BfsNode* next;
  BfsNode* prev;
};

// Longest plan the best-first search hands over.
constexpr int MAX_BFS_PLAN_LENGTH = 3000;

// What the state model of the best-first search leaves out of the problem,
// as words for a message; empty when nothing. A step applies a durative
// action whole, start and end effects at once, so actions that must overlap
// (one needs over all a fact that another holds only while it runs) have no
// sequence of steps; the windows of timed literals are not modelled; an
// action with a numeric condition is never applied and numeric values are
// not followed towards numeric goals; the suspected actions that grounding
// set aside because the goals were reachable without them are not there.
// Only with none of these does an exhausted search space prove the problem
// unsolvable.
std::string best_first_model_gaps();

// Greedy best-first search from ginitial_state to the goals of ggoal_state,
// ordered by the relaxed-plan length alone. True when a plan was found: its
// operators, in execution order, are gplan_ops[0 .. gnum_plan_ops - 1].
// False when the search space ran empty, after the message that the problem
// is proven unsolvable, or, when the model leaves out something the problem
// has (best_first_model_gaps), that no plan was found.
bool do_best_first_search();

// Builds in `dest` (room for gnum_ft_conn facts) the state that results from
// applying every enabled action of operator `op` to `source`, start and end
// effects in one step; a fact that an enabled action deletes is never added
// by the step, unless that action itself adds it at the same time (at end).
// Returns the last goal fact the step added, or -1.
int result_to_dest(State* dest, State* source, int op);

// True when a state with the same key and the same facts was queued by the
// current best-first search.
bool bfs_state_hashed(State* s);

// Writes the operators on the path from the root to `node` into gplan_ops;
// a path longer than MAX_BFS_PLAN_LENGTH ends the run with status 1.
void extract_plan(BfsNode* node);

// Enforced hill-climbing; no search mode selects it.
bool do_enforced_hill_climbing(State* start, State* goal);

extern int32_t gevaluated_states;  // states evaluated by the heuristic
extern int32_t gmax_search_depth;  // deepest level of enforced hill-climbing
extern int32_t max_state_facts;    // fact capacity of search states
extern int32_t gplan_ops[MAX_BFS_PLAN_LENGTH];    // the plan found, one operator per step
extern int32_t gnum_plan_ops;
