// Choice of the numeric or timed inconsistency to repair, and the parts of
// a timed repair that work on the graph alone: the move of the action to a
// later window of the fact and its critical path.
#pragma once

struct FactNode;

// Index in unsup_num_fact of the comparison to repair (0 when none).
int choose_min_cost_unsup_num_fact();
// Index in unsup_tmd_facts of the timed entry to repair; -1 when the list
// is empty.
int choose_min_cost_unsup_tmd_fact();

// For the action of the node's level that needs timed fact `node`: moves
// it to the fact's next window when there is one (the start it got goes to
// `shift`, -1 when no window holds it; `shift` is left as it was when no
// later window exists), then writes the levels of the actions on its
// critical path (the action first) to `levels`, at most `cap`, with the
// accumulated durations in slack_vect. Returns their number; 0 when the
// level lies above the plan.
int timed_shift_and_critical_path(FactNode* node, float* shift, int* levels, int cap);
