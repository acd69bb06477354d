// Preprocessing of a planning job, from the command line to the end of the
// ground-model analysis.
#pragma once

#include <sys/times.h>

// What the search phase needs from preprocessing.
struct Preprocessed {
  struct tms phase;           // start of the phase that is running
  char input_plan_path[256];  // the input-plan name with the "-p" prefix
};

// Reads the command line and both input files, grounds the problem and
// analyses the ground model (numeric model, durations, split actions, timed
// literals, mutex relations, reachability). Ends the process itself on
// usage errors, refused input and limits, and, with a "no solution" plan
// file and status 0, when the goals are unreachable or mutex. On return the
// ground model, ginitial_state and ggoal_state are ready for the search.
void preprocess_run(int argc, char** argv, Preprocessed* out);
