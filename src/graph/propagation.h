// Needs and truths along the no-ops of the action graph.
//
// A fact needed at a level must be supported there: its need travels down
// through the no-ops of the levels below until an action that adds the fact
// (which becomes needed itself) or a level where the fact cannot hold. A
// fact true at a level stays true above it while the no-ops carry it: its
// truth travels up until an action deletes it or breaks its no-op. The
// operations below move needs and truths and withdraw them again, keeping
// at every level: prec_vect = {w_is_goal > 0}, fact_vect = {w_is_true > 0},
// true_crit_vect = needed with exactly one support, false_crit_vect = needed
// and false, noop_prec_act_vect = no-ops carrying a need, noop_act_vect =
// no-ops in use.
//
// Actions that may have lost their purpose are queued for removal; the plan
// change entry (plan_change.h) empties the queue after every change.
#pragma once

#include "graph/action_subgraph.h"

// Removal queues: the active one collects during a change; with
// RvR.remove_act_next_step the next-step queue collects instead and is handed
// over at the start of the next change. An action stands at most once in a
// queue; a visited entry is cleared to null.
extern ActionNode* remove_act_chain[MAX_PLAN_LENGTH];
extern int ind_remove_act_chain;
extern ActionNode* remove_act_chain_next_step[MAX_PLAN_LENGTH];
extern int ind_remove_act_chain_next_step;

// Empties both queues (all entries null, counts 0).
void clear_remove_act_chains();

// Carries one need of the node's fact from its level downward.
void backward_precond_propagation(FactNode* node);
// Marks a plan action as needed again (its preconditions keep the needs its
// insertion entered).
void insert_prec_act(ActionNode* act);
// Withdraws one need of the node's fact from the levels below its level.
// With check 0 the action of the level just below is not examined.
void backward_precond_remotion(FactNode* node, int check);
// Lowers a needed action's need and queues it for removal.
void remove_prec_act(ActionNode* act);

// Carries the truth of `fact`, true at `level`, upward.
void forward_noop_propagation(int fact, int level);
// Withdraws the truth carried upward by the no-op of `fact` at `level`.
void forward_noop_remotion(int fact, int level);

// The action of the slot's level breaks the no-op of `fact`.
void remove_noop(ActionNode* act, int fact);
// The action of the slot's level releases the need carried by the no-op of
// `fact`.
void remove_backward_noop_chain(ActionNode* act, int fact);
// Pushes `fact` onto the action's noop_add_not_in (resp. noop_prec_not_in)
// chain.
void noop_add_not_in_add(ActionNode* act, int fact);
void noop_prec_not_in_add(ActionNode* act, int fact);

// True when action `a` adds `fact` at end, or at start without deleting it
// at end.
bool action_adds_fact(int a, int fact);
