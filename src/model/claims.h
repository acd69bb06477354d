// Whether a failed goal test of the ground model proves that no plan exists.
//
// The fact mutex expansion and the heuristic's reachability take a durative
// action as one step: all its conditions, then all its effects. That is
// exact for the order of a plan when every durative action has its effects
// at one instant and its conditions where that instant sees them: either
// no at-end effects and no over-all or at-end condition beyond its at-start
// ones (it acts as an instant action at its start), or no at-start effects
// and every at-start condition also over all (it acts as an instant action
// at its end). An end does not read the over-all conditions that are not
// also at-end conditions, so ends at one instant may each delete what the
// other needs over all; as instant actions they need an order in which no
// end comes after one that breaks its over-all conditions, and where such
// orders close a cycle no sequence holds them. An action that may last 0
// holds none of its over-all conditions, which the model asks for. When
// every durative action acts at one instant, no such cycle exists and no
// group was left out of the model for the planner's own reasons (see
// group_left_out_by_planner), a valid plan becomes a sequence of instant
// actions with the same states, so goals out of reach of the one-step model
// (and proven so where grounding missed nothing) are out of reach of every
// plan. Otherwise facts that hold only while an action runs, or an action's
// start effects leading to its own end conditions, escape the model, and
// its verdict proves nothing.
//
// A goal fact that even a model with every action's start effects let in
// once its at-start conditions are reached and its end effects once all its
// conditions are (deletes, numbers and time windows left aside, the groups
// left out for the planner's own reasons taken in) does not reach is out of
// reach of every plan, whatever runs together, unless grounding may have
// missed it (grounding/overlap.h). A goal out of reach only through a
// numeric condition is not proven so.
#pragma once

// True when the goals that the model found unreachable or mutex are so in
// every plan; groups that no plan can hold (group_never_applied) are left
// out.
bool goal_test_failure_proven();

// Prints that the goals are not reached in the planner's model, naming what
// the model does not follow here.
void print_goals_not_reached_by_model();
