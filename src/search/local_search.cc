#include "search/local_search.h"

#include <cstdio>

#include "base/fatal.h"

int LocalSearch(State*, State*, PlanAction**) {
  tav_fatal(stderr, 1, "\nTAV: local search is not available in this build\n");
}

int is_plan_better() {
  tav_fatal(stderr, 1, "\nTAV: local search is not available in this build\n");
}

// The work data belong to the search itself.
void allocate_data_for_local_search() {}
