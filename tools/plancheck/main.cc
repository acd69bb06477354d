// plancheck: an independent plan checker for the planner's tests and bench
// scripts. Reads a domain, a problem and a plan file and says whether the
// plan is valid.
//
//   plancheck [-t TOLERANCE] DOMAIN PROBLEM PLAN
//
// Exit status: 0 valid, 1 invalid (or a domain or problem the readers
// refuse), 2 unreadable plan or usage error, 3 a "no solution" plan file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "pddl/pddl.h"
#include "plan_file.h"
#include "simulate.h"
#include "world.h"

[[noreturn]] static void usage(const char* why) {
  fprintf(stderr, "plancheck: %s\nusage: plancheck [-t TOLERANCE] DOMAIN PROBLEM PLAN\n", why);
  tav_exit(CHECK_UNREADABLE);
}

int main(int argc, char** argv) {
  double tolerance = 0.001;
  int i = 1;
  if (i < argc && strcmp(argv[i], "-t") == 0) {
    if (i + 1 >= argc) usage("-t needs a value");
    char* end = nullptr;
    tolerance = strtod(argv[i + 1], &end);
    if (end == argv[i + 1] || *end != '\0' || !std::isfinite(tolerance) || tolerance < 0)
      usage("the tolerance must be a number of 0 or more");
    i += 2;
  }
  if (argc - i != 3) usage("expected a domain, a problem and a plan file");
  load_ops_file(argv[i]);
  load_fct_file(argv[i + 1]);
  build_world();
  PlanFile plan = read_plan(argv[i + 2]);
  if (plan.no_solution) {
    printf("no solution\n");
    tav_exit(CHECK_NO_SOLUTION);
  }
  int status = check_plan(plan, tolerance);
  tav_exit(status);
}
