// Goals that only the reachability fixpoint finds unreachable (the mutex
// does not look at numeric conditions) end the run with the no-solution plan
// file and status 0; a reachable numeric goal, an equality among them, goes
// on to the search.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/run_tav.h"

namespace {

std::string domain(const std::string& effect, const std::string& condition) {
  return "(define (domain num) (:requirements :fluents) (:predicates (done)) (:functions (x))"
         " (:action change :parameters () :precondition (and) :effect " + effect + ")"
         " (:action finish :parameters () :precondition " + condition + " :effect (done)))";
}

const char* kProblem = "(define (problem p) (:domain num) (:init (= (x) 0)) (:goal (done)))";
const char* kUnreachable = "\nGoals of the planning problem can not be reached.\n";

TEST(FixpointEndToEnd, NumericGoalsDecidedByTheFixpoint) {
  struct Case {
    std::string effect, condition;
    bool reachable;
  } cases[] = {
      {"(decrease (x) 1)", "(> (x) 5)", false},
      // x grows, but (* x -1) only falls: the passes kept alive by the
      // growing bound alone are capped.
      {"(increase (x) 1)", "(> (* (x) -1) 5)", false},
      {"(increase (x) 2)", "(= (x) 6)", true},
      {"(increase (x) 2)", "(>= (x) 6)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    TempDir dir;
    dir.write("domain.pddl", domain(c.effect, c.condition));
    dir.write("problem.pddl", kProblem);
    auto t0 = std::chrono::steady_clock::now();
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "1", "-nobestfirst", "-restarts", "0"}, dir.path);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_EQ(r.out.find("NOT HANDLED YET"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ERROR in file"), std::string::npos) << r.out;
    if (c.reachable) {
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl_1.SOL"));
    } else {
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.out.find("\n Unreacheble Goal "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(kUnreachable), std::string::npos) << r.out;
      std::string plan = read_file(dir.path + "/plan_problem.pddl_1.SOL");
      EXPECT_NE(plan.find("\nno solution"), std::string::npos) << plan;
    }
  }
}

// Conditions where a rise of x brings the left side down: x as a divisor
// (from 0, where the quotient is undefined, and from 1), subtracted, or
// beside a negative constant. Each is reachable, and the search finds a
// valid plan.
TEST(FixpointEndToEnd, ConditionsThatFallAsTheirVariableRises) {
  struct Case {
    std::string condition, initial;
  } cases[] = {
      {"(< (/ 10 (x)) 4)", "0"},
      {"(< (/ 10 (x)) 4)", "1"},
      {"(< (/ 10 (x)) 4)", "2"},
      {"(< (- 0 (x)) -5)", "0"},
      {"(< (* (x) -1) -3)", "0"},
      {"(> (/ -6 (x)) -2)", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition + " from " + c.initial);
    TempDir dir;
    dir.write("domain.pddl", domain("(increase (x) 1)", c.condition));
    dir.write("problem.pddl",
              "(define (problem p) (:domain num) (:init (= (x) " + c.initial + ")) (:goal (done)))");
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "10"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR in file"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(kUnreachable), std::string::npos) << r.out;
    expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
  }
}

}  // namespace

namespace {

// A condition that only a derived rule makes true: the fixpoint reaches it
// through the rule once both of the rule's facts are reached.
TEST(FixpointEndToEnd, DerivedConditionReachedThroughItsRule) {
  TempDir dir;
  dir.write("domain.pddl",
            "(define (domain dp) (:requirements :derived-predicates)"
            " (:predicates (p) (q) (d) (g) (other))"
            " (:derived (d) (and (p) (q)))"
            " (:action mp :parameters () :precondition (and) :effect (p))"
            " (:action mq :parameters () :precondition (p) :effect (q))"
            " (:action fin :parameters () :precondition (d) :effect (g)))");
  dir.write("problem.pddl", "(define (problem pd) (:domain dp) (:objects o) (:init (other)) (:goal (g)))");
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "1", "-nobestfirst", "-restarts", "0"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("Unreacheble"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// Conditions that only repeated applications reach, through assignments
// that read their own variable, amounts read from other variables, amounts
// below the step the passes count, amounts of either sign, and sides that
// must move both ways: the fixpoint takes them as reachable (the plans are
// checked), where bounds that hold whatever the actions repeat do not rule
// them out; the others stay unreachable.
TEST(FixpointEndToEnd, ConditionsReachedByRepeatedEffects) {
  struct Case {
    const char* name;
    std::string actions;  // besides FINISH, which needs `condition` and adds DONE
    std::string init, condition;
    const char* plan;  // a valid plan, or nullptr: no plan exists
  } cases[] = {
      {"assignment adding to its own variable", "(:action step :parameters () :precondition (and) "
       ":effect (assign (x) (+ (x) 1)))", "(= (x) 0) (= (y) 0)", "(>= (x) 5)",
       "(step)\n(step)\n(step)\n(step)\n(step)\n(finish)\n"},
      {"assignment doubling its own variable", "(:action dbl :parameters () :precondition (and) "
       ":effect (assign (x) (* (x) 2)))", "(= (x) 1) (= (y) 0)", "(>= (x) 16)",
       "(dbl)\n(dbl)\n(dbl)\n(dbl)\n(finish)\n"},
      {"assignment halving a negative value", "(:action halve :parameters () :precondition (and) "
       ":effect (assign (x) (/ (x) 2)))", "(= (x) -64) (= (y) 0)", "(>= (x) -2)",
       "(halve)\n(halve)\n(halve)\n(halve)\n(halve)\n(finish)\n"},
      {"assignment of a variable another action raises",
       "(:action grow :parameters () :precondition (and) :effect (increase (y) 1)) "
       "(:action copy :parameters () :precondition (and) :effect (assign (x) (y)))",
       "(= (x) 0) (= (y) 0)", "(>= (x) 3)", "(grow)\n(grow)\n(grow)\n(copy)\n(finish)\n"},
      {"increase by a variable another action raises",
       "(:action faster :parameters () :precondition (and) :effect (increase (y) 1)) "
       "(:action advance :parameters () :precondition (and) :effect (increase (x) (y)))",
       "(= (x) 0) (= (y) 0)", "(>= (x) 4)", "(faster)\n(faster)\n(advance)\n(advance)\n(finish)\n"},
      {"increases below the passes' step", "(:action inc :parameters () :precondition (and) "
       ":effect (increase (x) 0.004))", "(= (x) 0) (= (y) 0)", "(>= (x) 0.02)",
       "(inc)\n(inc)\n(inc)\n(inc)\n(inc)\n(finish)\n"},
      {"decrease by a negative amount, increase by a negative amount",
       "(:action lift :parameters () :precondition (and) :effect (decrease (x) -2)) "
       "(:action drop :parameters () :precondition (and) :effect (increase (y) -1.5))",
       "(= (x) 0) (= (y) 0)", "(and (>= (x) 3) (<= (y) -2))", "(lift)\n(lift)\n(drop)\n(drop)\n(finish)\n"},
      {"equality whose right side must rise and fall",
       "(:action up :parameters () :precondition (and) :effect (increase (y) 2)) "
       "(:action down :parameters () :precondition (and) :effect (decrease (y) 1))",
       "(= (x) 3) (= (y) 0)", "(= (x) (y))", "(up)\n(up)\n(down)\n(finish)\n"},
      {"assignment of a constant below the bound",
       "(:action fill :parameters () :precondition (and) :effect (assign (x) (y))) "
       "(:action drain :parameters () :precondition (and) :effect (decrease (x) 1))",
       "(= (x) 0) (= (y) 3)", "(>= (x) 4)", nullptr},
      {"assignment that only raises its own variable",
       "(:action up :parameters () :precondition (and) :effect (assign (x) (+ (x) 1)))", "(= (x) 0) (= (y) 0)",
       "(< (x) -1)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("domain.pddl", "(define (domain rep) (:requirements :strips :numeric-fluents) (:functions (x) (y))"
                             " (:predicates (done)) " +
                                 c.actions + " (:action finish :parameters () :precondition " + c.condition +
                                 " :effect (done)))");
    dir.write("problem.pddl", "(define (problem r) (:domain rep) (:init " + c.init + ") (:goal (done)))");
    if (c.plan != nullptr) {
      dir.write("plan.txt", c.plan);
      TavRun check = check_plan(dir.path, "plan.txt");
      ASSERT_EQ(check.status, 0) << check.out << check.err;
    }
    TavRun r =
        run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "1", "-nobestfirst", "-restarts", "0"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    const std::string plan = dir.path + "/plan_problem.pddl_1.SOL";
    if (c.plan == nullptr) {
      EXPECT_NE(r.out.find(kUnreachable), std::string::npos) << r.out;
      EXPECT_NE(read_file(plan).find("\nno solution"), std::string::npos);
      continue;
    }
    EXPECT_EQ(r.out.find("Unreacheble"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(kUnreachable), std::string::npos) << r.out;
  }
}

}  // namespace
