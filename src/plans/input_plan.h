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
// with status 1. Where grounding made several ground actions of one line
// (one per disjunct of a disjunctive precondition), the line takes the one
// the plan can apply there; a plan for a disjunctive goal gets the
// artificial goal action of the disjunct it reaches (plan files leave those
// out); and a temporal plan's list is put in an order its times allow the
// action graph to take it in (start order unless the plan needs another).
int init_act_vect(FILE* fp, PlanAction** list);

// The ground action with operator `name` (upper case) and exactly these
// `count` constant indices, or -1; of several (one per disjunct of a
// disjunctive precondition), the first in the index.
int get_action_index(const char* name, const int* constants, int count);
