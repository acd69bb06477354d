// Calls of the CPU-limit watch into the local search, defined by the search.
#pragma once

// Ends the run when a time limit is passed at which the run ends, during the
// local search or right after it, exactly as the check between two steps
// would lead it to end (the "-quality" deadline, "-cputime",
// "-optimization_cpu_time"; "-cputime_localsearch" when the best-first
// search would stop at its first check, or none follows). It may run in the
// middle of a step: a limit that hands over to a best-first search that
// goes on is left to the check after the step.
void end_local_search_past_time_limits();
