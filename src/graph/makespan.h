// Makespan of the plan in the action graph and its latest-ending action.
#pragma once

// The makespan: the latest time among the facts true at the goal level
// (only the goal facts with RvR.total_time_goal); the end time of
// RvR.last_ending_action when no such fact has a time; 0 for an empty plan.
// Stored in RvR.curr_plan_duration and returned.
float get_total_time_plan();

// Sets RvR.last_ending_action to the plan action with the latest end time
// (the higher level among equal times; none when the plan is empty).
void update_end_time_action_f();
