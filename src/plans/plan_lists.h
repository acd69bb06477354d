// Plan lists: a plan kept outside the action graph, one node per action
// with its start time, duration and cost. A saved list is a copy; later
// changes of the graph do not touch it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/plan_action.h"

// Inserts a node into *list in ascending start order (equal starts keep
// their insertion order); `start` is rounded to four decimals. `level`
// prices the action with that level's numeric values; -1 none; a negative
// act_pos costs 0.
void store_action_vect(PlanAction** list, int act_pos, int level, float start, float duration);

// The same node, appended after the node this operation inserted last (or
// made the head of an empty list); `start` is kept as given.
void store_temporal_action_vect(PlanAction** list, int act_pos, int level, double start, float duration);

// Releases a list; NULL is allowed.
void free_gplan_actions(PlanAction* head);

// Rebuilds *list from the actions of levels 0 .. n of the action graph and
// makes it RvR.plan_actions; sets RvR.num_plan_actions. Returns n + 1, or 0
// when n is negative (the list is then emptied) or list is NULL.
int save_curr_plan(int n, PlanAction** list);

// As save_curr_plan, but the list becomes RvR.temp_plan_actions.
int save_temp_plan(int n, PlanAction** list);

// Rebuilds *list as a copy of `source` (which may be the list itself) and
// returns the new RvR.num_plan_actions: 2 per copied node.
int restore_temp_plan(PlanAction* source, PlanAction** list);

// One line of the quality mode's plan: the action of `level`, its start as
// the list keeps it and its duration.
struct QualityPlanLine {
  int action;
  int level;
  double start;
  float duration;
};

// The lines save_curr_temporal_plan makes of levels 0 .. n - 1, without
// saving them: the lines of the temporal plan file (temporal_lines), a
// split action as its start part followed by its end part, both with the
// start of the action's line.
std::vector<QualityPlanLine> quality_plan_lines(int n);

// Rebuilds *list for the quality mode from levels 0 .. n - 1 of the graph
// with the times the temporal writer gives the plan's lines (the graph is
// re-timed as for a plan file first); into RvR.temporal_plan_actions it also
// keeps the plan for kept_quality_plan().
void save_curr_temporal_plan(int n, PlanAction** list);

// "-quality": the plan kept by the latest save_curr_temporal_plan into
// RvR.temporal_plan_actions, as save_curr_plan lists it (the STRIPS writer's
// form); NULL before the first.
const PlanAction* kept_quality_plan();

// A time in units of the fourth decimal as a plan file writes it ("%.4f").
long long written_time_units(double t);

// The makespan of a plan as the quality-mode file writes it: the latest
// written start plus written duration of its lines (split actions are one
// line, their end part's), 0 without lines. From a saved list, or from the
// lines quality_plan_lines gives.
double written_plan_end(const PlanAction* list);
double written_plan_end(const std::vector<QualityPlanLine>& lines);

// Sets whether the quality mode's kept plan (RvR.temporal_plan_actions) is
// waiting to be written; save_curr_temporal_plan into it sets it, the plan
// writers clear it.
void mark_quality_plan_held(bool held);
