// Entry point: runs one planning job from the command line to the end of the
// process, each phase in its fixed order.
#include <cstdint>

#include "base/fatal.h"
#include "driver/preprocess.h"
#include "base/settings.h"
#include "forward/search.h"
#include "graph/levels.h"
#include "grounding/connectivity.h"

// Capacity of the fact arrays of the search's own states.
static const int kStateFacts = 10000;

int main(int argc, char** argv) {
  // Fact arrays of the search's own start and goal states.
  [[maybe_unused]] State start_state{};
  [[maybe_unused]] State end_state{};
  start_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);
  end_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);

  Preprocessed pre{};
  preprocess_run(argc, argv, &pre);

  // The first levels of the action graph: at least the fixpoint's levels
  // and those of a loaded input plan.
  RvR.num_ef_conn = gnum_ef_conn;
  max_state_facts = RvR.num_ft_conn = gnum_ft_conn;
  {
    int levels = RvR.fixpoint_plan_length + 1;
    if (RvR.stored_plan_length > levels) levels = RvR.stored_plan_length;
    for (int i = 0; i < levels; i++) create_vectlevel();
  }

  tav_fatal(stderr, 1, "\nTAV: search is not available in this build\n");
}
