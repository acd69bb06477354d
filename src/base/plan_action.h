// One action of a plan list: a plan kept outside the action graph, ordered
// by start time (the run records hold such lists).
#pragma once

#include <cstdint>

struct PlanAction {
  int32_t act_pos;       // index into gef_conn
  double start_time;     // double: four decimals of times beyond 2048 s
  float duration;
  float cost;            // the action's cost at the level it was saved from
  int32_t placed_level;  // -1 when made; the graph of a restart records where it went
  PlanAction* next;
  PlanAction* previous;
};
