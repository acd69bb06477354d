// The heuristic's answers to the action graph. Until the relaxed plans of
// inconsistencies exist, a flaw gets no relaxed plan.
#include "graph/heuristic_callbacks.h"

void define_supported_fact_for_relaxed_plan_of_inconsistences(Inconsistence*, int) {}

// The real one, with "-cri_update_iterations" above 0 and the level's
// information computed, lowers the reachability costs of the facts that the
// carried fact makes cheaper there.
void cri_update_for_fact(int, int) {}
