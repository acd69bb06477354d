// Timed windows of the action graph: an action with a timed fact among its
// conditions must be scheduled where the fact holds (at its start, over its
// whole execution or at its end). Each timed precondition gets one validity
// window of its fact: the conditions of one action on one fact at its start
// and at its end may hold in two different windows (an over-all condition
// ties them to one). The windows keep the list of plan actions that use
// them and, for the search, a slack: how much later a repair may end before
// some plan action falls out of the window it uses.
#pragma once

struct ActionNode;
struct Inconsistence;

// Per level, the slack of the action of the level (-1 = unset).
extern float slack_vect[];

// Entries of a window choice (ActionNode::PC_interval): one per timed fact
// and per time the action reads it (at start, over all, at end), each the
// index of the window used or -1.
int timed_window_slots();
// Sets every entry of a window choice to -1.
void clear_window_choice(int* windows);
// The latest window of timed fact row r that the choice `windows` uses at
// any time, -1 when none.
int latest_window_of_row(const int* windows, int r);

// Chooses the windows of a plan action from start `time` on, records them
// and adds the action to their lists; the start time, or -1 when a timed
// precondition has no window (it is then listed as unsupported). The first
// precondition that delayed the start goes to `delaying_fact` when given.
float find_temporal_interval(ActionNode* act, int* delaying_fact, float time);
// Whether plan action `act`, written to start at `start_units` units of
// the plan file's grid (0.0001 in a file with four decimals), holds every
// timed precondition inside a window of its fact as the window choice
// bounds it. The split-action writer writes starts of its own.
bool written_start_fits_windows(const ActionNode* act, long long start_units);
// Re-runs the choice for an action that already has times from the new
// earliest start and moves it between window lists; the start, or -1.
float check_time_interval(ActionNode* act, float time);
// The choice of find_temporal_interval for an action that may already hold
// windows: it leaves the lists of the windows it no longer uses, so it is
// listed in exactly the windows of its last successful choice. The start,
// or -1 (windows and lists unchanged).
float rechoose_temporal_interval(ActionNode* act, float time);
// Window choice for a candidate action at `level` (nothing is recorded):
// the start, or -1 with `unsupported` the number of
// timed preconditions without a window.
float search_for_pc_intervals(int action, int level, int* unsupported, float time);
// Adds (mode 1) or removes (any other mode) the action of `level` to/from
// the lists of the windows chosen in `windows` (a window choice; an action
// is listed once in a window it uses at two times).
void update_timed_vect_data(const int* windows, int* level, int mode);
void insert_timed_vect_data(const int* windows, int* level);
void remove_timed_vect_data(const int* windows, int* level);

// Recomputes slack_vect, every window's slack and the window bit sets for
// the repair of an unsupported fact.
void slack_fact_from_act(const Inconsistence* incons);
// Propagates slack from a plan action to the actions ordered after it.
void compute_slack(ActionNode* act);
// Earliest start of `action` at `level` that the mutex actions below allow.
float start_time_respect_to_mutex_constraint(int action, int level);

// Whether goal fact f, when a timed literal touches it, holds at the end of
// the plan as the graph times it: after the last literal on f, f holds
// when that literal makes it true, until an action of the plan deletes it;
// an action that adds f makes it hold only after that literal. A happening
// of the plan on f closer to the last literal than one separation
// interferes with it: f does not hold. A fact that no literal touches: true.
bool timed_goal_holds(int f);
// The earliest start of plan action `n` (duration d) at which every goal it
// adds again after a literal made it false, as the last action of the plan
// to add it, is written one separation after that literal; 0 where it adds
// none.
float timed_goal_readd_bound(const ActionNode* n, float d);
// True when every goal fact of ggoal_state, and every condition of a goal
// action of the plan (the disjunct of the goal it reaches), touched by a
// timed literal holds at the end of the plan (timed_goal_holds).
bool timed_goals_hold();
// Lists each such fact that does not hold at the end of the plan as
// unsupported, at the goal level or at the goal action's level, for the
// search to repair; the number listed. remove_unheld_timed_goals drops them
// again.
int list_unheld_timed_goals();
