// Mutex tests of an action, a no-op or a fact against a level of the action
// graph, from the mutex relations of the ground model.
#pragma once

#include <cstdint>

#include "base/settings.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "model/mutex.h"

// The action at level l when it conflicts with action a, else -1. For the
// start or end part of a split action the conflict is the ordering relation
// between the two actions. Inline for two plain actions in mutex mode 0,
// where the answer is a bit of the ground model's action mutex.
int check_mutex_action_of(int a, int b, int l);
inline int check_mutex_action(int a, int l) {
  if (a < 0) return -1;
  const int b = vectlevel[l]->action.position;
  if (b < 0) return -1;
  const int ma = gef_conn[a].split_mark;
  const int mb = gef_conn[b].split_mark;
  if (RvR.mutex_mode == 0 && ma != SPLIT_MARK_START && ma != SPLIT_MARK_END && mb != SPLIT_MARK_START &&
      mb != SPLIT_MARK_END)
    return ef_ef_mutex_bit(a, b) ? b : -1;
  return check_mutex_action_of(a, b, l);
}
// The action at level l when it is mutex with fact f, else -1.
int check_mutex_noop(int f, int l);
// As check_mutex_noop, but -1 when the level's action adds f at start and
// deletes it at end, or deletes it only at end.
int check_mutex_noop_durative(int f, int l);
// 1 when the action at level l is mutex with action a, else 0.
int count_mutex_action(int a, int l);
// (1 when the action at l is mutex with f) + the facts needed and true at l
// that are mutex with f.
int count_mutex_noop(int f, int l);
// The facts needed and true at l that are mutex with action a.
int count_mutex_noop_at_start(int a, int l);
// The facts of a relaxed state under evaluation (in `needed` or
// `supp_preconds`, and in `true_facts`; gnum_ft_block words each) that
// action a is mutex with, except those it adds at end; a negative a counts
// all of them. The heuristic passes its evaluation sets.
int count_mutex_facts(int a, const uint32_t* needed, const uint32_t* supp_preconds, const uint32_t* true_facts);
