// Durations, costs, inertia and metric weights of the effect groups, the
// over-all / at-end condition lists of durative actions, and the split of
// durative actions whose two ends interfere into START and END parts.
#pragma once

#include <cstdint>

#include "grounding/connectivity.h"
#include "grounding/numeric.h"  // round_duration

// Shared scratch of the duration-variable walk.
extern int32_t* tmp_dur_rvals;

// Counts of groups and facts including split parts and link facts.
extern int gextended_ef_block;

// A cost within 1e-6 of +-0.1 becomes +0.1; others stay.
float snap_cost(float cost);

// Durations of groups from .. to - 1 and RvR.min_action_time.
void calc_duration_of_actions(int from, int to);
// Costs of groups from .. to - 1; fills the increase/decrease lists.
void calc_cost_of_actions(int from, int to);
void calc_cost_of_cond_actions();

// Marks inertial nodes in gis_inertial.
void set_inertial_vars();
// Inertia, folding, variable durations and costs, neutral-effect pruning.
void propagate_inertias();
void set_used_vars_in_duration_exp(int ef, int node);
// RvR.wcost, RvR.wtime and RvR.temporal_problem from the metric.
void set_cost_and_time_coeffs();

// The node of the right-hand side of the duration equality of the group's
// operator; a duration that is no equality ends the run.
const struct PlNode* duration_rhs_of(int ef);

// Moves the over-all and at-end fact conditions of group `ef` out of PC.
void add_durative_preconditions(int ef);

// Splits the durative groups whose two ends interfere.
void split_actions();
void split_ef_conn(int ef);
// Appends a group record; returns its index.
int insert_ef_in_efconn(const EfConn* record);
void create_new_split_precond(int start, int end);
