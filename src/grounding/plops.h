// Link between effect groups and the parsed operators (full copy) whose
// names their actions carry: the durative structure that the ground records
// lose (conditions over all and at end, effects at start) is read there.
#pragma once

#include <vector>

#include "grounding/connectivity.h"
#include "pddl/pddl.h"

// Time selectors of the count queries.
constexpr int WHEN_AT_START = 0;
constexpr int WHEN_AT_END = 1;
constexpr int WHEN_OVER_ALL = 2;

// A zero-filled record; exhausted memory ends the run.
SpecialFacts* new_SpecialFacts();

// The first parsed operator named `name` among the actions, else among the
// derived rules; null when there is none.
PlOperator* search_name_in_plops(const char* name);

// Links every effect group to its parsed operator: plop, split_mark (the
// operator's kind), start_part and end_part (-1), and a SpecialFacts record
// exactly for durative operators. A group whose action names no parsed
// operator ends the run with status 1.
void associate_PlOperator_with_EfConn();

// Conditions of group `ef`'s operator at a time: at start only its numeric
// comparisons; at end and over all the operator's counts plus the numeric
// comparisons with that time tag.
int get_num_of_preconds_of(int ef, int when);

// At start: the operator's at-start adds (positive) or deletes; at end: its
// other (numeric) effects.
int get_num_of_effects_of(int ef, int when, bool positive);

// Numeric comparisons of the group's template with the time tag of `when`.
int get_num_of_numeric_preconds_of(int ef, int when);

// The numeric preconditions of ground action `a` (BIN_COMP nodes chained by
// `next`): those of its template, or a goal action's comparisons.
const PlNode* numeric_preconds_of_action(const Action* a);

// A ground atom a happening reads or changes: a predicate and its
// arguments; an argument of -1 stands for any constant (a quantified
// variable).
struct SourceAtom {
  int32_t predicate;  // for a fluent: its function
  std::vector<int32_t> args;
  bool additive = false;  // a change of a fluent by increase or decrease
};

// What the happenings of an action read and change as its operator is
// written, at its start ([0]) and at its end ([1]): conditions (also the
// atoms under a negation, a disjunction or a quantifier), adds and deletes,
// and the fluents read (by comparisons, the duration at the start, and the
// values of numeric effects) and changed. Conditions over all are not
// listed; an effect of a plain action counts at its end. Facts that are
// never false are kept: a happening that adds one still interferes with
// another that reads it at the same instant.
struct SourceAtoms {
  std::vector<SourceAtom> reads[2];
  std::vector<SourceAtom> adds[2];
  std::vector<SourceAtom> dels[2];
  std::vector<SourceAtom> fluent_reads[2];
  std::vector<SourceAtom> fluent_changes[2];
};

// Fills `out` for the action of effect group `ef` (for a split part, the
// action it comes from); false, and `out` empty, for an action without a
// parsed operator (an artificial goal action).
bool source_atoms_of_ef(int ef, SourceAtoms* out);

// The atoms of group `ef` as source_atoms_of_ef gives them, computed once
// per group and kept (for as long as the group array stays where it is).
const SourceAtoms& kept_source_atoms(int ef);

// Whether happening i (0 start, 1 end) of the first action and happening j
// of the second may not share an instant: one deletes what the other reads
// or adds, one adds what the other reads, one changes a fluent the other
// reads, or both change one fluent, not both by increase or decrease.
bool source_happenings_interfere(const SourceAtoms& x, int i, const SourceAtoms& y, int j);
