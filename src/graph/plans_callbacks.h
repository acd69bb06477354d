// Calls of the action graph into the plan output (listings and checks);
// defined there.
#pragma once

// Lists the actions of the graph from the level below the goal down to 0.
void print_actions_in_subgraph();

// Checks the consistency of the graph up to level `plan_length`.
void check_plan(int plan_length);
