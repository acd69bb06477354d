// Split durative actions with suspected actions behind the split parts: the
// per-action bit sets follow every change of the number of effect groups,
// through the cut of the suspected tail and the second mutex phase; every
// reference to a suspected action follows it behind the parts, and a
// suspected action the goal needs is planned.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "grounding/connectivity.h"
#include "grounding/records.h"
#include "support/preprocessed.h"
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

// One switch-on action split in two (USE needs its at-start add over all,
// and it deletes that fact at its end), and GO with a single object, whose
// only instance go(x, x) is suspected and is the only way to the goal.
const char* kPowerDomain =
    "(define (domain pw) (:requirements :durative-actions :typing) (:types obj)"
    " (:predicates (on) (powered) (used) (visited ?o - obj) (at ?o - obj))"
    " (:durative-action power :parameters () :duration (= ?duration 2)"
    "  :condition (at start (not (powered)))"
    "  :effect (and (at start (on)) (at end (not (on))) (at end (powered))))"
    " (:durative-action use :parameters () :duration (= ?duration 1)"
    "  :condition (over all (on)) :effect (at end (used)))"
    " (:durative-action go :parameters (?a ?b - obj) :duration (= ?duration 1)"
    "  :condition (at start (at ?a))"
    "  :effect (and (at start (not (at ?a))) (at end (at ?b)) (at end (visited ?b)))))";
const char* kPowerProblem =
    "(define (problem pw1) (:domain pw) (:objects x - obj) (:init (at x))"
    " (:goal (and (powered) (visited x))))";

TEST(SplitWithSuspected, NeededSuspectedActionBehindSplitPartsIsPlanned) {
  const std::vector<std::vector<std::string>> modes = {{"-speed"}, {"-speed", "-onlybestfirst"}};
  for (const auto& mode : modes) {
    for (const char* seed : {"1", "2"}) {
      SCOPED_TRACE(mode.back() + " seed " + seed);
      TempDir dir;
      dir.write("domain.pddl", kPowerDomain);
      dir.write("problem.pddl", kPowerProblem);
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", seed, "-cputime", "5"};
      args.insert(args.end(), mode.begin(), mode.end());
      TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << r.err;
      ASSERT_TRUE(file_exists(dir.path + "/plan_problem.pddl.SOL")) << r.out;
      expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
    }
  }
}

// Preprocesses domain.pddl and problem.pddl in `dir` as the planner does
// and prints, one per line, every reference to an action that names
// another action than the one it belongs to: an operator's action list
// entry whose action is not of that operator (or a split part), an
// effect's group that is not in its operator's list, a fact list entry
// whose action does not have the fact in the matching list.
std::string wrong_action_references(const TempDir& dir) {
  TavRun r = run_preprocessing(dir.path, "domain.pddl", "problem.pddl", {}, [&] {
    printf("\n<report>");
    for (int j = 0; j < gnum_op_conn; j++) {
      const OpConn& o = gop_conn[j];
      for (int k = 0; k < o.num_E; k++) {
        const EfConn& e = gef_conn[o.E[k]];
        if (e.op != j || e.split_mark == SPLIT_MARK_START || e.split_mark == SPLIT_MARK_END)
          printf("op %d names action %d of op %d\n", j, o.E[k], e.op);
      }
      const Action* a = o.action;
      for (int k = 0; a != nullptr && k < a->num_effects; k++)
        if (!list_contains(o.E, o.num_E, a->effects[k].ef_conn))
          printf("op %d effect %d in action %d\n", j, k, a->effects[k].ef_conn);
    }
    auto in = [](const int32_t* list, int n, int f) { return list != nullptr && list_contains(list, n, f); };
    for (int f = 0; f < gnum_ft_conn; f++) {
      const FtConn& ft = gft_conn[f];
      for (int i = 0; i < ft.num_PC; i++) {
        const EfConn& e = gef_conn[ft.PC[i]];
        const SpecialFacts* sf = e.sf;
        if (!in(e.PC, e.num_PC, f) && !(sf && (in(sf->PC_overall, sf->num_PC_overall, f) ||
                                               in(sf->PC_end, sf->num_PC_end, f))))
          printf("fact %d: user %d\n", f, ft.PC[i]);
      }
      for (int i = 0; i < ft.num_A; i++) {
        const EfConn& e = gef_conn[ft.A[i]];
        if (!in(e.A, e.num_A, f) && !(e.sf && in(e.sf->A_start, e.sf->num_A_start, f)))
          printf("fact %d: adder %d\n", f, ft.A[i]);
      }
      for (int i = 0; i < ft.num_D; i++) {
        const EfConn& e = gef_conn[ft.D[i]];
        if (!in(e.D, e.num_D, f) && !(e.sf && in(e.sf->D_start, e.sf->num_D_start, f)))
          printf("fact %d: deleter %d\n", f, ft.D[i]);
      }
    }
  });
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  size_t at = r.out.find("<report>");
  return at == std::string::npos ? r.out : r.out.substr(at + 8);
}

TEST(SplitWithSuspected, ActionReferencesFollowTheSuspectedActions) {
  // Suspected actions needed (second mutex phase) or cut; split parts
  // before them, one word of groups or more.
  struct Case {
    const char* domain;
    std::string problem;
  } cases[] = {
      {kPowerDomain, kPowerProblem},
      {kDomain, problem(10, "(and (done) (moved l0 l0))")},
      {kDomain, problem(22, "(and (done) (moved l0 l0))")},
      {kDomain, problem(22, "(and (done) (at l3))")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    TempDir dir;
    dir.write("domain.pddl", c.domain);
    dir.write("problem.pddl", c.problem);
    EXPECT_EQ(wrong_action_references(dir), "");
  }
}

}  // namespace
