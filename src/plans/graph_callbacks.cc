// The plan output's listings and checks for the action graph. Until the
// console listings and the plan check exist they print nothing.
#include "graph/plans_callbacks.h"

void print_actions_in_subgraph() {}

void check_plan(int) {}
