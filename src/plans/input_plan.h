// The input-plan reader: turns a plan file (this planner's own plan files
// included) into a plan list the first graph of the search is built from.
#pragma once

#include <cstdio>

#include "plans/plan_lists.h"

// Most constants one line of an input plan may name.
constexpr int MAX_INPUT_PLAN_CONSTANTS = 16;

// Reads the open file line by line into *list (sorted by start time), counts
// the occurrences of each action and records the plan's time span; returns
// the number of actions read. A line that names an unknown action is
// reported and skipped; malformed lines and unknown constants end the run
// with status 1.
int init_act_vect(FILE* fp, PlanAction** list);

// The ground action with operator `name` (upper case) and exactly these
// `count` constant indices, or -1.
int get_action_index(const char* name, const int* constants, int count);
