// The ADL check and the effect normal form.
#include <gtest/gtest.h>

#include <string>

#include "pddl/front_end_support.h"
#include "pddl/memory.h"
#include "pddl/parse.h"
#include "pddl/reader_support.h"

namespace {

// Zero-ary predicates p to s, u and v with one and two arguments, and functions f and g for
// numeric effects; each test appends one action to this text before loading it.
const char* const kDomain =
    "(:types t) (:predicates (p) (q) (r) (s) (u ?x) (v ?x ?y)) (:functions (f ?x) (g))";

class AdlCheck : public ::testing::Test {
 protected:
  // Clears the reader's globals, such as gloaded_ops and gorig_goal_facts read below, so each
  // test's load starts without state left by the one before.
  void TearDown() override { reset_reader_globals(); }
};

TEST_F(AdlCheck, EffectNormalForm) {
  const struct {
    const char* effect;
    const char* normal;
  } cases[] = {
      // Plain literals gather in one unconditional effect, in reverse order.
      {"(and (p) (not (q)) (r))", "AND(WHEN(CONST_TRUE,AND(ATOM[R],NOT(ATOM[Q]),ATOM[P])))"},
      {"(p)", "AND(WHEN(CONST_TRUE,AND(ATOM[P])))"},
      // A nested AND moves as one block in its own order.
      {"(and (p) (not (q)) (and (r) (s)) (forall (?x - t) (u ?x)))",
       "AND(WHEN(CONST_TRUE,AND(ATOM[R],ATOM[S],NOT(ATOM[Q]),ATOM[P])),"
       "ALL[?X T](WHEN(CONST_TRUE,AND(ATOM[U ?X]))))"},
      {"(and (p) (and))", "AND(WHEN(CONST_TRUE,AND(ATOM[P])))"},
      // Quantified effects: only the innermost body is rewritten. A forall
      // alone is no literal, so the dummy literal joins it.
      {"(forall (?x - t) (u ?x))",
       "AND(WHEN(CONST_TRUE,AND(ATOM[DUMMYPRED])),ALL[?X T](WHEN(CONST_TRUE,AND(ATOM[U ?X]))))"},
      {"(and (p) (forall (?x ?y - t) (and (v ?x ?y) (not (u ?x)))))",
       "AND(WHEN(CONST_TRUE,AND(ATOM[P])),"
       "ALL[?X T](ALL[?Y T](WHEN(CONST_TRUE,AND(ATOM[V ?X ?Y],NOT(ATOM[U ?X]))))))"},
      {"(and (p) (forall (?x - t) (forall (?y - t) (v ?x ?y))))",
       "AND(WHEN(CONST_TRUE,AND(ATOM[P])),"
       "ALL[?X T](ALL[?Y T](WHEN(CONST_TRUE,AND(ATOM[V ?X ?Y])))))"},
      // Numeric effects have gone; the dummy literal stands in.
      {"(and (increase (g) 1))", "AND(WHEN(CONST_TRUE,AND(ATOM[DUMMYPRED])))"},
      {"(and (p) (forall (?x - t) (and (u ?x) (increase (f ?x) 1))))",
       "AND(WHEN(CONST_TRUE,AND(ATOM[P])),ALL[?X T](WHEN(CONST_TRUE,AND(ATOM[U ?X]))))"},
  };
  // Each case reloads the front end from scratch. run_front_end(15) must succeed before the
  // effects of the loaded action are shaped, and the ASSERT stops at the first case that fails to
  // load.
  for (const auto& c : cases) {
    load_front_end(std::string(kDomain) + "(:action a :effect " + c.effect + ")");
    ASSERT_TRUE(run_front_end(15)) << c.effect;
    EXPECT_EQ(shape(gloaded_ops->effects), c.normal) << c.effect;
  }
}

TEST_F(AdlCheck, IllegalEffectsAreRefused) {
  const char* const cases[] = {
      // A quantified effect whose body held only numeric effects has no body.
      "(and (p) (forall (?x - t) (and (increase (f ?x) 1))))",
      "(and (forall (?x - t) (and (increase (f ?x) 1))) (p))",
      "(forall (?x - t) (increase (f ?x) 1))",
  };
  // The refusal message has no trailing newline, so in the child's output it runs straight into
  // result 0, which shows run_front_end returned false.
  for (const char* e : cases) {
    ChildRun r = run_in_child([&] {
      load_front_end(std::string(kDomain) + "(:action a :effect " + e + ")");
      printf("result %d", run_front_end(15) ? 1 : 0);
    });
    EXPECT_EQ(r.status, 0) << e;
    EXPECT_EQ(r.out, "\nop A has illegal effects" "result 0") << e;
  }
}

// Equality anywhere in an effect, even inside a forall, makes the front end exit with status 1
// after its message, so the run happens in a child and nothing after run_front_end is reached.
TEST_F(AdlCheck, EqualityInAnEffectEndsTheRun) {
  for (const char* e : {"(and (p) (= ?x ?y))", "(not (= ?x ?y))",
                        "(forall (?z - t) (= ?z ?x))"}) {
    ChildRun r = run_in_child([&] {
      load_front_end(std::string(kDomain) + "(:action a :parameters (?x ?y) :effect " + e + ")");
      run_front_end(15);
    });
    EXPECT_EQ(r.status, 1) << e;
    EXPECT_EQ(r.out, "\nequality in effect! check input files\n\n") << e;
  }
}

// Only a domain is loaded here, with no goal text and an action without :precondition; both trees
// come back as a single CONST_TRUE node.
TEST_F(AdlCheck, MissingGoalAndPreconditionBecomeTrue) {
  load_front_end(std::string(kDomain) + "(:action a :effect (p))");
  ASSERT_TRUE(run_front_end(15));
  EXPECT_EQ(shape(gorig_goal_facts), "CONST_TRUE");
  EXPECT_EQ(shape(gloaded_ops->preconds), "CONST_TRUE");
}

TEST_F(AdlCheck, WellFormedFormulas) {
  // node builds a node of connective c with an optional first child; atom builds an ATOM whose
  // token list holds one word.
  auto node = [](int c, PlNode* child = nullptr) {
    PlNode* n = new_PlNode(c);
    n->children = child;
    return n;
  };
  auto atom = [](const char* w) {
    PlNode* n = new_PlNode(ATOM);
    n->atom = new_TokenList();
    n->atom->item = copy_Token(w);
    return n;
  };
  // quant builds connective c over body with a token list of `words` entries. ALL with two words
  // is accepted below, while EX with one word, or with no body, is refused.
  auto quant = [&](int c, int words, PlNode* body) {
    PlNode* n = node(c, body);
    TokenList** t = &n->atom;
    for (int i = 0; i < words; i++) {
      *t = new_TokenList();
      (*t)->item = copy_Token("W");
      t = &(*t)->next;
    }
    return n;
  };
  EXPECT_FALSE(is_wff(nullptr));
  EXPECT_TRUE(is_wff(node(CONST_TRUE)));
  EXPECT_TRUE(is_wff(node(CONST_FALSE)));
  EXPECT_TRUE(is_wff(atom("P")));
  EXPECT_FALSE(is_wff(node(ATOM)));
  EXPECT_TRUE(is_wff(node(NOT, atom("P"))));
  EXPECT_FALSE(is_wff(node(NOT)));
  EXPECT_TRUE(is_wff(node(AND)));
  EXPECT_TRUE(is_wff(node(OR, atom("P"))));
  EXPECT_TRUE(is_wff(quant(ALL, 2, atom("P"))));
  EXPECT_FALSE(is_wff(quant(EX, 1, atom("P"))));
  EXPECT_FALSE(is_wff(quant(EX, 2, nullptr)));
  EXPECT_TRUE(is_wff(node(BIN_COMP, node(WHEN))));  // operands are not looked at
  EXPECT_FALSE(is_wff(node(WHEN)));
  EXPECT_FALSE(is_wff(node(TIMED_FACT)));
  EXPECT_FALSE(is_wff(node(AND, node(GREATER_THAN))));

  // A CONST_TRUE node with a child is refused with a printed message, so the check runs in a
  // child: the expected output is that message, then the 0 that is_wff returned.
  ChildRun r = run_in_child([&] { printf("%d", is_wff(node(AND, node(CONST_TRUE, atom("P"))))); });
  EXPECT_EQ(r.out, "vero o false\n0");
}

// Stops the front end at level 14, damages the loaded tree, then calls make_adl_domain itself,
// which prints the bad formula and returns 0.
TEST_F(AdlCheck, IllegalGoalAndPrecondition) {
  ChildRun r = run_in_child([] {
    load_front_end(std::string(kDomain) + "(:action a :effect (p))", "(and (p) (q))");
    run_front_end(14);
    // Replaces the second conjunct, (q), with the childless NOT, which the printed goal shows as
    // NOT(none.
    gorig_goal_facts->children->next = new_PlNode(NOT);  // a NOT without child
    printf("|%d", make_adl_domain());
  });
  EXPECT_EQ(r.out, "\nillegal goal formulaA(  (P)\nAND NOT(none\n       )\n)\n|0");

  r = run_in_child([] {
    load_front_end(std::string(kDomain) + "(:action a :precondition (p) :effect (p))");
    run_front_end(14);
    // Relabels the (p) precondition as WHEN, a connective is_wff refuses, so make_adl_domain
    // reports the operator's precondition rather than the goal.
    gloaded_ops->preconds->connective = WHEN;
    printf("|%d", make_adl_domain());
  });
  EXPECT_EQ(r.out, "\nop A has illegal precondition|0");
}

}  // namespace
