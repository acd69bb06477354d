// What the mutex computation reads of the numeric model, the splitting of
// durative actions and the reachability records. The modules that build
// them own these names; mutex_links_weak.cc keeps a build without those
// modules linkable (no numeric model, no splitting, no reachability records).
#pragma once

#include <cstdint>

struct dg_inform;

// Sets bit `cvar` of `set` and the bits of every node computed from it.
void add_affects_list(int cvar, uint32_t* set);

// Enters the suspected actions into the facts' lists and models them.
void add_suspected_ef_conns_effects();

// Numeric-effect descriptors of one action.
void create_descnumeff_of_efconn(int ef);

// Drops true folded comparisons from the condition lists and disables the
// actions with a false one.
void clean_numeric_preconditions();

// Splits the durative actions whose ends interfere into START and END parts.
void split_actions();

// Best action of a fact's initial reachability record.
int init_ri_best_act(const dg_inform* ri);
