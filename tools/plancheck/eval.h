// Evaluation over the checker's states: formulas, numeric expressions,
// effects and the derived-atom closure.
#pragma once

#include <string>
#include <vector>

#include "world.h"

// What a happening read while its conditions and effect values were
// evaluated: basic atoms, derived atoms and fluents.
struct Reads {
  std::vector<int> atoms;
  std::vector<int> derived;
  std::vector<int> fluents;
  std::vector<int> basis;  // what the derived atoms rest on (derived_basis)
};

struct EvalCtx {
  CheckState* s = nullptr;
  std::vector<Binding> env;
  double duration = 0;      // value of ?duration
  double total_time = 0;    // value of total-time
  Reads* reads = nullptr;   // where reads are recorded, when set
  std::string error;        // why the last expression had no value
};

// Relative slack of numeric comparisons: the planner computes in 32-bit
// floats, the checker in doubles.
constexpr double NUM_EPS = 1e-5;

// Truth of one node (its siblings are not read). Time wrappers are
// transparent. An expression without a value makes its comparison false.
bool eval_formula(const PlNode* n, EvalCtx& c);
// Value of a numeric expression; false (with c.error) when it has none.
bool eval_expr(const PlNode* n, EvalCtx& c, double* out);
// Value of a number-only expression of the problem file.
bool eval_constant(const PlNode* n, double* out);
// Comparison `cmp` (LESS_THAN .. GREATER_OR_EQUAL) of two values, with the
// slack above.
bool compare(int cmp, double a, double b);

// Text of a formula or expression with bound variables replaced.
std::string node_text(const PlNode* n, const std::vector<Binding>& env);
// Text of the first part of `n` that is false in c's state (the whole
// node when it cannot be narrowed down), with the reason an expression had
// no value when there is one.
std::string failing_part(const PlNode* n, EvalCtx& c);

// Conditions of one time point of a durative action: the members of `n`
// under the wrapper `wrapper` (AT_START, AT_END or OVER_ALL). Returns the
// first false member, or nullptr when all hold.
const PlNode* failing_timed_condition(const PlNode* n, int wrapper, EvalCtx& c);
// Records in c.reads every atom and fluent the conditions of one time point
// name, as the condition is written: also the atoms of the branches that
// the evaluation does not need (a disjunct after a true one, the antecedent
// and consequent of an implication, every binding of a quantifier). Two
// happenings interfere through such an atom as through one that is tested.
void record_timed_reads(const PlNode* n, int wrapper, EvalCtx& c);

// Object bound to a term: a variable of c's bindings or an object name;
// -1 for an unbound variable.
int resolve_term(const char* word, const EvalCtx& c);

enum Phase { PHASE_INSTANT, PHASE_START, PHASE_END };

struct NumEffect {
  int fluent;
  int op;  // ASSIGN .. SCALE_DOWN
  double value;
};

struct ContEffect {
  int fluent;
  double sign;  // +1 increase, -1 decrease
  const PlNode* rate;
  std::vector<Binding> env;
};

struct Effects {
  std::vector<int> adds, dels;
  std::vector<NumEffect> num;
  std::vector<ContEffect> cont;  // continuous effects, collected at the start
};

// Collects the effects of `n` that belong to phase `ph`, reading the state
// of c. In a durative action, effects under no wrapper happen at the start;
// continuous effects are collected with the start. False (with c.error)
// when an effect value has none.
bool collect_effects(const PlNode* n, EvalCtx& c, Phase ph, bool durative, Effects& out);

// Applies collected effects (deletes, then adds, then numeric effects in
// order); false with `error` set when a numeric effect changes a fluent
// without a value or divides by zero.
bool apply_effects(CheckState& s, const Effects& e, std::string& error);

// The basic atoms that the derived atoms `derived` rest on: every atom the
// bodies of the rules deriving them name, as written (also under a
// negation, in any disjunct, under every binding of a quantifier), and in
// turn those of the derived atoms named there. Sorted, without repeats.
std::vector<int> derived_basis(const std::vector<int>& derived);

// Computes the derived atoms of s to their fixpoint, stratum by stratum.
void derive(CheckState& s);
// Truth of a derived atom (the closure is computed when needed).
bool has_derived(CheckState& s, int atom);
