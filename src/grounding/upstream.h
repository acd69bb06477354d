// What the relevant-fact step reads of the earlier grounding stages: the
// ground actions and rules of the reachability fixpoint with its fact tables, the
// relevant-fact table and its hash. The modules
// that build them own these names; upstream_weak.cc keeps a build without
// those modules linkable.
#pragma once

#include <cstdint>

#include "grounding/inst_pre.h"    // ginitial, gnum_initial, ggoal, gpredicate_to_type
#include "grounding/normalize.h"   // cleanup_wff
#include "grounding/records.h"
#include "model/bits.h"

constexpr int MAX_RELEVANT_FACTS = 15000;
constexpr int FACTS_HASH_SIZE = 10000;

// One relevant fact in the hash: key = fact address + predicate.
struct FactHashEntry {
  int32_t predicate;
  uint64_t key;
  int32_t index;
  FactHashEntry* next;
};

extern Fact grelevant_facts[MAX_RELEVANT_FACTS];
extern int gnum_relevant_facts;
extern FactHashEntry* facts_hash[FACTS_HASH_SIZE];

// Fact tables, one row per predicate, one bit per fact address: possibly
// true, never false, already a relevant fact.
extern BitTable lpos;
extern BitTable nlneg;
extern BitTable luse;

// Ground actions and ground derived rules.
extern Action* gactions;
extern int gnum_actions;
extern Action* gdpactions;
extern int gnum_dp_actions;

// Fact address of a ground atom: its arguments read as a number in base
// gnum_constants, last argument least significant (0 without arguments).
uint64_t fact_address(const Fact* f);

// Index of the relevant fact with this predicate and address, or -1; the
// entry is stored through `entry` when it is given.
int retrieve_fact_index(int predicate, uint64_t address, FactHashEntry** entry);

