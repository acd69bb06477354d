// A planning state, as the grounding fills the initial and goal states and
// the searches copy them.
#pragma once

#include <cstdint>

// A search state: fact indices (capacity fixed at creation), the number in
// use, and one value per composite numeric variable (or none). In a goal
// state a numeric goal stands as the negative entry -k (comparison k).
struct State {
  int32_t* facts;
  int32_t num_facts;
  float* values;
};
