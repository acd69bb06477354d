// Views of an action's condition and effect lists for the relaxed plans of
// the heuristic (internal to the heuristic).
#pragma once

#include <cstdint>

#include "grounding/connectivity.h"

struct IntSpan {
  const int32_t* p = nullptr;
  int n = 0;
  const int32_t* begin() const { return p; }
  const int32_t* end() const { return p + n; }
};

inline IntSpan pc_start(int a) { return {gef_conn[a].PC, gef_conn[a].num_PC}; }
inline IntSpan pc_overall(int a) {
  const SpecialFacts* s = gef_conn[a].sf;
  return s != nullptr ? IntSpan{s->PC_overall, s->num_PC_overall} : IntSpan{};
}
inline IntSpan pc_end(int a) {
  const SpecialFacts* s = gef_conn[a].sf;
  return s != nullptr ? IntSpan{s->PC_end, s->num_PC_end} : IntSpan{};
}
inline IntSpan add_start(int a) {
  const SpecialFacts* s = gef_conn[a].sf;
  return s != nullptr ? IntSpan{s->A_start, s->num_A_start} : IntSpan{};
}
inline IntSpan add_end(int a) { return {gef_conn[a].A, gef_conn[a].num_A}; }

inline bool span_has(IntSpan s, int f) {
  for (int x : s)
    if (x == f) return true;
  return false;
}
// The action adds f at start / at end / deletes it at end.
inline bool adds_start(int a, int f) { return span_has(add_start(a), f); }
inline bool adds_end(int a, int f) { return span_has(add_end(a), f); }
inline bool deletes_end(int a, int f) { return span_has({gef_conn[a].D, gef_conn[a].num_D}, f); }
