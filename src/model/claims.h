// Whether a failed goal test of the ground model proves that no plan exists.
//
// The fact mutex expansion and the heuristic's reachability take a durative
// action as one step: all its conditions, then all its effects. That is
// exact for the order of a plan when every durative action has its effects
// at one instant and its conditions where that instant sees them: either
// no at-end effects and no over-all or at-end condition beyond its at-start
// ones (it acts as an instant action at its start), or no at-start effects
// and every at-start condition also over all (it acts as an instant action
// at its end). A valid plan then becomes a sequence of such instant actions
// with the same states, so goals out of reach of the one-step model (and
// proven so where grounding missed nothing) are out of reach of every plan.
// Otherwise facts that hold only while an action runs, or an action's start
// effects leading to its own end conditions, escape the model, and its
// verdict proves nothing.
//
// A goal fact that even a model with every action's start effects let in
// once its at-start conditions are reached and its end effects once all its
// conditions are (deletes, numbers and time windows left aside) does not
// reach is out of reach of every plan, whatever runs together, unless
// grounding may have missed it (grounding/overlap.h).
#pragma once

// True when the goals that the model found unreachable or mutex are so in
// every plan; groups that no plan can hold (group_never_applied) are left
// out.
bool goal_test_failure_proven();

// Prints that the goals are not reached in the planner's model, naming what
// the model does not follow here.
void print_goals_not_reached_by_model();
