/*
 * Tests turn a small planning domain and problem into the integer tables used by grounding, and
 * then check inertia preprocessing step 1 and numeric terms. Fixture holds the domain as word
 * lists and formula text. load() resets the grounding globals and fills the reader's lists from
 * those fields, so tests edit fields first. Some tests then call encode_domain_in_integers and
 * do_inertia_preprocessing_step_1 in process and inspect the globals. Others use run_in_child,
 * because refusals end the process, and compare exit status and printed text.
 */
#include "grounding/inst_pre.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/settings.h"
#include "grounding/pl_builder.h"
#include "grounding/numeric.h"
#include "pddl/reader_support.h"

namespace {

// One operator or rule as handed to pl_operator: parameters are (name, type) pairs, and
// precondition and effect are formula text.
struct Op {
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;
  std::string pre, eff;
};

// A small domain and problem in the shapes the front end hands over. Tests
// change fields before load().
struct Fixture {
  // Each row is a constant followed by one type. A, B and P1 each appear under two types, yet
  // encoding yields only 3 constants, so a constant gets one index however many types list it.
  std::vector<std::vector<std::string>> constants = {
      {"B", "ROOM"}, {"A", "ROOM"}, {"P1", "PARCEL"}, {"A", "OBJECT"}, {"B", "OBJECT"},
      {"P1", "OBJECT"}};
  // Each row is a predicate name followed by its argument types; word_lists turns the rows into
  // the reader's list shape.
  std::vector<std::vector<std::string>> predicates = {{"ROBOT-AT", "ROOM"},
                                                      {"CONNECTED", "ROOM", "ROOM"},
                                                      {"AT", "PARCEL", "ROOM"},
                                                      {"BIG", "PARCEL"}};
  // FUEL over ROOM is the only user function; encoding places it at index 3, after the three
  // built-in functions.
  std::vector<std::vector<std::string>> functions = {{"FUEL", "ROOM"}};
  // gloaded_ops order (the reader's list order).
  std::vector<Op> ops = {
      {"MOVE",
       {{"?F", "ROOM"}, {"?T", "ROOM"}},
       "(and (ROBOT-AT ?F) (CONNECTED ?F ?T))",
       "(and (when (true) (and (ROBOT-AT ?T) (not (ROBOT-AT ?F)))))"},
      {"CARRY",
       {{"?P", "PARCEL"}, {"?F", "ROOM"}, {"?T", "ROOM"}},
       "(and (BIG ?P) (AT ?P ?F) (ex ?X ROOM (CONNECTED ?X ?T)))",
       "(and (when (true) (and (AT ?P ?T) (@end (not (AT ?P ?F))))) "
       "(all ?R ROOM (when (CONNECTED ?R ?T) (and (ROBOT-AT ?R)))))"}};
  // Empty by default; load() gives each rule zero real parameters and counts it in
  // gnum_derived_predicates.
  std::vector<Op> rules;
  // Holds two duplicates (CONNECTED A B, ROBOT-AT A) and one numeric assignment, so the encoder
  // has to drop the duplicates and keep the number out of the atom list.
  std::string init =
      "(and (ROBOT-AT A) (CONNECTED A B) (CONNECTED A B) (AT P1 A) (BIG P1) (= (FUEL A) 3) "
      "(ROBOT-AT A))";
  std::string goal = "(and (AT P1 B) (ROBOT-AT B))";
  int info_level = 1;

  // Resetting first means each load starts from cleared globals, so fields changed by an earlier
  // test or row cannot leak into this one.
  void load() const {
    reset_grounding_state();
    gcmd_line.info_level = info_level;
    gorig_constant_list = word_lists(constants);
    gpredicates_and_types = word_lists(predicates);
    gfunctions_and_types = word_lists(functions);
    // Appending through a pointer to the last next field keeps the list order equal to the vector
    // order without a special case for the empty list.
    PlOperator** tail = &gloaded_ops;
    for (const Op& o : ops) {
      *tail = pl_operator(o.name, o.params, o.pre, o.eff);
      tail = &(*tail)->next;
    }
    tail = &gderived_predicates;
    for (const Op& o : rules) {
      *tail = pl_operator(o.name, o.params, o.pre, o.eff);
      (*tail)->num_real_params = 0;
      tail = &(*tail)->next;
      gnum_derived_predicates++;
    }
    // The derived-predicate switch follows the rule count, so a fixture without rules runs with it
    // off.
    RvR.derived_predicates = gnum_derived_predicates != 0;
    gorig_initial_facts = pl(init);
    gorig_goal_facts = pl(goal);
  }
  // Loads and runs both stages in a child process.
  ChildRun run() const {
    // Encoding refusals end the process, so both stages run in a child and the caller reads the
    // exit status and captured output.
    return run_in_child([this] {
      load();
      encode_domain_in_integers();
      do_inertia_preprocessing_step_1();
    });
  }
};

std::string fact_text(const Fact& f) {
  // A negative predicate index prints as EQ with two arguments.
  std::string s = f.predicate >= 0 ? gpredicates[f.predicate] : "EQ";
  int n = f.predicate >= 0 ? garity[f.predicate] : 2;
  for (int i = 0; i < n; i++) {
    s += " ";
    // Variables are stored as the bitwise complement of their position, so ~arg recovers it: -1
    // prints x0 and -3 prints x2.
    s += f.args[i] >= 0 ? gconstants[f.args[i]] : "x" + std::to_string(~f.args[i]);
  }
  return s;
}

// Children of an AND/OR with their prev links checked.
std::vector<std::string> child_atoms(const WffNode* w) {
  std::vector<std::string> r;
  const WffNode* prev = nullptr;
  // Besides collecting the children, this checks each prev link against the sibling seen before
  // it. Nodes that are neither atoms nor negated atoms print as "#" and their connective number,
  // e.g. "#7" for the EX node in CARRY's precondition.
  for (const WffNode* c = w->children; c != nullptr; c = c->next) {
    EXPECT_EQ(c->prev, prev);
    prev = c;
    if (c->connective == ATOM) r.push_back(fact_text(*c->fact));
    else if (c->connective == NOT && c->son != nullptr) r.push_back("NOT " + fact_text(*c->son->fact));
    else r.push_back("#" + std::to_string(c->connective));
  }
  return r;
}

using Strings = std::vector<std::string>;

TEST(IntegerEncoding, CountsAndOrdersOfTheSmallFixture) {
  Fixture fx;
  fx.load();
  encode_domain_in_integers();

  // Constants in list order, one index each; DUMMYPRED first.
  ASSERT_EQ(gnum_constants, 3);
  EXPECT_STREQ(gconstants[0], "B");
  EXPECT_STREQ(gpredicates[0], "DUMMYPRED");
  EXPECT_EQ(RvR.dummy_pred_index, 0);
  // Built-ins come before user functions: index 1 is INTERNAL-TOTAL-COST and index 3 is FUEL.
  EXPECT_STREQ(gfunctions[1], "INTERNAL-TOTAL-COST");
  EXPECT_STREQ(gfunctions[3], "FUEL");

  // Duplicates removed; the last fact takes a freed slot.
  Strings init;
  // Seven init entries, minus two duplicates and the numeric assignment, leave the four atoms
  // checked below.
  for (int i = 0; i < gnum_full_initial; i++) init.push_back(fact_text(gfull_initial[i]));
  EXPECT_EQ(init, (Strings{"ROBOT-AT A", "CONNECTED A B", "BIG P1", "AT P1 A"}));
  // Encoding consumes the reader's initial-fact list and leaves it null.
  EXPECT_EQ(gorig_initial_facts, nullptr);

  // Numeric variables: DUMMY_VAR, TOTAL-TIME, INTERNAL-TOTAL-COST, FUEL(A).
  ASSERT_EQ(gnum_fullnum_initial, 4);
  EXPECT_EQ(gnum_comp_var, 4);
  // The numeric slots do not follow the function table: slot 1 holds function 2 and slot 2 holds
  // function 1.
  EXPECT_EQ(gfullnum_initial[1]->function, 2);
  EXPECT_EQ(gfullnum_initial[2]->function, 1);
  EXPECT_EQ(gfullnum_initial[3]->function, 3);
  // Argument 1 is constant A, since B was listed first and got index 0.
  EXPECT_EQ(gfullnum_initial[3]->args[0], 1);
  EXPECT_FLOAT_EQ(gfullnum_initial[3]->value, 3.0f);
  // The computed variable for FUEL(A) is a plain variable whose first_op and position both equal
  // its slot, 3.
  EXPECT_EQ(gcomp_var[3].op, VARIABLE_OP);
  EXPECT_EQ(gcomp_var[3].first_op, 3);
  EXPECT_EQ(gcomp_var[3].position, 3);
  EXPECT_FLOAT_EQ(gcomp_var_value[3], 3.0f);
  EXPECT_EQ(gnum_fullnum_blocks, 1);

  // Goal children in reverse file order.
  ASSERT_EQ(ggoal->connective, AND);
  EXPECT_EQ(child_atoms(ggoal), (Strings{"ROBOT-AT B", "AT P1 B"}));

  // Operators in list order; effects and literals in reverse file order.
  ASSERT_EQ(gnum_operators, 2);
  const Operator* carry = goperators[1];
  EXPECT_STREQ(carry->name, "CARRY");
  EXPECT_EQ(carry->num_vars, 3);
  EXPECT_EQ(carry->num_real_params, 3);
  EXPECT_EQ(carry->kind, KIND_ACTION);
  Strings pre = child_atoms(carry->preconds);
  // Children are reversed from the text, so the EX node ("#7") comes first and BIG x0 last.
  EXPECT_EQ(pre, (Strings{"#7", "AT x0 x1", "BIG x0"}));
  const WffNode* ex = carry->preconds->children;
  // The quantified ?X is numbered after CARRY's three parameters, hence x3. Inside it, ?T is
  // parameter 2, so the atom reads CONNECTED x3 x2.
  EXPECT_EQ(ex->var, 3);
  EXPECT_STREQ(ex->var_name, "?X");
  EXPECT_EQ(fact_text(*ex->son->fact), "CONNECTED x3 x2");

  // The forall effect was written last, so it heads the list. Its ?R also takes position 3, after
  // the three parameters.
  const Effect* forall = carry->effects;
  ASSERT_NE(forall, nullptr);
  EXPECT_EQ(forall->num_vars, 1);
  EXPECT_STREQ(forall->var_names[0], "?R");
  EXPECT_EQ(fact_text(forall->effects->fact), "ROBOT-AT x3");
  EXPECT_EQ(fact_text(*forall->conditions->fact), "CONNECTED x3 x2");
  const Effect* plain = forall->next;
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->prev, forall);
  EXPECT_EQ(plain->conditions->connective, CONST_TRUE);
  const Literal* l = plain->effects;
  EXPECT_TRUE(l->negated);
  EXPECT_EQ(fact_text(l->fact), "AT x0 x1");
  // The @end delete carries TIME_AT_END on both the literal and its fact; the unmarked add
  // defaults to TIME_AT_START.
  EXPECT_EQ(l->time_spec, TIME_AT_END);
  EXPECT_EQ(l->fact.time_spec, TIME_AT_END);
  EXPECT_FALSE(l->next->negated);
  EXPECT_EQ(l->next->prev, l);
  EXPECT_EQ(l->next->time_spec, TIME_AT_START);
  // No rules are given here, so no predicate gets a derived-predicate type and every entry stays
  // -1.
  for (int p = 0; p < gnum_predicates; p++) EXPECT_EQ(gpredicates_type[p], -1);
}

TEST(IntegerEncoding, ConstantsAndFormulaShapes) {
  Fixture fx;
  fx.goal = "(and (or) (and) (ex ?Y NOWHERE (ROBOT-AT ?Y)) (all ?Y NOWHERE (ROBOT-AT ?Y)) "
            "(all ?Y ROOM (all ?Y ROOM (ROBOT-AT ?Y))) (cmp > (FUEL A) 3) (EQ A ?Z))";
  fx.goal = "(and (or) (and) (ex ?Y NOWHERE (ROBOT-AT ?Y)) (all ?Y NOWHERE (ROBOT-AT ?Y)) "
            "(all ?Y ROOM (all ?Y ROOM (ROBOT-AT ?Y))) (cmp > (FUEL A) 3))";
  // Run in a child so the warnings printed during encoding can be captured and searched.
  ChildRun r = run_in_child([&] {
    fx.load();
    encode_domain_in_integers();
    Strings shape = child_atoms(ggoal);
    for (const std::string& s : shape) printf("[%s]", s.c_str());
    // The second goal child is the outer ALL; its son is the inner ALL that redeclares ?Y. The
    // inner one gets var 1 and the atom binds to it (x1).
    const WffNode* inner = ggoal->children->next->son;
    printf("|%d %d %s", ggoal->children->next->var, inner->var, fact_text(*inner->son->fact).c_str());
    // Prints the connective of the first child of the comparison node.
    printf("|%d", ggoal->children->comparison->children->connective);
  });
  EXPECT_EQ(r.status, 0) << r.out;
  // Reverse order: comparison, nested ALL, ALL over an empty type -> TRUE,
  // EX over it -> FALSE, (and) -> TRUE, (or) -> FALSE.
  EXPECT_NE(r.out.find("[#16][#6][#0][#1][#0][#1]|0 1 ROBOT-AT x1|20"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nwarning: quantified var ?Y has unknown or empty type NOWHERE. simplifying.\n\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nwarning: var quantification of ?Y overwrites previous declaration\n\n"),
            std::string::npos);
}

// Every refusal of the encoders and of the encoding: message and status.
TEST(IntegerEncoding, ErrorTable) {
  // what names the row, change edits a fresh Fixture, and message must end the child's output.
  struct Row {
    const char* what;
    void (*change)(Fixture&);
    std::string message;
  };
  std::vector<Row> rows = {
      {"empty atom", [](Fixture& f) { f.init = "(and (not (ROBOT-AT A)))"; },
       "\nillegal (empty) atom used in domain. check input files\n"},
      {"undeclared predicate", [](Fixture& f) { f.goal = "(FLY A)"; },
       "\nundeclared predicate FLY used in domain definition\n\n"},
      {"undeclared variable in goal", [](Fixture& f) { f.goal = "(ROBOT-AT ?X)"; },
       "\nundeclared variable ?X in literal ROBOT-AT. check input files\n\n"},
      {"type of var", [](Fixture& f) { f.ops[0].pre = "(AT ?F ?T)"; },
       "\ntype of var ?F does not match type of arg 0 of predicate AT\n\n"},
      {"unknown constant", [](Fixture& f) { f.goal = "(ROBOT-AT C)"; },
       "\nunknown constant C in literal ROBOT-AT. check input files\n\n"},
      {"type mismatch", [](Fixture& f) { f.goal = "(AT P1 P1)"; },
       "\ntype mismatch: constant P1 as arg 1 of AT. check input files\n\n"},
      {"eq with one argument", [](Fixture& f) { f.goal = "(EQ A)"; },
       "\nfound eq - predicate with 1 arguments. check input files\n\n"},
      {"arity", [](Fixture& f) { f.goal = "(CONNECTED A B A)"; },
       "\npredicate CONNECTED is declared to have 2 (not 3) arguments. check input files\n\n"},
      {"arity beyond MAX_ARITY",
       [](Fixture& f) { f.goal = "(ROBOT-AT A A A A A A A A A A A A A A A A A A A A)"; },
       "\npredicate ROBOT-AT is declared to have 1 (not 20) arguments. check input files\n\n"},
      {"equality in initial state", [](Fixture& f) { f.init = "(and (EQ A B))"; },
       "\nequality in initial state! check input files.\n"},
      {"forbidden connective", [](Fixture& f) { f.goal = "(when (true) (and))"; },
       "\nforbidden connective 40 in Pl Wff. must be a bug somewhere...\n\n"},
      {"non AND literal list",
       [](Fixture& f) { f.ops[0].eff = "(and (when (true) (ROBOT-AT ?T)))"; },
       "\nnon AND 2 in front of literal effect list. debug me\n\n"},
      {"non WHEN effect", [](Fixture& f) { f.ops[0].eff = "(and (ROBOT-AT ?T))"; },
       "\nnon WHEN 2 at end of effect parameters. debug me\n\n(ROBOT-AT ?T)\n"},
      {"too many parameters",
       [](Fixture& f) {
         // Sixteen parameters, one more than the MAX_VARS of 15 named in the expected message.
         f.ops[0].params.clear();
         for (int i = 0; i < 16; i++) f.ops[0].params.push_back({"?V" + std::to_string(i), "ROOM"});
       },
       "\ntoo many parameters! increase MAX_VARS (currently 15)\n\n"},
      {"undeclared function", [](Fixture& f) { f.init = "(and (= (SPEED A) 1))"; },
       "\nundeclared function SPEED used in domain definition\n\n"},
      {"function arity", [](Fixture& f) { f.init = "(and (= (FUEL A B A) 1))"; },
       "\nfunction FUEL is declared to have 1 (not 3) arguments. check input files\n\n"},
      {"function constant type", [](Fixture& f) { f.init = "(and (= (FUEL P1) 1))"; },
       "\ntype mismatch: constant P1 as arg 0 of FUEL. check input files\n\n"},
      {"function unknown constant", [](Fixture& f) { f.init = "(and (= (FUEL Q) 1))"; },
       "\nunknown constant Q in literal FUEL. check input files\n\n"},
      {"undefined rule head",
       [](Fixture& f) { f.rules = {{"NEAR", {}, "(true)", "(and (when (true) (and (BIG P1))))"}}; },
       "\nUndefined predicate NEAR found."},
      {"type clash of static unary predicate", [](Fixture& f) { f.init = "(and (BIG A))"; },
       "\ntype mismatch: constant A as arg 0 of BIG. check input files\n\n"},
      {"twice declared", [](Fixture& f) { f.functions.push_back({"TOTAL-TIME"}); },
       "\npredicate TOTAL-TIME declared twice!\n\n"},
      {"predicate arity above MAX_ARITY",
       [](Fixture& f) {
         // WIDE gets 17 ROOM arguments, one above MAX_ARITY 16.
         std::vector<std::string> p = {"WIDE"};
         for (int i = 0; i < 17; i++) p.push_back("ROOM");
         f.predicates.push_back(p);
       },
       "\narity of WIDE to high! increase MAX_ARITY (currently 16)\n\n"},
  };
  for (const Row& row : rows) {
    Fixture fx;
    row.change(fx);
    ChildRun r = fx.run();
    EXPECT_EQ(r.status, 1) << row.what << "\n" << r.out;
    // Only the tail is compared, because info level 1 may print text before the refusal.
    EXPECT_TRUE(r.out.size() >= row.message.size() &&
                r.out.compare(r.out.size() - row.message.size(), row.message.size(), row.message) == 0)
        << row.what << ": " << r.out;
  }
}

// Quantified and effect variables beyond the 15 entries of the scope tables
// end the run with the capacity message instead of writing past them.
TEST(IntegerEncoding, ScopeBeyondMaxVarsIsRefused) {
  // Wraps body in depth quantifiers, innermost first. Depth 2 with "all" gives (all ?Q1 ROOM (all
  // ?Q0 ROOM body)).
  auto nested = [](const char* kind, int depth, const std::string& body) {
    std::string s = body;
    for (int i = 0; i < depth; i++) {
      s = std::string("(") + kind + " ?Q" + std::to_string(i) + " ROOM " + s + ")";
    }
    return s;
  };
  const std::string capacity = "TAV should be recompiled with a higher value for the parameter MAX_VARS.";
  Fixture fits;  // 2 parameters + 13 quantifiers = 15
  fits.ops[0].pre = nested("all", 13, "(ROBOT-AT ?F)");
  EXPECT_EQ(fits.run().status, 0);

  Fixture deep;
  // Two parameters plus 14 quantifiers make 16 scope entries, one past the 15 that fit.
  deep.ops[0].pre = nested("ex", 14, "(ROBOT-AT ?F)");
  ChildRun r = deep.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(capacity), std::string::npos) << r.out;

  Fixture effect;
  // The effect's 14 nested foralls plus MOVE's two parameters also pass 15.
  effect.ops[0].eff = "(and " + nested("all", 14, "(when (true) (and (ROBOT-AT ?T)))") + ")";
  r = effect.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(capacity), std::string::npos) << r.out;
}

TEST(IntegerEncoding, DroppedOperatorsAndEffects) {
  Fixture fx;
  // PLANE has no constants, so FLY is skipped and two operators remain.
  fx.ops.push_back({"FLY", {{"?P", "PLANE"}}, "(true)", "(and (when (true) (and (BIG P1))))"});
  // The second CARRY effect quantifies over empty PLANE and is skipped, leaving one effect.
  fx.ops[1].eff =
      "(and (when (true) (and (AT ?P ?T))) (all ?Z PLANE (when (true) (and (AT ?P ?T)))))";
  fx.ops[0].params.push_back({"?F", "ROOM"});  // MOVE ?F ?T ?F
  ChildRun r = run_in_child([&] {
    fx.load();
    encode_domain_in_integers();
    printf("|%d|", gnum_operators);
    int n = 0;
    for (const Effect* e = goperators[1]->effects; e != nullptr; e = e->next) n++;
    // Prints the second precondition child of MOVE, the ROBOT-AT atom. Its x2 shows ?F resolved to
    // the repeated, third parameter.
    printf("%d|%s", n, fact_text(*goperators[0]->preconds->children->next->fact).c_str());
  });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nwarning: operator MOVE parameter ?F overwrites previous declaration\n\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nwarning: effect parameter ?Z has unknown or empty type PLANE. skipping effect.\n\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nwarning: parameter ?P of op FLY has unknown or empty type PLANE. skipping op"),
            std::string::npos);
  // The later parameter of a repeated name is found first.
  EXPECT_NE(r.out.find("|2|1|ROBOT-AT x2"), std::string::npos) << r.out;
}

// The initial facts grow past their first size (10000): 12000 atoms with
// a duplicate and a numeric assignment among and behind them all stay, once.
TEST(IntegerEncoding, InitialFactsGrowPastTheFirstSize) {
  Fixture fx;
  fx.constants.clear();
  fx.predicates = {{"N", "NUM", "NUM"}};
  fx.functions.clear();
  fx.ops.clear();
  fx.goal = "(true)";
  // Numeric assignments at the start and the end must not count among the atoms.
  fx.init = "(and (= (TOTAL-TIME) 0)";
  for (int i = 0; i < 120; i++) fx.constants.push_back({"C" + std::to_string(i), "NUM"});
  for (int i = 0; i < 12000; i++) {
    // With 120 constants, i/100 runs 0..119 and i%100 runs 0..99, so the 12000 pairs are distinct;
    // e.g. i=10000 gives N C100 C0.
    fx.init += " (N C" + std::to_string(i / 100) + " C" + std::to_string(i % 100) + ")";
    // Repeats the very first atom just after the one for i=10000, i.e. in slot 10001.
    if (i == 10000) fx.init += " (N C0 C0)";
  }
  fx.init += " (= (TOTAL-TIME) 1))";
  ChildRun r = run_in_child([&] {
    fx.load();
    encode_domain_in_integers();
    std::set<std::string> distinct;
    for (int i = 0; i < gnum_full_initial; i++) distinct.insert(fact_text(gfull_initial[i]));
    // Prints slot 10000, slot 10001 where the duplicate stood, and the last slot.
    printf("%d %zu %s|%s|%s", gnum_full_initial, distinct.size(), fact_text(gfull_initial[10000]).c_str(),
           fact_text(gfull_initial[10001]).c_str(), fact_text(gfull_initial[gnum_full_initial - 1]).c_str());
  });
  EXPECT_EQ(r.status, 0) << r.out;
  // The duplicate's slot took the last fact.
  EXPECT_EQ(r.out, "12000 12000 N C100 C0|N C119 C99|N C119 C98");
}

TEST(IntegerEncoding, TimedLiteralsLeaveTheInitialState) {
  Fixture fx;
  // Two timed literals, at 10 and at 2.5, with the 10 one negated; the two plain atoms stay in the
  // initial state.
  fx.init = "(and (ROBOT-AT A) (timed 10 (not (ROBOT-AT A))) (AT P1 A) (timed 2.5 (CONNECTED B A)))";
  fx.load();
  RvR.timed_facts = 1;
  // Pulls the timed entries out of the initial formula; each node holds its time and a single
  // literal.
  clear_Timed_Fact_Nodes();
  EXPECT_EQ(gnum_timed_initial, 2);
  ASSERT_NE(timed_nodes, nullptr);
  // Here the node for 2.5 comes before the node for 10, the reverse of their order in the text.
  EXPECT_FLOAT_EQ(timed_nodes->value, 2.5f);
  EXPECT_EQ(timed_nodes->children->next, nullptr);
  EXPECT_FLOAT_EQ(timed_nodes->next->value, 10.0f);
  encode_domain_in_integers();
  // Only the two untimed atoms remain as initial facts.
  EXPECT_EQ(gnum_full_initial, 2);
  ASSERT_NE(timed_wff, nullptr);
  EXPECT_EQ(timed_wff->connective, TIMED_FACT);
  EXPECT_FLOAT_EQ(timed_wff->time, 2.5f);
  EXPECT_EQ(child_atoms(timed_wff), (Strings{"CONNECTED B A"}));
  ASSERT_NE(timed_wff->next, nullptr);
  EXPECT_EQ(child_atoms(timed_wff->next), (Strings{"NOT ROBOT-AT A"}));
  EXPECT_EQ(timed_wff->next->next, nullptr);

  do_inertia_preprocessing_step_1();
  int connected = position_in_predicates_table("CONNECTED");
  EXPECT_TRUE(gis_added[connected]);   // only a timed literal adds it
  EXPECT_FALSE(gis_deleted[connected]);
}

TEST(DerivedRules, RecursionAndDroppedRules) {
  // NEAR(x) <- CONNECTED(x, y) and FAR(y); FAR(x) <- NEAR(x): recursive
  // through two rules. A rule over an unknown type is dropped.
  Fixture fx;
  fx.predicates.push_back({"NEAR", "ROOM"});
  fx.predicates.push_back({"FAR", "ROOM"});
  fx.rules = {
      {"NEAR", {{"?X", "ROOM"}}, "(ex ?Y ROOM (and (CONNECTED ?X ?Y) (FAR ?Y)))",
       "(and (when (true) (and (NEAR ?X))))"},
      {"FAR", {{"?X", "PLANE"}}, "(NEAR ?X)", "(and (when (true) (and (FAR ?X))))"},
      {"FAR", {{"?X", "ROOM"}}, "(NEAR ?X)", "(and (when (true) (and (FAR ?X))))"},
  };
  ChildRun r = run_in_child([&] {
    fx.load();
    encode_domain_in_integers();
    // Prints the derived-predicate count (the PLANE rule is dropped, leaving 2), the pruning
    // switch and the kind of rule 1.
    printf("|%d %d %d|", gnum_derived_predicates, RvR.dp_pruning, gderivedpred[1]->kind);
    do_inertia_preprocessing_step_1();
    printf("%d|", gis_added[position_in_predicates_table("FAR")]);
  });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Error : found 2 derived predicates instead of 3"), std::string::npos);
  EXPECT_NE(r.out.find("\nRecursive derived predicates: pruning ON|2 1 2|1|"), std::string::npos)
      << r.out;

  // Same rules, not recursive once FAR no longer depends on NEAR; and with
  // -no_pruning a recursive set stays without pruning.
  Fixture flat = fx;
  // With FAR resting only on CONNECTED, the cycle through NEAR is gone, so pruning stays off.
  flat.rules[2].pre = "(CONNECTED ?X ?X)";
  r = run_in_child([&] {
    flat.load();
    encode_domain_in_integers();
    printf("|%d", RvR.dp_pruning);
  });
  EXPECT_EQ(r.out.find("pruning ON"), std::string::npos);
  EXPECT_NE(r.out.find("|0"), std::string::npos) << r.out;

  r = run_in_child([&] {
    fx.load();
    // no_pruning must be set after load(), which resets state, and before encoding, which decides
    // pruning.
    RvR.no_pruning = 1;
    encode_domain_in_integers();
    printf("|%d", RvR.dp_pruning);
  });
  EXPECT_EQ(r.out.find("pruning ON"), std::string::npos);
  EXPECT_NE(r.out.find("|0"), std::string::npos) << r.out;
}

TEST(DerivedRules, DirectSelfDependence) {
  // Positive: a rule on its own negation is refused (StratifiedRules).
  Fixture fx;
  fx.predicates.push_back({"NEAR", "ROOM"});
  fx.rules = {{"NEAR", {{"?X", "ROOM"}}, "(or (ROBOT-AT ?X) (NEAR ?X))",
               "(and (when (true) (and (NEAR ?X))))"}};
  fx.load();
  encode_domain_in_integers();
  // The rule mentions its own head, which alone turns pruning on and gives NEAR derived type 1
  // with no stored rule preconditions.
  EXPECT_EQ(RvR.dp_pruning, 1);
  EXPECT_EQ(gpredicates_type[position_in_predicates_table("NEAR")], 1);
  EXPECT_EQ(rules_precs, nullptr);
}

TEST(Inertia, FlagsInferredTypesAndSplitState) {
  Fixture fx;
  fx.predicates.push_back({"EMPTY", "ROOM"});  // static, unary, no initial fact
  fx.init = "(and (BIG P1) (ROBOT-AT A) (CONNECTED A B) (AT P1 A) (ROBOT-AT B))";
  fx.load();
  encode_domain_in_integers();
  do_inertia_preprocessing_step_1();
  int robot = position_in_predicates_table("ROBOT-AT");
  int connected = position_in_predicates_table("CONNECTED");
  int big = position_in_predicates_table("BIG");
  int empty = position_in_predicates_table("EMPTY");
  EXPECT_TRUE(gis_added[robot]);
  EXPECT_TRUE(gis_deleted[robot]);
  EXPECT_FALSE(gis_added[connected] || gis_deleted[connected]);
  EXPECT_FALSE(gis_added[0] || gis_deleted[0]);
  EXPECT_EQ(gtype_to_predicate[0], -1);          // DUMMYPRED: arity 0
  EXPECT_EQ(gtype_to_predicate[connected], -1);  // arity 2
  // Inferred types after the three declared ones (ROOM, PARCEL, OBJECT).
  ASSERT_EQ(gnum_types, 5);
  EXPECT_EQ(gtype_to_predicate[big], 3);
  EXPECT_EQ(gtype_to_predicate[empty], 4);
  EXPECT_EQ(gpredicate_to_type[3], big);
  EXPECT_EQ(gtype_names[3], nullptr);
  // The type inferred from BIG holds exactly the constants in its initial facts, here P1; EMPTY
  // has none, so its type is empty.
  EXPECT_EQ(gtype_size[3], 1);
  EXPECT_EQ(gtype_consts[3][0], position_in_constants_table("P1"));
  EXPECT_EQ(gtype_size[4], 0);
  // Counts initial atoms per predicate: ROBOT-AT has A and B, CONNECTED one pair.
  EXPECT_EQ(gnum_initial_predicate[robot], 2);
  EXPECT_EQ(gnum_initial_predicate[connected], 1);
  // The entry just past the last predicate is checked to be null.
  EXPECT_EQ(ginitial_predicate[gnum_predicates], nullptr);
  // Fluent facts, newest first.
  Strings fluent;
  for (const Facts* f = ginitial; f != nullptr; f = f->next) fluent.push_back(fact_text(*f->fact));
  EXPECT_EQ(fluent, (Strings{"ROBOT-AT B", "AT P1 A", "ROBOT-AT A"}));
  EXPECT_EQ(gnum_initial, 3);
}

TEST(Inertia, TooManyInferredTypes) {
  Fixture fx;
  fx.constants.clear();
  fx.predicates.clear();
  fx.functions.clear();
  fx.ops.clear();
  fx.init = "(and)";
  fx.goal = "(true)";
  // Each constant gets its own type, giving 48 declared types.
  for (int i = 0; i < 48; i++) fx.constants.push_back({"C" + std::to_string(i), "T" + std::to_string(i)});
  // Three static unary predicates over T0 each add an inferred type, 48 + 3 = 51, which passes
  // MAX_TYPES 50.
  for (int i = 0; i < 3; i++) fx.predicates.push_back({"S" + std::to_string(i), "T0"});
  ChildRun r = fx.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\ntoo many (inferred) types! increase MAX_TYPES (currently 50)\n\n");
}

// The dumps of display levels 103 to 106 on a two-constant domain.
TEST(Dumps, DisplayLevels103To106) {
  Fixture fx;
  fx.constants = {{"A", "ROOM"}, {"B", "ROOM"}};
  fx.predicates = {{"ROBOT-AT", "ROOM"}, {"DOOR", "ROOM"}};
  fx.functions = {};
  fx.ops = {{"GO", {{"?T", "ROOM"}}, "(and (DOOR ?T) (all ?Y ROOM (not (ROBOT-AT ?Y))))",
             "(and (when (true) (and (ROBOT-AT ?T) (not (ROBOT-AT A)))))"}};
  fx.init = "(and (ROBOT-AT A) (DOOR B))";
  fx.goal = "(ROBOT-AT B)";
  // Each level runs in a fresh child on a copy of the fixture. Output is compared exactly, so each
  // level must print only its own dump.
  auto dump = [&](int level) {
    Fixture f = fx;
    f.info_level = level;
    ChildRun r = f.run();
    EXPECT_EQ(r.status, 0);
    return r.out;
  };
  EXPECT_EQ(dump(103),
            "\nconstant table:\n0 --> A\n1 --> B"
            "\n\ntypes table:\n0 --> ROOM: 0 1 "
            "\n\npredicates table:\n  0 --> DUMMYPRED: \n  1 --> ROBOT-AT: ROOM \n  2 --> DOOR: ROOM "
            "\n\nfunctions table:\n  0 --> DUMMY_VAR: \n  1 --> INTERNAL-TOTAL-COST: \n  2 --> TOTAL-TIME: "
            "\n\n");
  EXPECT_EQ(dump(104),
            "\n\nfirst step initial state is:\nROBOT-AT(A)\nDOOR(B)"
            "\n\nnumeric variables:\nDUMMY_VAR() = 0.000000\nTOTAL-TIME() = 0.000000"
            "\nINTERNAL-TOTAL-COST() = 0.000000"
            "\n\nfirst step operators are:"
            "\n\n----------------Operator GO, translated form, step 1--------------\n"
            "\nx0 (?T) of type ROOM, removed ? NO"
            "\ntotal params 1, real params 1\n"
            "\nPreconds:\n"
            "A(  ALL x1 (?Y): ROOM\n    (   NOT ROBOT-AT(x1)\n    )\nAND DOOR(x0)\n)\n"
            "\n\nEffects:\n\neffect 0, parameters 0\nConditions\n(TRUE)\n"
            "\nEffect Literals\nNOT ROBOT-AT(A)\nROBOT-AT(x0)"
            "\n\n\n\nfirst step goal is:\nROBOT-AT(B)\n");
  // GO both adds and deletes ROBOT-AT; DOOR appears in no effect, so it is static.
  EXPECT_EQ(dump(105),
            "\n\npredicates inertia info:"
            "\n  0 --> DUMMYPRED:  is NOT ADDED, NOT DELETED"
            "\n  1 --> ROBOT-AT:  is ADDED, DELETED"
            "\n  2 --> DOOR:  is NOT ADDED, NOT DELETED\n\n");
  // DOOR is static and unary, so it becomes extended type 1 holding constant 1 (B) from its only
  // initial fact.
  EXPECT_EQ(dump(106),
            "\n\nsplitted initial state is:\nindividual predicates:"
            "\n\nDUMMYPRED: ---  STATIC"
            "\n\nROBOT-AT:\nROBOT-AT(A)"
            "\n\nDOOR: ---  STATIC\nDOOR(B)"
            "\n\nnon static part:\nROBOT-AT(A)"
            "\n\nextended types table:\n0 --> ROOM 0 1 \n1 --> UNARY INERTIA TYPE (DOOR) 1 ");
}

}  // namespace

namespace {

TEST(NumericTerms, ValuesAndVariables) {
  Fixture fx;
  // FUEL A is assigned twice. The three values show + and * nesting (1+2*3=7), unary minus (-4)
  // and division (1/4=0.25).
  fx.init = "(and (= (FUEL A) (+ 1 (* 2 3))) (= (FUEL B) (- 4)) (= (FUEL A) (/ 1 4)))";
  fx.load();
  encode_domain_in_integers();
  // Three built-in slots plus all three assignments; the repeated FUEL A is kept, not merged.
  ASSERT_EQ(gnum_fullnum_initial, 6);
  EXPECT_FLOAT_EQ(gfullnum_initial[3]->value, 7.0f);
  EXPECT_FLOAT_EQ(gfullnum_initial[4]->value, -4.0f);
  EXPECT_FLOAT_EQ(gfullnum_initial[5]->value, 0.25f);
  EXPECT_EQ(gnum_comp_var, 6);

  // A term of an operator: variables stored as the complement of their
  // position, innermost declaration first.
  lvar_names[0] = const_cast<char*>("?R");
  lvar_types[0] = position_in_types_table("ROOM");
  NumVar v{};
  make_NumVar(&v, pl("(= (FUEL ?R) 0)")->children, 1);
  EXPECT_EQ(v.function, 3);
  // Variable ?R at position 0 is stored as ~0.
  EXPECT_EQ(v.args[0], ~0);
}

TEST(NumericTerms, Refusals) {
  struct Row {
    std::string init;
    std::string message;
  };
  for (const Row& row : std::vector<Row>{
           {"(and (= (FUEL ?R) 1))", "\nundeclared variable ?R in literal FUEL. check input files\n\n"},
       }) {
    Fixture fx;
    fx.init = row.init;
    ChildRun r = fx.run();
    EXPECT_EQ(r.status, 1) << row.init;
    EXPECT_EQ(r.out, row.message);
  }
  // Expression evaluation refuses the comparison connective 16 and ends the run.
  ChildRun bad = run_in_child([] { evaluate_exp(pl("(cmp > (FUEL A) 3)")); });
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "\nConnective 16 not yet supported in expression evaluation\n\n");
  // A variable of a wider type than the function's argument.
  ChildRun r = run_in_child([] {
    Fixture fx;
    fx.load();
    encode_domain_in_integers();
    // ?O is typed OBJECT, wider than FUEL's ROOM argument, so building the term is refused.
    lvar_names[0] = const_cast<char*>("?O");
    lvar_types[0] = position_in_types_table("OBJECT");
    NumVar v{};
    make_NumVar(&v, pl("(= (FUEL ?O) 0)")->children, 1);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\ntype of var ?O does not match type of arg 0 of function FUEL\n\n");
}

}  // namespace
