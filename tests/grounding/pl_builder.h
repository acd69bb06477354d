// Builds parse trees from a compact s-expression text, in the shapes the
// front end hands to grounding (single-variable quantifiers, effects in
// normal form), so grounding can be tested without the PDDL readers.
//
//   (and X ...) (or X ...) (not X) (true) (false)
//   (all ?v TYPE X) (ex ?v TYPE X)    quantifier with its (variable, type) atom
//   (when C E)                        C then E as children
//   (timed 10 LIT)                    TIMED_FACT: the literal, then ATOM "10"
//   (= (F a) 3) (= (F a) (+ 1 2))     EQUAL(FN_HEAD, value)
//   (cmp > (F) 3)                     BIN_COMP(GREATER_THAN(FN_HEAD, NUM_EXP))
//   (@end X) (@over X)                X with the at-end / over-all tag
//   (P a ?x)                          ATOM
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pddl/pddl.h"

PlNode* pl(const std::string& text);

// Word lists (one per entry) as the type and constant pass leaves them.
FactList* word_lists(const std::vector<std::vector<std::string>>& lists);

// A parsed operator with (parameter, type) params.
PlOperator* pl_operator(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& params,
                        const std::string& pre, const std::string& eff);

// Resets every global of the grounding front stages (symbol tables, encoded
// records, numeric tables) and the reader globals they read.
void reset_grounding_state();
