// Changes of the plan held in the action graph: insertion of an action at a
// level, removal of an action from a level, and the one entry every move
// goes through (insert_remove_action), which also removes the actions that
// lost their purpose and refreshes the plan's end time and metric value.
#pragma once

#include "graph/action_subgraph.h"

// Kinds of a plan change.
constexpr int C_T_INSERT_ACTION = 1;
constexpr int C_T_REMOVE_ACTION = 2;

// Inserts action `a` at level `level` (0 <= level <= goal level). The action
// may land on another level (an empty level is opened when the slot is
// taken, or below the action's first level); RvR.last_action_level tells
// which. Returns 1.
int insert_action_in_vectlevel(int a, int level);

// Removes action `a` from level `level`, withdrawing its supports, needs,
// numeric effects and times. With check 0 the action of the level just
// below a withdrawn need is not examined for removal. Returns 1, or 0 when
// the level does not hold `a` or holds it as a fixed action.
int remove_action_from_vectlevel(int a, int level, int check);

// Gives back the needs and truths that the slot's action had stopped, drops
// the threats it had created and returns the cells of its three chains.
void check_prec_add_list(ActionNode* act);

// The plan-change entry: inserts `a` at `level`, or removes it with
// kind C_T_REMOVE_ACTION (passing `check`), then removes the queued actions
// that are no longer needed and refreshes the end time and the metric
// value of the plan. Returns 0.
int insert_remove_action(int a, int level, int kind, int check);

// The same entry restricted to removals.
int remove_action_through_plan_change(int a, int level, int check);
