// The problem grammar: the records and trees it builds for objects, initial
// state, goal and metric, and the choices it makes where productions overlap.
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "pddl/pddl.h"
#include "pddl/reader_support.h"
#include "support/run_tav.h"

namespace {

// Reader globals are reset before and after each test, so parse results from one test never leak
// into the next. The command-line settings are zeroed.
class ProblemGrammar : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_reader_globals();
    gcmd_line = {};
  }
  void TearDown() override { reset_reader_globals(); }

  // Resets the globals again because a test calls the helper once per case. Wraps the elements in
  // an :init section of a problem text and renders the tree that was built.
  static std::string init(const std::string& elements) {
    reset_reader_globals();
    load_problem_text(problem_with("(:init " + elements + ")"));
    return shape(gorig_initial_facts);
  }
  // Uses shape_chain because goal sections are chained through next rather than merged.
  static std::string goal(const std::string& gd) {
    reset_reader_globals();
    load_problem_text(problem_with("(:goal " + gd + ")"));
    return shape_chain(gorig_goal_facts);
  }
  static std::string metric(const std::string& m) {
    reset_reader_globals();
    load_problem_text(problem_with("(:metric " + m + ")"));
    return shape(gmetric_exp);
  }
};

// An input text paired with the expected shape string of its tree.
struct TreeCase {
  const char* text;
  const char* tree;
};

TEST_F(ProblemGrammar, EmptyDefinitionAndEmptyFile) {
  // A definition with no sections sets only the upper-cased name P. Every tree stays null and the
  // timed-literal count stays 0.
  load_problem_text("(define (problem p))");
  EXPECT_STREQ(gproblem_name, "P");
  EXPECT_EQ(gparse_objects, nullptr);
  EXPECT_EQ(gorig_initial_facts, nullptr);
  EXPECT_EQ(gorig_goal_facts, nullptr);
  EXPECT_EQ(gmetric_exp, nullptr);
  EXPECT_EQ(gnum_tmd_init_fcts, 0);

  reset_reader_globals();
  // A file with only a comment holds no definition, so even the name stays null.
  load_problem_text("; nothing but a comment\n");
  EXPECT_EQ(gproblem_name, nullptr);
  EXPECT_EQ(gorig_initial_facts, nullptr);
  EXPECT_EQ(gorig_goal_facts, nullptr);
}

TEST_F(ProblemGrammar, SectionsInAnyOrder) {
  // The second :objects section replaces the first, so old does not appear. The untyped d gets
  // OBJECT. The later :init section wins, and the bracket-then-newline :length part leaves no
  // metric.
  load_problem_text(
      "(define (problem Log-1)\n"
      "(:requirements :typing)\n"
      "(:objects old)\n"
      "(:init (p old))\n"
      "(:domain d)\n"
      "(:objects a b - truck c - city d)\n"
      "(:goal (p a))\n"
      "(:init (q))\n"
      "(\n:length (:serial 4)))");
  EXPECT_STREQ(gproblem_name, "LOG-1");
  EXPECT_EQ(typed_list_text(gparse_objects), "A:TRUCK B:TRUCK C:CITY D:OBJECT");
  EXPECT_EQ(shape(gorig_initial_facts), "AND(ATOM[Q])");  // the last section
  EXPECT_EQ(shape_chain(gorig_goal_facts), "ATOM[P A]");
  EXPECT_EQ(gmetric_exp, nullptr);
}

TEST_F(ProblemGrammar, InitialState) {
  // In the initial state, = of two names becomes the atom EQ. Numeric values are bare constant
  // trees. A timed literal stores the literal first and the time second, and "at" followed by
  // names is an ordinary predicate.
  const TreeCase cases[] = {
      {"(p a b) (not (q a)) (r)", "AND(ATOM[P A B],NOT(ATOM[Q A]),ATOM[R])"},
      {"(not (= a b))", "AND(NOT(ATOM[EQ A B]))"},
      // numeric values: constant expressions only, without F_EXP or NUM_EXP
      {"(= (f a) 3) (= g -1.5)", "AND(EQUAL(FN_HEAD[F A],ATOM[3]),EQUAL(FN_HEAD[G],ATOM[-1.5]))"},
      {"(= (f) (+ 1 2))", "AND(EQUAL(FN_HEAD[F],PLUS(ATOM[1],ATOM[2])))"},
      {"(= (f) (- 2))", "AND(EQUAL(FN_HEAD[F],UMINUS(ATOM[2])))"},
      {"(= (f) (- 5 (/ (* 2 3) 4)))",
       "AND(EQUAL(FN_HEAD[F],MINUS(ATOM[5],DIV(MUL(ATOM[2],ATOM[3]),ATOM[4]))))"},
      // timed literals: the literal, then the time
      {"(at 10 (p a))", "AND(TIMED_FACT(ATOM[P A],ATOM[10]))"},
      {"(at 10.5 (not (on a b)))", "AND(TIMED_FACT(NOT(ATOM[ON A B]),ATOM[10.5]))"},
      // "at" that is no timed literal is a predicate name
      {"(at truck depot)", "AND(ATOM[AT TRUCK DEPOT])"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(init(c.text), c.tree) << c.text;
}

TEST_F(ProblemGrammar, TimedLiteralsAreCountedAcrossDefinitions) {
  // The counter adds up over both definitions: 2 timed literals in a and 1 in b make 3. The tree
  // holds only the initial state of b.
  load_problem_text(
      "(define (problem a) (:init (at 1 (p)) (q) (at 2 (not (p)))))\n"
      "(define (problem b) (:init (at 3 (p))))");
  EXPECT_EQ(gnum_tmd_init_fcts, 3);
  EXPECT_EQ(shape(gorig_initial_facts), "AND(TIMED_FACT(ATOM[P],ATOM[3]))");
}

TEST_F(ProblemGrammar, Goals) {
  // imply becomes OR(NOT(p), q). = with a variable is the atom EQ, while = of two names is a
  // comparison of FN_HEADs. In comparisons, all-constant operands are wrapped in NUM_EXP and mixed
  // operands in F_EXP.
  const TreeCase cases[] = {
      {"(p a ?x)", "ATOM[P A ?X]"},
      {"(and)", "AND"},
      {"(and (p) (not (q)) (or (r) (s)))", "AND(ATOM[P],NOT(ATOM[Q]),OR(ATOM[R],ATOM[S]))"},
      {"(imply (p) (q))", "OR(NOT(ATOM[P]),ATOM[Q])"},
      {"(forall (?z - t) (exists (?w) (p ?z ?w)))", "ALL{?Z:T}(EX{?W:OBJECT}(ATOM[P ?Z ?W]))"},
      // "=" as an atom or as a comparison
      {"(= ?x a)", "ATOM[EQ ?X A]"},
      {"(=)", "ATOM[EQ]"},
      {"(= a b)", "BIN_COMP(EQUAL(FN_HEAD[A],FN_HEAD[B]))"},
      // numbers and constant operations stand under NUM_EXP
      {"(> (f) 1)", "BIN_COMP(GREATER_THAN(FN_HEAD[F],NUM_EXP(ATOM[1])))"},
      {"(< (+ 1 2) (f ?x))", "BIN_COMP(LESS_THAN(NUM_EXP(PLUS(ATOM[1],ATOM[2])),FN_HEAD[F ?X]))"},
      {"(>= (+ (f) 1) 0)",
       "BIN_COMP(GREATER_OR_EQUAL(F_EXP(PLUS(FN_HEAD[F],NUM_EXP(ATOM[1]))),NUM_EXP(ATOM[0])))"},
      {"(<= (- (f)) (- 3))",
       "BIN_COMP(LESS_THAN_OR_EQUAL(F_EXP(UMINUS(FN_HEAD[F])),NUM_EXP(UMINUS(ATOM[3]))))"},
      {"(> (* (f) (- g (* 2 3))) 1.5)",
       "BIN_COMP(GREATER_THAN(F_EXP(MUL(FN_HEAD[F],F_EXP(MINUS(FN_HEAD[G],"
       "NUM_EXP(MUL(ATOM[2],ATOM[3])))))),NUM_EXP(ATOM[1.5])))"},
      {"(= (/ (f) (g)) (f))", "BIN_COMP(EQUAL(F_EXP(DIV(FN_HEAD[F],FN_HEAD[G])),FN_HEAD[F]))"},
      // a constant first operand of an operation with a function term
      {"(>= (* 2 (f)) (g))", "BIN_COMP(GREATER_OR_EQUAL(F_EXP(MUL(NUM_EXP(ATOM[2]),FN_HEAD[F])),FN_HEAD[G]))"},
      {"(< (- 20 f) 3)", "BIN_COMP(LESS_THAN(F_EXP(MINUS(NUM_EXP(ATOM[20]),FN_HEAD[F])),NUM_EXP(ATOM[3])))"},
      {"(> (/ (+ 1 2) (* 3 (f))) (+ 1 (- (g))))",
       "BIN_COMP(GREATER_THAN(F_EXP(DIV(NUM_EXP(PLUS(ATOM[1],ATOM[2])),F_EXP(MUL(NUM_EXP(ATOM[3]),"
       "FN_HEAD[F])))),F_EXP(PLUS(NUM_EXP(ATOM[1]),F_EXP(UMINUS(FN_HEAD[G]))))))"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(goal(c.text), c.tree) << c.text;
}

TEST_F(ProblemGrammar, GoalSectionsChainLastFirst) {
  // The second goal section comes first in the chain, followed by the first one.
  load_problem_text(problem_with("(:goal (g1))\n(:goal (and (g2)))"));
  EXPECT_EQ(shape_chain(gorig_goal_facts), "AND(ATOM[G2]) ; ATOM[G1]");
}

TEST_F(ProblemGrammar, Metrics) {
  // Unlike goals, a constant operand inside an operation that holds a function term stays a bare
  // ATOM. NUM_EXP wraps only a metric expression that is wholly constant or a parenthesised
  // constant, as in (5).
  const TreeCase cases[] = {
      {"minimize (total-time)", "METRIC(MINIMIZE(TOTAL_TIME))"},
      {"maximize total-time", "METRIC(MAXIMIZE(TOTAL_TIME))"},
      {"minimize (fuel-used)", "METRIC(MINIMIZE(FN_HEAD[FUEL-USED]))"},
      {"minimize (dist a b)", "METRIC(MINIMIZE(FN_HEAD[DIST A B]))"},
      {"minimize ((f))", "METRIC(MINIMIZE(FN_HEAD[F]))"},
      {"minimize 5", "METRIC(MINIMIZE(NUM_EXP(ATOM[5])))"},
      // a constant operand of a variable operation stands bare
      {"minimize (+ 1 (f))", "METRIC(MINIMIZE(F_EXP(PLUS(ATOM[1],FN_HEAD[F]))))"},
      {"minimize (+ (f) 1)", "METRIC(MINIMIZE(F_EXP(PLUS(FN_HEAD[F],ATOM[1]))))"},
      {"minimize (+ 1 2)", "METRIC(MINIMIZE(NUM_EXP(PLUS(ATOM[1],ATOM[2]))))"},
      {"minimize (- (f))", "METRIC(MINIMIZE(F_EXP(UMINUS(FN_HEAD[F]))))"},
      {"minimize (- 10 total-time)", "METRIC(MINIMIZE(F_EXP(MINUS(ATOM[10],TOTAL_TIME))))"},
      {"maximize (* (+ 1 2) (f))",
       "METRIC(MAXIMIZE(F_EXP(MUL(PLUS(ATOM[1],ATOM[2]),FN_HEAD[F]))))"},
      // a parenthesised constant is a metric expression of its own
      {"minimize (* (5) (f))", "METRIC(MINIMIZE(F_EXP(MUL(NUM_EXP(ATOM[5]),FN_HEAD[F]))))"},
      {"minimize (+ (* 4 (total-time))  (* 0.005 (total-fuel-used)))",
       "METRIC(MINIMIZE(F_EXP(PLUS(F_EXP(MUL(ATOM[4],TOTAL_TIME)),"
       "F_EXP(MUL(ATOM[0.005],FN_HEAD[TOTAL-FUEL-USED]))))))"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(metric(c.text), c.tree) << c.text;
}

TEST_F(ProblemGrammar, LaterDefinitionsOverwriteAndEachIsAnnounced) {
  TempDir dir;
  std::string path = dir.write("problem.pddl",
                               "(define (problem one) (:objects a) (:init (p)) (:goal (g1))"
                               " (:metric minimize (f)))\n"
                               "(define (problem two) (:goal (g2)))");
  // Runs in a child because load_fct_file prints its progress. gdomain_name is set to "D" first,
  // through a writable static array.
  ChildRun r = run_in_child([&] {
    gcmd_line.info_level = 1;
    reset_reader_globals();
    static char name[] = "D";
    gdomain_name = name;
    load_fct_file(path.c_str());
    printf("|%s %s %s %s %s", gproblem_name, typed_list_text(gparse_objects).c_str(),
           shape(gorig_initial_facts).c_str(), shape_chain(gorig_goal_facts).c_str(),
           shape(gmetric_exp).c_str());
  });
  EXPECT_EQ(r.status, 0) << r.err;
  // At level 1 both definitions are announced. The name is TWO and the goals chain G2 before G1.
  // The objects, initial state and metric come from ONE, because TWO has no such sections.
  EXPECT_EQ(r.out,
            " problem 'ONE' defined problem 'TWO' defined|TWO A:OBJECT AND(ATOM[P]) "
            "ATOM[G2] ; ATOM[G1] METRIC(MINIMIZE(FN_HEAD[F]))");

  // At level 0 reading the same file prints nothing.
  r = run_in_child([&] {
    gcmd_line.info_level = 0;
    load_fct_file(path.c_str());
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(ProblemGrammar, LongInitialStateNeedsADeepParseStack) {
  std::string facts;
  // 30000 facts give one long flat :init element list, which needs a deep parse stack.
  for (int i = 0; i < 30000; i++) facts += " (p o" + std::to_string(i) + ")";
  load_problem_text(problem_with("(:init" + facts + ")"));
  int n = 0;
  // Every fact becomes a child of the AND, and the first child is o0, so the input order is kept.
  for (PlNode* c = gorig_initial_facts->children; c != nullptr; c = c->next) n++;
  EXPECT_EQ(n, 30000);
  EXPECT_EQ(shape(gorig_initial_facts->children), "ATOM[P O0]");
}

}  // namespace
