// Plan output and input: plan lists, plan files, the input-plan reader and
// the diagnostic dumps.
#pragma once

#include <cstdint>
#include <cstdio>

#include "grounding/plans_callbacks.h"
#include "model/plans_callbacks.h"
#include "plans/plan_lists.h"

// Best plan of the quality mode, written with the quality-mode plan file.
struct QualityModePlanInfo {
  int32_t num_actions;
  float exec_cost;
  float duration;
  float plan_quality;
};

extern QualityModePlanInfo plan_info_for_quality_mode;

// "-ps": read and kept; the console names the plan file as it was written,
// so no directory text is put before it.
extern char gpath_sol_file_name[256];

struct ActionNode;

// Writing the plan file (store_plan) is declared in grounding/plans_callbacks.h:
// it writes the current plan through the writer the problem and the mode
// call for; a negative search time writes "no solution". Nothing with
// "-noout" or while RvR.store_this_plan is 0. A plan file that cannot be
// written ends the run with status 1.

// The name of the plan file written last (as it was opened: the directory
// of the problem file, or the "-out" name, with the writer's suffix); empty
// before the first. The console's "Plan file:" line names it.
const char* last_plan_file_name();
// Prints the console's "Plan file:" line naming that file; nothing with
// "-noout" or before a file was written.
void print_plan_file_name();

// The writers: STRIPS (from RvR.plan_actions), quality mode (from
// RvR.temporal_plan_actions) and temporal (from levels 0 .. n - 1 of the
// action graph). `problem_name` names the plan file; `t` is the search time.
void store_strips_plan(int n, const char* problem_name, double t);
void store_temporal_plan_for_quality_mode(const char* problem_name, double t);
void store_temporal_plan(int n, const char* problem_name, double t);
// Recomputes the times of the action graph's plan as the temporal writer
// writes them (with the separations between dependent happenings) and
// tells whether they still make a plan: every timed condition inside a
// window of its fact, no other inconsistency, no start below zero. A
// window the written times miss is left as an unsupported timed fact for
// the search to repair. With split actions the writer's own starts are
// checked against the windows (nothing is left to repair); always true
// without durative actions. "-quality" writes the same times.
bool written_plan_times_hold();
// "-quality" keeps its best plan in memory (RvR.temporal_plan_actions,
// saved by save_curr_temporal_plan, with plan_info_for_quality_mode) and
// writes it at its deadline. Every other way out of the search after a
// solution writes it through store_held_quality_plan, so it is never lost.
// Whether a kept plan has not been written since it was kept.
bool quality_plan_is_held();
// Writes the kept plan when one is held (whatever the latest comparison
// said: the kept plan is the best one); nothing otherwise.
void store_held_quality_plan(double search_time);
// Keeps the plan of the action graph (levels 0 .. RvR.curr_plan_length - 1)
// as the quality mode's plan, with its figures, e.g. a plan found by the
// best-first search once scheduled in the graph. Where the file is written
// with times, the figures (RvR.curr_plan_duration, RvR.curr_plan_quality
// and plan_info_for_quality_mode) are those of the kept list as written.
void hold_current_plan_for_quality_mode();
// The plan files separate dependent happenings, so a plan as written ends
// later than its schedule. Sets RvR.curr_plan_duration to the makespan of
// the plan file that the graph's plan would be written as (latest written
// start plus written duration) and, with a numeric metric, sets
// RvR.curr_plan_quality to the metric's value with total-time read as that
// makespan. Nothing for a file without times (STRIPS writer). The temporal
// writer sets the same figures from the lines it writes.
void take_written_plan_figures();
// Recomputes the graph's times as the temporal writer does before it writes
// (a file with times, actions not split): the search lets a happening follow
// the one it depends on at the same time, the plan file separates them. The
// quality mode keeps its plan after this and keeps the lines the temporal
// writer would write, so that its file is the one the other modes write.
// Nothing for a file without times.
void retime_plan_as_written();
// The partial-order file of the current plan ("-pop"): no header, numbered
// in every mode, copied to "-out", never validated. In "-quality" it is the
// order of the kept plan, taken when the plan was kept; a kept plan whose
// file is written already is not written again. False, with nothing
// written, when the run's CPU limit cut the order short (store_plan then
// writes the plan without it).
bool store_pop(const char* problem_name);

// The metadata of one plan action on its temporal plan line; `start` is the
// start time written on the line.
void store_action_metada(FILE* fp, ActionNode* node, float start);

// Reads the input plan at `path` (prefix included) into *list, makes the
// per-action input-plan counts and sets the first graph to be built from the
// list; returns the number of actions read. A file that cannot be opened
// ends the run with status 2. The last argument is not used.
int load_pddl2_plan(const char* path, PlanAction** list, int mode = 0);

// Diagnostic dumps.
void print_parser_info_for_debug();
void print_mutex_result();
void print_matrs();

