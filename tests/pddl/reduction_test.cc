// The propositional copy of the domain: dummy effects, AND wrapping, the
// counts of timed parts, the reduction of operators, goal and initial state,
// and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "pddl/front_end_support.h"
#include "pddl/parse.h"
#include "pddl/reader_support.h"

namespace {

// A node with its time tag and its children, e.g. "AND-1(ATOM[P]-2)".
std::string tagged(const PlNode* n) {
  // shape puts children after the first '(', so cutting there keeps the node's connective and atom
  // text. The tag is then appended as to_string prints it: "AND(ATOM[P])" with tag -1 becomes
  // "AND-1", and each child is then tagged in turn.
  if (n == nullptr) return "NULL";
  std::string s = shape(n);
  s = s.substr(0, s.find('('));
  s += std::to_string(n->time_spec);
  if (n->children != nullptr) {
    s += "(";
    for (const PlNode* c = n->children; c != nullptr; c = c->next) {
      if (c != n->children) s += ",";
      s += tagged(c);
    }
    s += ")";
  }
  return s;
}

// Predicates and functions prepended to each test domain, so actions may use p, q, r, s, f and g.
const char* const kPreds = "(:predicates (p) (q) (r) (s ?x)) (:functions (f) (g))";

// Reader globals outlive a test; TearDown clears them so the next test starts from an empty
// reader.
class Reduction : public ::testing::Test {
 protected:
  void TearDown() override { reset_reader_globals(); }
};

TEST_F(Reduction, EffectsOfBothCopies) {
  const struct {
    const char* action;
    const char* reduced_effect;  // propositional copy after step 14
    const char* full_effect;     // full copy after step 12
  } cases[] = {
      // Only numeric effects: the dummy literal joins both copies.
      {"(:action a :effect (and (increase (f) 1)))", "AND(ATOM[DUMMYPRED])",
       "AND(INCREASE(FN_HEAD[F],ATOM[1]),ATOM[DUMMYPRED])"},
      {"(:action a :effect (increase (f) 1))", "AND(ATOM[DUMMYPRED])",
       "AND(INCREASE(FN_HEAD[F],ATOM[1]),ATOM[DUMMYPRED])"},
      // A literal next to numeric effects: no dummy literal.
      {"(:action a :effect (and (decrease (f) 1) (not (p))))", "AND(NOT(ATOM[P]))",
       "AND(DECREASE(FN_HEAD[F],ATOM[1]),NOT(ATOM[P]))"},
      // A single at-end literal counts as a literal; only wrapped.
      {"(:durative-action a :effect (at end (p)))", "AND(ATOM[P])", "AND(AT_END(ATOM[P]))"},
      // No effect at all: the dummy effect.
      {"(:action a :precondition (p))", "AND(ATOM[DUMMYPRED])", "AND(ATOM[DUMMYPRED])"},
      // A quantified effect is no literal.
      {"(:action a :effect (forall (?x) (s ?x)))", "AND(ALL[?X OBJECT](ATOM[S ?X]),ATOM[DUMMYPRED])",
       "AND(ALL{?X:OBJECT}(ATOM[S ?X]),ATOM[DUMMYPRED])"},
  };
  // Each case is checked twice: the full copy gloaded_pl2ops after step 12, then the propositional
  // gloaded_ops after step 14.
  for (const auto& c : cases) {
    load_front_end(std::string(kPreds) + c.action);
    run_front_end(12);
    EXPECT_EQ(shape(gloaded_pl2ops->effects), c.full_effect) << c.action;
    run_front_end(14);
    EXPECT_EQ(shape(gloaded_ops->effects), c.reduced_effect) << c.action;
  }
}

TEST_F(Reduction, TimeWrappersLeaveTheirTags) {
  load_front_end(std::string(kPreds) +
                 "(:durative-action a :condition (and (at start (p)) (at end (q)) (over all (r)))"
                 " :effect (and (at start (not (p))) (at end (q)) (at end (increase (f) 1))))"
                 "(:durative-action b :condition (at end (p)) :effect (and (at end (r))))"
                 "(:durative-action c :condition (and (at end (p))) :effect (and (at start (r))))");
  // In A the numeric at-end increase leaves the reduced effect, so only the two literal effects
  // remain, each carrying the tag of its wrapper.
  run_front_end(14);
  EXPECT_EQ(tagged(find_op(gloaded_ops, "A")->preconds),
            "AND-1(ATOM[P]-1,ATOM[Q]-2,ATOM[R]-3)");
  EXPECT_EQ(tagged(find_op(gloaded_ops, "A")->effects), "AND-1(NOT-1(ATOM[P]-1),ATOM[Q]-2)");
  // Without "and" the wrapper goes and leaves its tag all the same.
  EXPECT_EQ(tagged(find_op(gloaded_ops, "B")->preconds), "ATOM[P]-2");
  // Here the AND stays and only the at-end wrapper inside it is removed.
  EXPECT_EQ(tagged(find_op(gloaded_ops, "C")->preconds), "AND-1(ATOM[P]-2)");
  EXPECT_TRUE(RvR.pddl2_constructs);
}

TEST_F(Reduction, CountsOfTheFullCopy) {
  load_front_end(std::string(kPreds) +
                 "(:durative-action a :condition (and (at start (p)) (at end (q)) (over all (r))"
                 "   (at end (> (f) 1)) (over all (< (g) 2)))"
                 " :effect (and (at start (not (p))) (at start (q)) (at end (r))"
                 "   (at end (increase (f) 1)) (at end (not (q)))))"
                 "(:durative-action b :effect (and (at end (p)) (at end (not (q)))))"
                 "(:durative-action c :effect (and (at start (p))))");
  // The counts cover literals only. A has two at-end conditions, (q) and (> (f) 1), yet
  // num_end_preconds is 1, and the increase alone gives num_other_effects 1.
  run_front_end(12);
  const PlOperator* a = find_op(gloaded_pl2ops, "A");
  EXPECT_TRUE(a->is_durative);
  EXPECT_EQ(a->num_end_preconds, 1);
  EXPECT_EQ(a->num_overall_preconds, 1);
  EXPECT_EQ(a->num_start_dels, 1);
  EXPECT_EQ(a->num_start_adds, 1);
  EXPECT_EQ(a->num_other_effects, 1);
  // At-end literal effects alone do not make an action durative.
  EXPECT_FALSE(find_op(gloaded_pl2ops, "B")->is_durative);
  EXPECT_EQ(find_op(gloaded_pl2ops, "B")->num_other_effects, 0);
  // C has an at-start effect, which B lacks, and C is durative.
  EXPECT_TRUE(find_op(gloaded_pl2ops, "C")->is_durative);
}

TEST_F(Reduction, NumericConditionsStayInOperators) {
  load_front_end(std::string(kPreds) +
                 "(:action a :precondition (and (p) (>= (f) (+ (g) 1))) :effect (q))"
                 "(:action b :precondition (< (f) 2) :effect (q))");
  run_front_end(14);
  // Comparisons keep their BIN_COMP node in the reduced operator; the sum on the right sits under
  // an F_EXP node.
  EXPECT_EQ(shape(find_op(gloaded_ops, "A")->preconds),
            "AND(ATOM[P],BIN_COMP(GREATER_OR_EQUAL(FN_HEAD[F],F_EXP(PLUS(FN_HEAD[G],ATOM[1])))))");
  EXPECT_EQ(shape(find_op(gloaded_ops, "B")->preconds), "BIN_COMP(LESS_THAN(FN_HEAD[F],ATOM[2]))");
  EXPECT_TRUE(RvR.pddl2_constructs);
}

TEST_F(Reduction, GoalsAndTheNumericGoalList) {
  const struct {
    const char* goal;
    const char* reduced;
    const char* numeric;  // RvR.numeric_goal_list, newest first
  } cases[] = {
      {"(and (p) (> (f) 3) (< (g) 1))", "AND(ATOM[P])",
       "LESS_THAN(FN_HEAD[G],ATOM[1]) ; GREATER_THAN(FN_HEAD[F],ATOM[3])"},
      // Only comparisons: an AND without children (true), or nothing at all.
      {"(and (> (f) 3) (< (g) 1))", "AND",
       "LESS_THAN(FN_HEAD[G],ATOM[1]) ; GREATER_THAN(FN_HEAD[F],ATOM[3])"},
      {"(>= (f) 2)", "NULL", "GREATER_OR_EQUAL(FN_HEAD[F],ATOM[2])"},
      {"(p)", "ATOM[P]", ""},
      // Under NOT the opposite comparison is required.
      {"(not (> (f) 3))", "NULL", "LESS_THAN_OR_EQUAL(FN_HEAD[F],ATOM[3])"},
      {"(and (p) (not (<= (f) 3)))", "AND(ATOM[P])", "GREATER_THAN(FN_HEAD[F],ATOM[3])"},
      {"(not (< (f) 3))", "NULL", "GREATER_OR_EQUAL(FN_HEAD[F],ATOM[3])"},
      {"(not (>= (f) 3))", "NULL", "LESS_THAN(FN_HEAD[F],ATOM[3])"},
      // Anywhere else a comparison stays in the goal formula, as in a
      // precondition: under OR, an implication, a negated conjunction, two
      // NOTs, and a negated equality (which has no single opposite).
      {"(or (p) (>= (f) 1))", "OR(ATOM[P],BIN_COMP(GREATER_OR_EQUAL(FN_HEAD[F],ATOM[1])))", ""},
      {"(and (q) (or (p) (>= (f) 2)))",
       "AND(ATOM[Q],OR(ATOM[P],BIN_COMP(GREATER_OR_EQUAL(FN_HEAD[F],ATOM[2]))))", ""},
      {"(not (and (q) (< (f) 3)))", "NOT(AND(ATOM[Q],BIN_COMP(LESS_THAN(FN_HEAD[F],ATOM[3]))))", ""},
      {"(imply (> (f) 1) (q))", "OR(NOT(BIN_COMP(GREATER_THAN(FN_HEAD[F],ATOM[1]))),ATOM[Q])", ""},
      {"(not (not (> (f) 3)))", "NOT(NOT(BIN_COMP(GREATER_THAN(FN_HEAD[F],ATOM[3]))))", ""},
      {"(and (p) (not (= (f) 3)) (< (g) 1))", "AND(ATOM[P],NOT(BIN_COMP(EQUAL(FN_HEAD[F],ATOM[3]))))",
       "LESS_THAN(FN_HEAD[G],ATOM[1])"},
  };
  // Comparisons at the top of the goal, or directly under one NOT, move to RvR.numeric_goal_list
  // and leave the goal formula. A goal made only of them leaves an AND without children when it
  // was a conjunction and NULL otherwise.
  for (const auto& c : cases) {
    load_front_end(kPreds, c.goal);
    run_front_end(14);
    EXPECT_EQ(shape(gorig_goal_facts), c.reduced) << c.goal;
    EXPECT_EQ(shape_chain(RvR.numeric_goal_list), c.numeric) << c.goal;
    // The flag is checked only when some comparison moved, since goals such as (p) use no numeric
    // part.
    if (RvR.numeric_goal_list != nullptr) EXPECT_TRUE(RvR.pddl2_constructs) << c.goal;
  }
}

TEST_F(Reduction, InitialStateDropsNegatedLiterals) {
  // Negated literals are dropped from the initial state: (and (p) (not (q)) (r)) keeps P and R,
  // and an all-negated state leaves an empty AND.
  load_front_end(kPreds, "", "(and (p) (not (q)) (r))");
  run_front_end(14);
  EXPECT_EQ(shape(gorig_initial_facts), "AND(ATOM[P],ATOM[R])");

  load_front_end(kPreds, "", "(and (not (p)) (not (q)))");
  run_front_end(14);
  EXPECT_EQ(shape(gorig_initial_facts), "AND");

  // An initial state not wrapped in and is refused with exit status 1, so it runs in a child where
  // the status and output can be checked.
  ChildRun r = run_in_child([] {
    load_front_end(kPreds, "", "(p)");
    run_front_end(14);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n\nError in initial state definition");
}

TEST_F(Reduction, Refusals) {
  const struct {
    const char* sections;
    const char* out;
    const char* err;
  } cases[] = {
      {"(:action a :effect (and))", "\n\nNull PLNODE!!!\n\n", ""},
      {"(:action a :effect (when (p) (q)))", "",
       "\n\nConditional effects not supported by this exp version.\n\n"},
      {"(:durative-action a :effect (and (at end (when (p) (q)))))", "",
       "\n\nConditional effects not supported by this exp version.\n\n"},
      {"(:derived (r) (and (p) (> (f) 1)))",
       "\nNumeric conditions in derived predicates not handled yet.\n", ""},
  };
  for (const auto& c : cases) {
    // Each refusal ends the process, hence the child. Messages go to standard output or standard
    // error depending on the case, so both streams are compared.
    ChildRun r = run_in_child([&] {
      load_front_end(std::string(kPreds) + c.sections);
      run_front_end(14);
    });
    EXPECT_EQ(r.status, 1) << c.sections;
    EXPECT_EQ(r.out, c.out) << c.sections;
    EXPECT_EQ(r.err, c.err) << c.sections;
  }
}

TEST_F(Reduction, DerivedRulesWithoutNumbersPass) {
  load_front_end(std::string(kPreds) + "(:derived (r) (and (p) (not (q))))");
  // Loading alone already marks the domain as having derived predicates. Step 15 then turns the
  // rule into an operator whose effect is a WHEN on CONST_TRUE and whose precondition is the rule
  // body.
  ASSERT_TRUE(RvR.derived_predicates);
  EXPECT_TRUE(run_front_end(15));
  EXPECT_EQ(shape(gderived_predicates->effects), "AND(WHEN(CONST_TRUE,AND(ATOM[R])))");
  EXPECT_EQ(shape(gderived_predicates->preconds), "AND(ATOM[P],NOT(ATOM[Q]))");
}

TEST_F(Reduction, CopiesForTheNumericGoalList) {
  load_front_end(kPreds, "(and (p) (q))");
  PlNode* list = nullptr;
  // The source child gets an at-end tag so the test can show that its copy resets it to 0.
  gorig_goal_facts->children->time_spec = TIME_AT_END;
  cp_PlNode2list(gorig_goal_facts->children, &list);
  // Each copy goes to the head of list, so the later copy of the whole AND comes first and the
  // copy of P second.
  cp_PlNode2list(gorig_goal_facts, &list);
  EXPECT_EQ(shape_chain(list), "AND(ATOM[P],ATOM[Q]) ; ATOM[P]");
  EXPECT_EQ(list->next->time_spec, 0);
  EXPECT_EQ(list->children->next->time_spec, 0);
  // The copy is deep: its children are new nodes, not the goal's own.
  EXPECT_NE(list->children, gorig_goal_facts->children);
}

}  // namespace
