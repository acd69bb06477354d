// Execution of a plan: the plan's actions are instantiated, split into
// happenings (start and end of a durative action, one happening for an
// instantaneous action, the timed initial literals), ordered by time and
// executed group by group; the verdict is printed.
#pragma once

#include "plan_file.h"

// Checks `plan` against gw with the time tolerance `tolerance`: prints
// "valid: ..." and returns CHECK_VALID, or prints "invalid: ..." and returns
// CHECK_INVALID.
int check_plan(const PlanFile& plan, double tolerance);
