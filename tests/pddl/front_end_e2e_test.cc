// The front end seen from the command line: the refusals of the
// propositional copy, the type tables and the ADL check, and the dumps at
// -info 100 to 102.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

const char* const kProblem =
    "(define (problem p) (:domain d) (:objects o1 o2 - t) (:init (p) (not (q)))"
    " (:goal (and (p) (> (g) 1))))\n";

TavRun run_front(const TempDir& dir, const std::string& domain_sections,
                 std::vector<std::string> extra = {}, const char* problem = kProblem) {
  std::string domain = dir.write("domain.pddl", "(define (domain d)\n" + domain_sections + ")\n");
  std::string prob = dir.write("problem.pddl", problem);
  std::vector<std::string> args = {"-o", domain, "-f", prob, "-speed"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_tav(args, dir.path);
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const char* const kPreds = "(:types t) (:predicates (p) (q) (u ?x)) (:functions (f ?x) (g))\n";
const char* const kAdl = "\nTAV: this is an ADL problem!\n     can't be handled by this version.\n\n";

TEST(FrontEndEndToEnd, DomainRefusals) {
  const struct {
    const char* sections;
    const char* out_tail;
    const char* err;
  } cases[] = {
      {"(:action a :effect (when (p) (q)))", " ... done.\n",
       "\n\nConditional effects not supported by this exp version.\n\n"},
      {"(:action a :effect (and))", "\n\nNull PLNODE!!!\n\n", ""},
      {"(:action a :parameters (?x ?y) :effect (and (p) (= ?x ?y)))",
       "\nequality in effect! check input files\n\n", ""},
      {"(:action a :effect (and (p) (forall (?x - t) (and (increase (f ?x) 1)))))",
       "\nop A has illegal effects", ""},
      {"(:action a :precondition (exists () (p)) :effect (p))",
       "\n\nquantifier without argument !! check input files.\n\n", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TavRun r = run_front(dir, std::string(kPreds) + c.sections);
    EXPECT_EQ(r.status, 1) << c.sections;
    std::string tail = c.out_tail;
    if (tail == "\nop A has illegal effects") tail += kAdl;
    EXPECT_TRUE(ends_with(r.out, tail)) << c.sections << "\n---\n" << r.out;
    EXPECT_EQ(r.err, c.err) << c.sections;
  }
}

TEST(FrontEndEndToEnd, TooManyTypes) {
  std::string types = "(:types";
  for (int i = 0; i < 51; i++) types += " t" + std::to_string(i);
  TempDir dir;
  TavRun r = run_front(dir, types + ")");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.out, "Size of the array for the types exceeded.\n"
                               "   TAV should be recompiled with a higher value for the parameter "
                               "MAX_TYPES.\n   If the source code is not available, please contact "
                               "the authors of TAV.\n"))
      << r.out;
}

TEST(FrontEndEndToEnd, AcceptedDomainsRunOn) {
  // Quantifiers, either-types, numeric and timed parts all pass the check.
  TempDir dir;
  TavRun r = run_front(dir, std::string(kPreds) +
                                "(:action a :parameters (?x - (either t object))"
                                " :precondition (and (forall (?y - t) (u ?y)) (> (f ?x) 1))"
                                " :effect (and (not (p)) (increase (g) 1) (forall (?y) (u ?y))))"
                                "(:durative-action b :parameters (?x - t) :duration (= ?duration 2)"
                                " :condition (and (at start (p)) (over all (u ?x)))"
                                " :effect (and (at end (q)) (at start (increase (g) 1))))");
  EXPECT_EQ(r.out.find("ADL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\nModality: Fast Planner\n\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("not supported"), std::string::npos) << r.err;
}

// WATCH needs (p) over all, and DROP deletes (p) at its end: DROP may not end
// while WATCH runs. However the condition is written (alone, in an "and" of
// its own, or left alone once a static condition beside it is dropped), it
// holds over all, and the plans written are valid.
TEST(FrontEndEndToEnd, OverAllConditionWrittenAloneHoldsThroughout) {
  for (const char* condition : {"(over all (p))", "(and (over all (p)))", "(and (at start (ok)) (over all (p)))"}) {
    for (const char* seed : {"1", "2"}) {
      TempDir dir;
      dir.write("domain.pddl", std::string(R"((define (domain ov)
  (:requirements :durative-actions)
  (:predicates (p) (ok) (done) (gone))
  (:durative-action watch :parameters () :duration (= ?duration 3)
    :condition )") + condition + R"( :effect (at end (done)))
  (:durative-action drop :parameters () :duration (= ?duration 1)
    :condition (at start (p)) :effect (and (at end (not (p))) (at end (gone)))))
)");
      dir.write("problem.pddl", "(define (problem o1) (:domain ov) (:init (p) (ok)) (:goal (and (done) (gone))))");
      const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", seed, "-cputime", "5"},
                               dir.path);
      EXPECT_EQ(r.status, 0) << condition << " seed " << seed << "\n" << r.out << r.err;
      if (!file_exists(dir.path + "/plan_problem.pddl.SOL")) {
        ADD_FAILURE() << condition << " seed " << seed << ": no plan written\n" << r.out;
        continue;
      }
      expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
    }
  }
}

TEST(FrontEndEndToEnd, NumericGoalsUnderNot) {
  // A negated comparison that is a conjunct of the goal is required as its
  // opposite; one under a negated conjunction stays in the goal formula.
  TempDir dir;
  TavRun r = run_front(dir, std::string(kPreds) + "(:action a :effect (p))", {"-info", "102"},
                       "(define (problem p) (:domain d) (:init (p))"
                       " (:goal (and (p) (not (> (g) 3)) (not (and (q) (<= (g) 1))))))");
  EXPECT_EQ(r.out.find("this is an ADL problem"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\ngoal formula:\nA(  (P)\nAND NOT(A(  (Q)\n        AND BIN_COMP(<= (FN_HEAD ( G)\n"),
            std::string::npos)
      << r.out;

  // A negated equality holds where the value is below or above: planned.
  r = run_front(dir, std::string(kPreds) + "(:action a :effect (and (p) (increase (g) 1)))",
                {"-seed", "1", "-cputime", "5"},
                "(define (problem p) (:domain d) (:init (q) (= (g) 3)) (:goal (and (p) (not (= (g) 3)))))");
  EXPECT_EQ(r.status, 0) << r.out;
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
}

TEST(FrontEndEndToEnd, NumericConditionInADerivedRule) {
  TempDir dir;
  TavRun r = run_front(dir, std::string(kPreds) + "(:derived (q) (and (p) (> (g) 1)))"
                                                  "(:action a :effect (p))");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.out, " ... done.\n\nNumeric conditions in derived predicates not "
                               "handled yet.\n"))
      << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(FrontEndEndToEnd, ProblemWithoutInitialStateOrGoal) {
  // The dump shows what was read; the missing goal becomes true afterwards.
  TempDir dir;
  TavRun r = run_front(dir, std::string(kPreds) + "(:action a :effect (p))", {"-info", "101"},
                       "(define (problem p) (:domain d))");
  EXPECT_NE(r.out.find("\n\ninitial state:\nnone\n\n\ngoal state:\nnone\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("ADL"), std::string::npos) << r.out;
}

}  // namespace
