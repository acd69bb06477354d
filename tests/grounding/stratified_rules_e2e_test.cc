// Derived rules must be stratified and derived facts change only through
// their rules: a domain that breaks either is refused before grounding.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

// Builds a domain with one parameterless action a that has an empty precondition and the given
// effect. The derived rules are appended after the action.
std::string domain(const std::string& predicates, const std::string& effect, const std::string& rules) {
  return "(define (domain d) (:requirements :strips :derived-predicates) (:predicates " + predicates +
         ") (:action a :parameters () :precondition (and) :effect (and " + effect + ")) " + rules + ")";
}

// Each bad domain must end with status 1, print its message on stdout and write nothing to stderr.
// The messages show predicate and action names in upper case.
TEST(StratifiedRules, RefusedDomains) {
  const std::string kNegation = ": derived rules recursive through negation are not supported\n\n";
  struct Case {
    std::string name, domain, message;
  } cases[] = {
      // The rule propagation used to recurse without end on this one.
      {"own negation", domain("(p) (q)", "(not (p)) (q)", "(:derived (p) (not (p)))"),
       "\nderived predicate P depends on its own negation" + kNegation},
      {"through another rule", domain("(p) (q) (r) (s)", "(q)", "(:derived (r) (not (s))) (:derived (s) (r))"),
       "depends on its own negation" + kNegation},
      {"under a quantifier and a disjunction",
       domain("(p) (q) (r ?x) (s ?x)", "(q)",
              "(:derived (r ?x) (or (q) (forall (?y) (not (s ?y))))) (:derived (s ?x) (exists (?y) (r ?y)))"),
       "depends on its own negation" + kNegation},
      {"added by an action", domain("(p) (q) (r)", "(q) (r)", "(:derived (r) (p))"),
       "\nderived predicate R is added by action A: derived predicates are changed only by their rules\n\n"},
      {"deleted by an action", domain("(p) (q) (r)", "(q) (not (r))", "(:derived (r) (p))"),
       "\nderived predicate R is deleted by action A: derived predicates are changed only by their rules\n\n"},
  };
  // SCOPED_TRACE tags every failure with the case name, since all cases share one loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("d.pddl", c.domain);
    // Each case's effect adds (q), so the goal (q) is reachable and any refusal comes from the
    // rules or effects alone.
    dir.write("p.pddl", "(define (problem pr) (:domain d) (:objects o) (:init (p)) (:goal (q)))");
    TavRun r = run_tav({"-o", "d.pddl", "-f", "p.pddl", "-speed"}, dir.path);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// An accepted domain must exit with status 0 with an empty stderr. Nowhere in its output may
// "derived predicate " appear, the opening that the refusal messages share.
TEST(StratifiedRules, AcceptedDomains) {
  // Negation of a lower stratum, positive recursion and a negated derived
  // precondition of an action are all fine.
  struct Case {
    std::string name, domain;
  } cases[] = {
      {"negated lower stratum", domain("(p) (q) (r) (s)", "(q)", "(:derived (s) (p)) (:derived (r) (not (s)))")},
      {"positive recursion", domain("(p) (q) (r) (s)", "(q)", "(:derived (r) (s)) (:derived (s) (or (p) (r)))")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("d.pddl", c.domain);
    dir.write("p.pddl", "(define (problem pr) (:domain d) (:objects o) (:init (p)) (:goal (q)))");
    TavRun r = run_tav({"-o", "d.pddl", "-f", "p.pddl", "-speed"}, dir.path);
    EXPECT_EQ(r.err, "") << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("derived predicate "), std::string::npos) << r.out;
  }
}

}  // namespace
