// The graph of a restart: the levels emptied, the goals entered as needs at
// the goal level, the initial facts made true at level 0 and carried
// upward, and the actions of a stored plan inserted again.
#pragma once

struct GraphLevel;
struct State;

// Empties every level, list and counter of the action graph; the goal level
// is RvR.curr_plan_length. Declared in graph/action_subgraph.h as well.
void reset_plan();

// Builds the graph of restart number `restart` of the current repeat from
// the facts of `start` and the entries of `goal` (facts, and -k for
// comparison k). Returns 1.
int initialize(State* start, State* goal, int restart);

// Enters fact `f` as a goal needed at `lev`: listed as unsupported, marked
// in the level's needed and false-critical sets, and its need carried down
// to the levels below.
void enter_fact_goal(GraphLevel* lev, int f);

// Sets initial fact `f`, already counted true at level 0 (`zero`), in the
// level's true facts (and true-critical ones when it is a goal there) and
// carries it upward from time 0; timed facts stay at level 0.
void enter_initial_fact(GraphLevel* zero, int f);

// Whether every condition of action a holds at `level` (the test a stored
// plan's action passes before it is placed there).
bool verify_action_preconditions_at_level(int a, int level);
