// Calls of the CPU-limit watch into the local search, defined by the search.
#pragma once

// Ends the run when a limit that ends it during the local search is passed
// (the "-quality" deadline, "-cputime", "-optimization_cpu_time"), exactly as
// the check between two steps would. It may run in the middle of a step:
// the limits that hand over to the best-first search are left to that
// check.
void end_local_search_past_time_limits();
