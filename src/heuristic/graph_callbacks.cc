// The heuristic's answers to the action graph. Until the relaxed plans of
// inconsistencies exist, a flaw gets no relaxed plan.
#include "graph/heuristic_callbacks.h"

void define_supported_fact_for_relaxed_plan_of_inconsistences(Inconsistence*, int) {}
