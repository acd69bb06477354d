// Console listings of solutions: the summary printed after every accepted
// plan and the final plan listings.
#pragma once

#include "base/plan_action.h"

// The number of actions of the plan `list` holds as the plan file writes
// them: a split durative action is one action, not its start and end parts
// (which RvR.num_plan_actions counts); goal actions are none.
int plan_action_count(const PlanAction* list);

// The summary of the plan just accepted (modes "-n" and "-speed"; input-plan
// figures in every mode) and the plan-file announcement.
void print_solution_features(float search_time);
// "Plan computed:" with the actions of RvR.plan_actions (or of the levels,
// for split durative actions) and the metric value.
void print_actions_in_plan();
// The kept plan of the "-quality" mode.
void print_actions_in_temporal_plan();
