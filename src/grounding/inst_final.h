// Ground atoms and ground actions: the fact address of an atom, the table of
// relevant facts with its hash, the three fact tables of the reachability
// fixpoint, and the fixpoint itself, which turns the easy and hard templates
// into the ground actions and ground derived rules.
#pragma once

#include <cstdint>

#include "grounding/records.h"
#include "base/bits.h"

constexpr int MAX_RELEVANT_FACTS = 15000;
constexpr int FACTS_HASH_SIZE = 10000;

// Entry of the relevant-fact hash.
struct FactHashEntry {
  int32_t predicate;
  uint64_t key;    // fact address + predicate
  int32_t index;   // index in grelevant_facts
  FactHashEntry* next;
};

// Relevant facts: fact i is grelevant_facts[i] (first size
// MAX_RELEVANT_FACTS; the table grows with the problem).
extern GrowTable<Fact> grelevant_facts;
extern int gnum_relevant_facts;
// The atom of fact f; the facts the splitting of durative actions adds
// behind the relevant ones have no atom and read as a zero Fact (predicate
// 0, arguments 0).
const Fact& relevant_fact_atom(int f);
extern FactHashEntry* facts_hash[FACTS_HASH_SIZE];

// Fact tables, one row per predicate, one bit per fact address:
// lpos possibly true, nlneg never false, luse already a relevant fact.
extern BitTable lpos;
extern BitTable nlneg;
extern BitTable luse;

// Scratch atoms (predicate and constant arguments).
extern int lp;
extern int largs[MAX_ARITY];
extern int lp1;
extern int largs1[MAX_ARITY];

// Results of the fixpoint.
extern Action* gactions;
extern int gnum_actions;
extern Action* gdpactions;
extern int gnum_dp_actions;
extern int gnum_pp_facts;         // relevant facts plus fluent initial facts
extern Action* susp_a_idx;        // head of gactions at the suspected switch
extern EasyTemplate* susp_t_idx;  // last suspected template at the switch

// Fact address: the arguments read as a number in base gnum_constants, the
// last argument least significant; 0 without arguments. The tables are sized
// so that no address of an existing predicate overflows 64 bits.
inline uint64_t fact_address_of(int predicate, const int32_t* args, int num_constants) {
  uint64_t a = 0;
  const uint64_t k = static_cast<uint64_t>(num_constants);
  for (int i = 0; i < garity[predicate]; i++) a = a * k + static_cast<uint64_t>(args[i]);
  return a;
}
uint64_t fact_adress();   // of lp / largs
uint64_t fact_adress1();  // of lp1 / largs1
// Address of an atom whose arguments are constants.
uint64_t fact_address(const Fact* f);

void init_facts_hash();
// A hash entry for the next relevant fact (index gnum_relevant_facts).
void insert_fact_in_hash(int predicate, uint64_t address);
// Index of the relevant fact, -1 when it has none; *entry gets the entry.
int retrieve_fact_index(int predicate, uint64_t address, FactHashEntry** entry);

// Appends the atom (predicate, first arity arguments) as the next relevant
// fact with its hash entry; returns its index.
int add_relevant_fact(int predicate, const int32_t* args, uint64_t address);
// Appends the pseudo fact of a disjunctive goal (no arguments, no hash
// entry); returns its index.
int add_goal_reached_fact();

// Row size arity * K^arity bits of a predicate; a size beyond 64 bits ends
// the run with a message naming the predicate.
uint64_t fact_table_row_size(int predicate);
void init_bit_hash_tables();
// Numbers the possibly-true deleted atoms of the actions made since the last
// convergence (and of every derived rule).
void collect_facts();

void make_name_inst_table_from_NormOperator(Action* a, NormOperator* op, EasyTemplate* t);
void make_name_inst_table_from_PseudoAction(Action* a, PseudoAction* p);

// The reachability fixpoint from the initial state and the timed literals.
void perform_reachability_analysis();
