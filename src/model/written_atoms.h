// Interference between plain actions through the atoms their operators
// name as written, where the ground condition and effect lists leave them
// out.
//
// Grounding drops a condition it decides from the initial state (a fact
// that is never false, or never true), folds a disjunction or a quantifier
// instance that such a fact decides, keeps a derived condition as its
// derived fact alone (not the facts its rules read), drops the add of a
// fact that is never false and the delete of a fact that is never true.
// Two actions at one step still interfere when one adds or deletes an atom
// the other names in its precondition: directly, under a negation, in any
// disjunct or quantifier instance, or in the body of a rule of a derived
// atom it names, transitively. They also interfere when one deletes what
// the other adds.
//
// Only atoms that some action names without listing them take part, and
// only atoms of predicates that some operator changes: the pairs the lists
// show are the other mutex rules' business.
#pragma once

// Reads the atoms of every action from its parsed operator (nothing in a
// domain with durative actions, whose happenings are kept apart in time).
// Replaces what an earlier call built.
void build_written_atoms();

// Calls fn(a, b, ctx) for every pair of actions (a may equal b: two
// occurrences of one action) that interfere through such an atom; a pair
// may be named more than once.
void for_each_written_interference(void (*fn)(int a, int b, void* ctx), void* ctx);

// Whether actions a and b interfere through such an atom; false before
// build_written_atoms and for actions it did not read.
bool written_atoms_interfere(int a, int b);
