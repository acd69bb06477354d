// Interference between actions through the atoms their operators name as
// written, where the ground condition and effect lists leave them out.
//
// Grounding drops a condition it decides from the initial state (a fact
// that is never false, or never true), folds a disjunction or a quantifier
// instance that such a fact decides, keeps a derived condition as its
// derived fact alone (not the facts its rules read), drops the add of a
// fact that is never false and the delete of a fact that is never true.
// Two happenings at one time still interfere when one adds or deletes an
// atom the other's condition at that time names: directly, under a
// negation, in any disjunct or quantifier instance, or in the body of a rule
// of a derived atom it names, transitively. They also interfere when one
// deletes what the other adds.
//
// A happening is the start or the end of an action: a durative action reads
// its at-start conditions and makes its at-start effects at its start, and
// its at-end conditions and effects at its end (conditions over all are
// read by no happening); a plain action reads its precondition at its start
// and makes its effects at its end, which is the same instant.
//
// With durative actions a happening reads only the atoms its condition
// needs as conjuncts (directly, under a negation or in a universal
// instance): two actions whose happenings interfere are ordered, and an
// ordering for an atom of a disjunct, an existential instance or a derived
// basis would hold actions back for a condition that does not need it. The
// plan writer keeps apart happenings that meet and name the same atom in any
// way; the orderings of derived conditions follow the facts they rest on.
//
// A value (a ground function term) takes part as an atom does: a condition
// or the value of an effect that names it reads it, an increase or a
// decrease adds it, any other change adds and deletes it. So a change meets
// every read of the value at that time and every other change of it but an
// increase or decrease against an increase or decrease, which commute.
//
// Only atoms that some action names without listing them at that time take
// part, and only atoms of predicates (values of functions) that some
// operator changes: the pairs the lists show are the other mutex rules'
// business; once an atom takes part, every role of it in every action does.
#pragma once

// Happening pairs of two actions a and b, as bits of the value
// written_happenings_interfere returns.
constexpr int kHappeningsStartStart = 1;  // a's start and b's start
constexpr int kHappeningsStartEnd = 2;    // a's start and b's end
constexpr int kHappeningsEndStart = 4;    // a's end and b's start
constexpr int kHappeningsEndEnd = 8;      // a's end and b's end

// Reads the atoms of every action (also of the start and end parts of split
// actions) from its parsed operator. Replaces what an earlier call built.
void build_written_atoms();

// Calls fn(a, b, ctx) for every pair of actions (a may equal b: two
// occurrences of one action) of which some happenings interfere through
// such an atom; a pair may be named more than once.
void for_each_written_interference(void (*fn)(int a, int b, void* ctx), void* ctx);

// The happening pairs of actions a and b that interfere through such an
// atom (kHappenings... bits); 0 before build_written_atoms and for actions
// it did not read.
int written_happenings_interfere(int a, int b);

// Whether some happenings of actions a and b interfere through such an atom.
bool written_atoms_interfere(int a, int b);
