// Measurement helper of bench/preprocess_times.sh: runs the preprocessing of
// one planning job in-process and prints the CPU seconds of the reachability
// fixpoint. Not a test.
#include <cstdio>

#include "driver/preprocess.h"
#include "base/fatal.h"
#include "heuristic/reach.h"

int main(int argc, char** argv) {
  Preprocessed pre{};
  preprocess_run(argc, argv, &pre);
  fprintf(stderr, "\nfixpoint_time %.4f\n", gfixpoint_time);
  tav_exit(0);
}
