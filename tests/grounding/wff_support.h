// Small world for the grounding tests: symbol tables, inertia flags and
// initial facts set up in code, and formulas written as s-expressions.
//   (and X ...) (or X ...) (not X) (forall ?k TYPE X) (exists ?k TYPE X)
//   true false (= a b) (PRED arg ...)
// An argument ?k is the variable code ~k, any other word a constant name.
// Children stand in the order written. An atom may carry a time marker
// after an '@': (P A)@-2.
#pragma once

#include <string>
#include <vector>

#include "grounding/records.h"

// Empties the tables, the settings and the grounding globals.
void reset_world();
// A type with the given member constants (created as needed).
int world_type(const char* name, const std::vector<const char*>& members);
// A predicate with argument types; `added`/`deleted` set its inertia flags.
int world_pred(const char* name, const std::vector<const char*>& types, bool added = true,
               bool deleted = true);
// Initial facts, given as atoms: "(P A B)". Call after all predicates exist.
void world_initial(const std::vector<const char*>& atoms);

WffNode* wff(const std::string& text);
std::string wff_text(const WffNode* w);
// Runs the goal's normalisation steps (without the DNF) on a formula.
std::string normalized(const std::string& text);

// An operator with parameters of the given types, a precondition and one
// effect per entry of `effects`, each a list of literals "(P ?0)" or
// "(not (P ?0))" kept in the order given.
Operator* world_operator(const char* name, const std::vector<const char*>& param_types,
                         const std::string& precondition,
                         const std::vector<std::vector<std::string>>& effects);
std::string fact_text(const Fact& f);
std::string facts_text(const Fact* a, int n);
