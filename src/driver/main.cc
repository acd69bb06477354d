// Entry point: runs one planning job from the command line to the end of the
// process, each phase in its fixed order.
#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "driver/fatal.h"
#include "driver/utilities.h"
#include "pddl/pddl.h"

int main(int argc, char** argv) {
  initialize_preset_values();
  if (argc == 1 || (argc == 2 && argv[1][0] == '?')) {
    tav_usage();
    tav_exit(1);
  }
  if (!process_command_line(argc, argv)) {
    tav_usage();
    tav_exit(1);
  }
  load_domain_twice(gops_file_name);
  tav_fatal(stderr, 1, "\nTAV: the problem reader is not available in this build\n");
}
