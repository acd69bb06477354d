// Time propagation in the action graph of a temporal problem.
//
// Every plan action has an end time (ActionNode.time_f; its start is the end
// minus its duration) and a critical predecessor; every fact and no-op node
// has the earliest time at which the fact holds there and the action that
// makes it hold then. An inserted action is timed from its conditions and
// from the actions ordered before it; a removed action's supports fall back
// to the others. Changes travel upward through the no-ops of a fact and to
// the actions that depend on a re-timed fact or action, which are queued by
// level in prop_level_index and re-timed in level order.
#pragma once

#include <cstdint>

struct ActionNode;
struct NoopNode;

// Per level: the level's own number while its action waits to be re-timed,
// -1 otherwise.
extern int16_t prop_level_index[];
// Actions shifted by the current insertion (reset by insert_time).
extern int num_shifted_act;

// Sets every entry of prop_level_index to -1.
void reset_propagation_vect();
// Queues the level of the action node: 1 when newly queued, 0 when already
// queued or when the node holds no action.
int insert_propagation_list(ActionNode* node);

// Times the action just inserted and everything that depends on it.
void insert_time(ActionNode* node);
// Times every plan action afresh in level order, as insert_time on each
// (plan compression: the actions are untimed and ordered, the facts of the
// initial state timed).
void insert_time_each_plan_action();
// The same with the start held at `earliest` or later (a move of the action
// to a later window stays in place while it is re-timed).
void insert_time_from(ActionNode* node, float earliest);
// Withdraws the times of the action being removed (still in its slot) and
// re-times what depended on it.
void update_time(ActionNode* node);
// Recomputes the start and end of a plan action; 1 when its end changed.
// `delay` is added to the bounds of the ordered actions (advanced time).
int propagation_time(ActionNode* node, float delay);

// t raised by the separation `delay` between two dependent happenings, so
// that the separation survives the float rounding of t and of the starts
// derived from ends (t itself when delay is not positive).
float add_separation(float t, float delay);

// Pushes the time of a fact upward through its no-ops from this no-op.
void forward_noop_propagation_time(NoopNode* noop);
// Updates the times when the no-op stops being used; sets
// RvR.noop_time_propagation to 1 when a fact time changed, else 0.
void noop_remotion_time(NoopNode* noop);
// Withdraws the times that a removed support passed up the fact's no-ops.
void forward_noop_remotion_time(NoopNode* noop);
