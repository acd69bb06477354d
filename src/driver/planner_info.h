// The phase-time statistics of a run.
#pragma once

// Prints the phase-time statistics block, with the counts of grounding
// (inst_easy.h, inst_hard.h, inst_final.h), of the numeric model
// (numeric.h) and of the mutex relations (mutex.h).
void output_planner_info();
