// Entry point: runs one planning job from the command line to the end of the
// process, each phase in its fixed order.
#include <cstdint>

#include "driver/fatal.h"
#include "driver/preprocess.h"
#include "forward/search.h"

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

  tav_fatal(stderr, 1, "\nTAV: search is not available in this build\n");
}
