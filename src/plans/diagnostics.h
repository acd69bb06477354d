// The partial-order plan and the consistency check of the numeric values of
// the action graph. All output goes to standard output unless a file is
// named; nothing here changes the model.
#pragma once

#include <cstdio>

// Completes the ordering matrix of the current plan from its causal links
// and writes one "(A)-->(B)[KIND]\n" line per ordered pair of plan actions.
void write_pop_lines(FILE* fp);

// The same lines on standard output after two line ends.
void print_pop();

// Recomputes every arithmetic expression and comparison from the values of
// `level` and ends the run with status 1 on a value that does not match.
void check_consistency(int level);

// The lists of unsupported facts and threatened no-ops.
void print_unsup_fact_vect();
void print_unsup_timed_fact();
