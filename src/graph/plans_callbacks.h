// Calls of the action graph into the plan output (listings and checks);
// defined there.
#pragma once

// Lists the actions of the graph from the level below the goal down to 0.
void print_actions_in_subgraph();

// Checks the consistency of the graph up to level `plan_length`.
void check_plan(int plan_length);

// The traces of the search: the inconsistency lists (unsupported facts and
// threatened no-ops, unsupported timed facts, unsatisfied numeric
// conditions), every mark of levels 0 .. n, the true facts and actions of
// the levels below n, and the numeric values level by level.
void print_unsup_fact_vect();
void print_unsup_timed_fact();
void print_unsup_num_facts();
void my_print_plan_all(int n);
void print_temporal_plan(int n);
void print_num_levels_and_actions();
