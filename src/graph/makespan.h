// Makespan of the plan in the action graph and its latest-ending action.
#pragma once

// The makespan: the latest end time among the plan's actions; with
// RvR.total_time_goal the latest time among the goal facts true at the goal
// level, or, when no goal fact has a time (numeric goals), the latest end;
// 0 for an empty plan. Stored in RvR.curr_plan_duration and returned.
float get_total_time_plan();

// Sets RvR.last_ending_action to the plan action with the latest end time
// (the higher level among equal times; none when the plan is empty).
void update_end_time_action_f();

// Re-times every plan action from a freshly built ordering matrix, in level
// order; returns the makespan. With derived predicates the plan is laid out
// as unit steps instead (the k-th action ends at k + its duration) and the
// makespan is left as it was. More than MAX_NUM_ACTIONS - 1 plan actions
// end the run with status 1.
float compress_plan();

// Rebuilds the (emptied) graph from RvR.temp_plan_actions, split actions as
// their start and end parts, each part at the lowest level its orderings
// with the parts placed so far allow. The inconsistencies left are counted
// in RvR.num_inconsistences.
void compress_numeric_plan();
