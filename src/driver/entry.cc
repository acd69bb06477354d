// Entry point of the planner.
#include "driver/fatal.h"
#include "driver/main.h"

int main(int argc, char** argv) {
  prepare_search(argc, argv);
  tav_fatal(stderr, 1, "\nTAV: search is not available in this build\n");
}
