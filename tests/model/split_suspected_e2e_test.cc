// Split durative actions with suspected actions behind the split parts: the
// per-action bit sets follow every change of the number of effect groups,
// through the cut of the suspected tail and the second mutex phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// `work` is split (its at-start add is deleted at its end and `check` needs
// it); `move ?a ?b` implies ?a != ?b, so move(x, x) is suspected.
const char* kDomain =
    "(define (domain sp) (:requirements :durative-actions :fluents :typing) (:types loc)"
    " (:predicates (at ?l - loc) (busy) (free) (done) (moved ?a ?b - loc)) (:functions (fuel))"
    " (:durative-action move :parameters (?a ?b - loc) :duration (= ?duration 1)"
    "  :condition (and (at start (at ?a)))"
    "  :effect (and (at start (not (at ?a))) (at end (at ?b)) (at end (moved ?a ?b))"
    "   (at start (decrease (fuel) 1))))"
    " (:durative-action work :parameters (?a - loc) :duration (= ?duration 2)"
    "  :condition (and (at start (at ?a)) (at start (free)))"
    "  :effect (and (at start (busy)) (at end (not (busy))) (at start (not (free))) (at end (free))))"
    " (:durative-action check :parameters () :duration (= ?duration 1)"
    "  :condition (at start (busy)) :effect (at end (done))))";

std::string problem(int locations, const std::string& goal) {
  std::string objects;
  for (int i = 0; i < locations; i++) objects += " l" + std::to_string(i);
  return "(define (problem p) (:domain sp) (:objects" + objects +
         " - loc) (:init (at l0) (free) (= (fuel) 100)) (:goal " + goal + "))";
}

TEST(SplitWithSuspected, PerActionSetsFollowTheGroupCount) {
  // 10, 20 and 22 locations put the end of the split parts and of the
  // suspected tail on either side of a 32-group word boundary. A goal that
  // only move(l0, l0) reaches runs the second mutex phase, which marks the
  // suspected actions numeric.
  struct Case {
    int locations;
    std::string goal;
  } cases[] = {
      {10, "(and (done) (at l3))"},
      {20, "(and (done) (at l3))"},
      {22, "(and (done) (at l3))"},
      {10, "(and (done) (moved l0 l0))"},
      {22, "(and (done) (moved l0 l0))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.locations) + " " + c.goal);
    TempDir dir;
    dir.write("d.pddl", kDomain);
    dir.write("p.pddl", problem(c.locations, c.goal));
    TavRun r = run_tav({"-o", "d.pddl", "-f", "p.pddl", "-speed", "-info_search", "1", "-nobestfirst", "-restarts", "0"},
                       dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("(" + std::to_string(c.locations) + " actions have been splitted)"), std::string::npos)
        << r.out;
  }
}

}  // namespace
