// Relaxed fixpoint heuristic of the forward search: the length of a relaxed
// plan (delete effects ignored) from a state to a goal set, and the
// operators applicable in a state.
#pragma once

#include <cstdint>

struct State;

// Length of a relaxed plan from `state` to `goals`, counting an operator
// once per extraction step that selects it; -1 when the goals cannot be
// reached even without deletes. A numeric goal entry (-k) counts as reached
// only when comparison k holds initially and no numeric effect of any
// action can change it; otherwise it makes the goals unreachable.
int get_1P(State* state, State* goals);

// Fills gA / gnum_A with the operators applicable in `state`, in the order
// in which their first action became applicable.
void get_A(State* state);

// Order on heuristic values where -1 stands for infinity.
bool LESS(int a, int b);

// Creates the goal sets of the heuristic on the first call, later empties
// them.
void initialize_lgoals();

extern int32_t* gA;      // applicable operators of the last get_A
extern int32_t gnum_A;
extern int32_t* gin_plan_E;  // actions of the last relaxed plan
extern int32_t gnum_in_plan_E;
