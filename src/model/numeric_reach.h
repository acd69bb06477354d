// Numeric reachability record, filled by the mutex computation and read by
// the heuristic. The per-comparison table of actions with numeric
// conditions joins it with the reachability fixpoint.
#pragma once

#include <cstdint>

#include "base/bits.h"

struct NumericRecord {
  int32_t* unsat_preconds;    // per action: conditions not yet reached
  BitTable num_prec_actions;  // per comparison: the actions testing it
  uint32_t* cmp_bit_vect;     // composite variables that are comparisons
  uint32_t** affects;       // per composite variable: the variables depending on it
};

extern NumericRecord Numeric;
