// The partial-order plan and the consistency check of the numeric values of
// the action graph. All output goes to standard output unless a file is
// named; nothing here changes the model.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "graph/plans_callbacks.h"
#include "heuristic/plans_callbacks.h"

// The partial order of the plan in the action graph: one
// "(A)-->(B)[KIND]\n" line per ordered pair of plan actions, from the
// orderings of the search (mat_ord, left as it is) completed by the causal
// links of the plan. A split action is one action, named as in the plan
// file; its happenings are its start part's start and its end part's end.
// No value when the run's CPU limit passed before the order was complete
// (it reads the clock while it works).
std::optional<std::string> partial_order_text();

// The lines for the plan file of the graph's plan, kept for its listing;
// null when the CPU limit cut the order short.
const std::string* plan_file_partial_order();

// The same lines on standard output after two line ends (the lines just
// written to a plan file when the graph still holds that plan); false, with
// nothing printed, when the CPU limit cut the order short.
bool print_pop();

// "-quality -pop": the mode writes the plan it keeps at its deadline, when
// the graph holds another one. keep_partial_order_of_plan takes the order
// of the graph's plan as the kept plan's (called whenever the plan is kept)
// and marks it not yet written; the writer writes kept_partial_order() and
// marks it written, print_kept_pop lists it as print_pop does. An order the
// CPU limit cut short is not kept: kept_partial_order_complete() is false
// until the next plan is kept, and the plan is written without it.
void keep_partial_order_of_plan();
bool kept_partial_order_complete();
const std::string& kept_partial_order();
bool kept_partial_order_written();
void mark_kept_partial_order_written();
void print_kept_pop();

// Recomputes every arithmetic expression and comparison from the values of
// `level` and ends the run with status 1 on a value that does not match.
void check_consistency(int level);

// The lists of unsupported facts and threatened no-ops, the levels of the
// action graph (print_temporal_plan: true facts and used actions of the
// levels below `n` and the goal level; my_print_plan_all: every mark of
// levels 0 .. n) and the numeric values level by level, each level checked
// with check_consistency: declared in graph/plans_callbacks.h.
void my_print_plan_level(int level);

// Reachability costs of the facts at `level` (-1: from the initial state):
// print_cri_computed_costs, declared in heuristic/plans_callbacks.h.
// Costs of the unsupported facts (only with a heuristic above 3).
void print_cost_of_unsupported_facts();
